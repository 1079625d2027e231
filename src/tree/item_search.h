// The search of the library views, free of any window: a text split into
// words, each case-folded, and the test whether every word occurs in a file's
// searchable fields (its title, key, description and equipment code).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CItemSearch {
public:
    // Words are separated by white space; an empty or blank text searches nothing.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    bool IsEmpty() const { return m_words.empty(); }
    const std::vector<std::string>& GetWords() const { return m_words; }

    // Every word occurs in the haystack that MakeHaystack made.
    bool Matches(std::string_view haystack) const;

    // The fields case-folded and kept apart, so that no word matches across two.
    static void MakeHaystack(std::string& haystack, const char* title, const char* key,
                             const char* description, const char* equipCode);

private:
    std::string m_text;
    std::vector<std::string> m_words;
};
