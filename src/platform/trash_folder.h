// The user's trash as the freedesktop layout has it: a trash folder holds
// files/ (what was moved there) and info/ (for each, NAME.trashinfo with the
// place it came from and when). A file goes to the home trash (Trash in the
// user's data folder) when it lies on the data folder's file system, else to
// the trash at the top of its own file system (.Trash/UID where .Trash is a
// shared folder with the sticky bit, or .Trash-UID). It never goes anywhere
// else: where there is no such trash, nothing is moved.
#pragma once

#include <QByteArray>

struct CTrashedFile;

namespace halvo_trash {

// Moves the file (native, a regular file or a link) into its trash and
// records it there; trashed receives what was moved where. False, and the
// file left where it is, when there is no trash to take it.
bool MoveIn(const QByteArray& file, CTrashedFile* trashed);
// Whether the trash still holds the very file trashed tells of, under the
// record made when it went there.
bool Holds(const CTrashedFile& trashed);
// Moves that file back to target (native), which must be where it came from
// and free, and drops its record.
bool MoveOut(const CTrashedFile& trashed, const QByteArray& target);

} // namespace halvo_trash
