/*
 * Splits a search text into case-folded words and looks for each as a plain substring of a
 * haystack folded by the same CKeyIndex rule.
 */
#include "tree/item_search.h"

#include "tree/key_index.h"

namespace {

// Stands between two fields of a haystack; no word holds it.
constexpr char kFieldBreak = '\n';

// Has to cover kFieldBreak, since a word holding it could match across the end of one field and
// the start of the next.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

void CItemSearch::SetText(const std::string& text) {
    m_text = text;
    m_words.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        // Blanks at the end of the text leave end equal to at and add no word: " Red  Lamp " gives
        // "red" and "lamp".
        if (end > at)
            m_words.push_back(CKeyIndex::FoldKey(text.substr(at, end - at).c_str()));
        at = end;
    }
}

// Without words nothing can fail, so an empty search matches every haystack.
bool CItemSearch::Matches(std::string_view haystack) const {
    for (const std::string& word : m_words)
        if (haystack.find(word) == std::string_view::npos)
            return false;
    return true;
}

void CItemSearch::MakeHaystack(std::string& haystack, const char* title, const char* key,
                               const char* description, const char* equipCode) {
    haystack.clear();
    std::string folded;
    for (const char* field : {title, key, description, equipCode}) {
        CKeyIndex::FoldKeyInto(field, folded);
        haystack += folded;
        haystack += kFieldBreak;
    }
}
