// The file-system boundary. Texts are composed with backslashes as the module
// composes them; only here do they become native paths. Names that do not
// exist with their exact letters are resolved ignoring case, one component
// at a time. No operation that creates, copies, renames or deletes accepts a
// text with a ".." component.
#pragma once

#include <halvo/export.h>

#include "platform/file_stamp.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

// A part of a file being written: size bytes at `at` of the text given with
// it, or of the file it replaces (fromOld).
struct CFilePiece {
    bool fromOld = false;
    unsigned long long at = 0;
    unsigned long long size = 0;
};

// A file moved into the user's trash: where it lies there, where it came
// from, and what it was then, so that another file put in its place (or a
// record of another) is never taken for it.
struct CTrashedFile {
    QString path;        // native, in the trash's files folder; empty: none
    QString original;    // native, from the root: where it was
    QByteArray recorded; // the place the trash's record of it names
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtimeSec = 0;
    long long mtimeNsec = 0;
};

struct CFolderEntry {
    std::string name; // as stored on disk
    bool isFolder = false;
};

class HALVO_COMPONENT_API CFileSystem {
public:
    // Every '\' becomes '/', then missing components are matched ignoring
    // case against their folder's entries. An empty text stays empty.
    static QString NativePath(const char* text);
    static QString NativePath(const std::string& text) { return NativePath(text.c_str()); }

    // Names as the disk keeps them, any bytes, and as texts: UTF-8 decodes
    // as usual, every other byte becomes a lone surrogate (U+DC80..U+DCFF)
    // that encodes back to it, so a name is never taken for another.
    static QString DecodeNative(const QByteArray& bytes);
    static QByteArray EncodeNative(const QString& text);

    // A key is a plain file name: not empty, not "." or "..", no '/' or '\'.
    static bool IsSafeKey(const char* key);
    // True when the text has a ".." component (either separator).
    static bool HasParentReference(const char* text);

    // _access(path, 0): a file or folder exists.
    static bool Exists(const char* path);
    static bool IsFile(const char* path);
    static bool IsFolder(const char* path);
    // _access(path, 6): readable and writable.
    static bool IsReadWritable(const char* path);

    // Copies a file; with failIfExists an existing target is never replaced.
    // The target appears whole or not at all.
    static bool CopyFile(const char* from, const char* to, bool failIfExists);
    // Renames a file; fails when the target exists (other than the same file
    // under other letters).
    static bool RenameFile(const char* from, const char* to);
    static bool RemoveFile(const char* path);
    // Moves a file into the user's trash (of the freedesktop layout: the home
    // trash for a file of the home's file system, else the one at the top of
    // the file's own); false when there is no such trash to take it (or no
    // such file), which leaves the file where it is. trashed, when given,
    // receives what was moved where.
    static bool MoveToTrash(const char* path, CTrashedFile* trashed = nullptr);
    // Puts a file the trash holds (trashed, as MoveToTrash gave it) back at
    // path and forgets its trash record; false when the trash no longer holds
    // that very file under its record, when path is not where it came from,
    // or when something else is at path now.
    static bool RestoreFromTrash(const CTrashedFile& trashed, const char* path);
    static bool IsInTrash(const CTrashedFile& trashed);

    // Lists a folder; ok false when it cannot be listed. Entries in the
    // order of their names ignoring case (names that differ only in case
    // in the order of their letters' codes), each with the bytes of its name
    // on disk.
    static std::vector<CFolderEntry> ListFolder(const char* folder, bool* ok = nullptr);

    // Reads a whole regular file (a link is followed); ok false when it cannot
    // be read or is no regular file (a pipe or a device is never waited on).
    // stamp, when given, receives the version read (exists false when the
    // file changed while it was read).
    static QByteArray ReadFile(const char* path, bool* ok = nullptr, CFileStamp* stamp = nullptr);
    // Replaces the file atomically and durably (write to a temporary beside
    // it, flush, rename, flush the folder): a crash or a power cut leaves the
    // old or the new file, never half of one, and once this returned, the new.
    // A file that is a symbolic link keeps its link: its target is replaced.
    // Anything else that is not a regular file is refused. written, when
    // given, receives the stamp of the new version as this wrote it (not
    // racy where the file system keeps the modification time this sets, a
    // nanosecond back, so that any later write shows in it); exists false
    // when another program wrote the file the moment it had its name.
    static bool WriteFileAtomic(const char* path, const QByteArray& bytes, CFileStamp* written = nullptr);
    // The same for a new version made of pieces in order, of the text and of
    // the version it replaces, which must be the one with the stamp old
    // (false, and the file left as it was, when it is not or changes while
    // its pieces are taken).
    static bool WriteFileAtomic(const char* path, const QByteArray& text,
                                const std::vector<CFilePiece>& pieces, const CFileStamp& old,
                                CFileStamp* written);

    // The user's temporary folder, without a trailing separator.
    static std::string TempFolder();

    // For tests: called, while set, with the native name of a file the
    // moment a new version of it has taken that name, as another program
    // could write it first.
    static void SetNamingHook(std::function<void(const QByteArray& native)> hook);
};
