// The rules of the selection, free of any window: the filter code a component
// code gives, whether a file's equipment code passes it, the library kind of
// a system folder and the texts that kind names, and the symbol and type a
// component code proposes for a new file.
#pragma once

#include <string>
#include <string_view>

// Nothing, all but the first character (2 to 4 characters) or the three
// characters after the first (5 or more), of the code with its trailing white
// space removed; the result's trailing white space removed too.
std::string MakeFilterCode(const char* component);

// The equipment code cut at its first underscore (unless that is its first
// character), compared with the filter code ignoring case. An empty filter
// code lets everything pass.
bool MatchesFilterCode(const char* equipCode, std::string_view filterCode);

// A file item's text: the file title of its key (no folder, no extension).
std::string FileTitleOfKey(const char* key);

// The last name of the system library folder: the text after its last '\' or
// '/', one trailing separator ignored; the whole text when it has none.
std::string GetLibraryKind(const char* sysFolder);

// "Drawings" and "VolMods" name the two libraries, in any letter case.
bool IsDrawingsKind(std::string_view kind);
bool IsVolModsKind(std::string_view kind);

// The text of the selection tree's root item for a kind (empty for others).
std::string GetSelectionRootText(std::string_view kind);

// The item symbol and item type a component code proposes: the three
// characters after the first, and the text from the fifth character on, both
// trimmed (empty when the code is too short).
std::string SymbolOfComponent(const char* component);
std::string TypeOfComponent(const char* component);

// Texts compared ignoring letter case (ASCII quickly, other texts by their
// case-folded forms).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
