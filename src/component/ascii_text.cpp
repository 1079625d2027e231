/*
 * Reads a text as a decimal number in two steps. A hand scan first checks the whole text against
 * the accepted form, because from_chars alone would also take "inf" and stop quietly before
 * trailing letters; only then does from_chars compute the value.
 */
#include "component/ascii_text.h"

#include <charconv>

namespace halvo_text {

bool ParseNumber(std::string_view text, double* value) {
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "-" do
    // not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < n && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
        i = j;
    }
    if (i != n)
        return false;
    // from_chars ignores the locale and takes no leading '+'. A number out of
    // the range of a double counts as text.
    const char* first = text.data();
    if (*first == '+')
        ++first;
    double parsed = 0;
    if (std::from_chars(first, text.data() + n, parsed).ec != std::errc())
        return false;
    // Written on success alone; a caller that just wants the yes or no may pass null.
    if (value)
        *value = parsed;
    return true;
}

} // namespace halvo_text
