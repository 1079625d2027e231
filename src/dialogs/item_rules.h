// The naming rules of library files, descriptions, symbols, types and
// categories, free of any window so that every dialog that takes these
// values applies the same rules.
#pragma once

#include <string>

// Limits of the item symbol and the item type.
constexpr int kMaxSymbolLength = 3;
constexpr int kMaxTypeLength = 10;

// The nine characters a file name cannot hold, as the message lists them.
extern const char* const kForbiddenFileNameCharacters;

// Removes space, tab, line feed, vertical tab, form feed and carriage return
// from both ends.
std::string TrimWhiteSpace(const std::string& text);

bool HasForbiddenFileNameCharacter(const std::string& name);

// Descriptions, symbols and category names must not begin with a double quote.
bool StartsWithDoubleQuote(const std::string& text);

// The first free name next to an existing file, in the series
// "# (2) of Title", "# (3) of Title", ...; the path itself when it is free.
struct CNumberedName {
    std::string path; // folder, name and extension
    std::string name; // the file title proposed
};
CNumberedName FindFreeNumberedName(const std::string& path);
