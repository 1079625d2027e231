// Letter case and white space as the component's 8-bit texts use them:
// only ASCII letters fold, so every comparison is a plain byte order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvo_text {

inline char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::string_view View(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

// <0, 0, >0 like strcmp, ignoring letter case.
inline int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(FoldCase(a[i]));
        const unsigned char y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

inline std::string_view Trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

inline std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = FoldCase(c);
    return out;
}

// A decimal number: optional sign, digits with an optional fraction, an
// optional exponent. Nothing else (no hex, no inf, no surrounding space).
bool ParseNumber(std::string_view text, double* value);

} // namespace halvo_text
