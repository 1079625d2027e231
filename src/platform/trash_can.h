// The user's trash as the desktop keeps it: the home trash for files on the
// home folder's file system, a trash at the top of any other one. A file
// goes there with its record (where it was, when it went), so that the
// desktop's trash can give it back too.
#pragma once

#include <QString>

// Moves the file (a native path of a regular file) to the trash; inTrash
// receives where it now is. False, and the file left where it was, when no
// trash on its file system can take it.
bool MoveFileToTrash(const QString& file, QString* inTrash);
