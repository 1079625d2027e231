// The two browses of the new-document dialog: a master (or default) file,
// started from the field's current path, and a library folder.
#pragma once

#include <string>

// True when the user chose a file; text then holds its full path.
bool BrowseForMasterFile(std::string& text);
// buffer holds 260 characters. True when a folder was chosen and fits; one
// trailing separator is removed.
bool BrowseForFolder(char* buffer);
