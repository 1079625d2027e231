// What a file looked like on disk at one moment, enough to tell without
// reading it that it was replaced or written since, and a file opened for
// reading together with the stamp of what it holds.
#pragma once

#include <halvo/export.h>

#include <cstddef>
#include <memory>
#include <string>

struct stat;

// Device and inode (an atomic replace gives a new one), size, and the
// modification and status-change times to the nanosecond. The status-change
// time moves on every write and cannot be set back by hand, so a rewrite
// that keeps the size and puts the old modification time back still shows.
struct HALVO_COMPONENT_API CFileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtimeSec = 0;
    long long mtimeNsec = 0;
    long long ctimeSec = 0;
    long long ctimeNsec = 0;
    // Taken so soon after the file's last change that a second change within
    // the same clock tick would leave every field as it is (IsRacy when the
    // stamp was taken): only the content can tell such a change.
    bool racy = false;

    // The same file in the same state, as far as the stamps tell (racy aside).
    bool SameAs(const CFileStamp& other) const;
    bool operator==(const CFileStamp& other) const { return SameAs(other); }
    bool operator!=(const CFileStamp& other) const { return !SameAs(other); }

    // Whether a stamp with these times, taken at nowNs, is racy. A tick is a
    // few milliseconds on local disks; file systems that keep whole seconds
    // only (some network and removable ones) get two seconds.
    bool IsRacy(long long nowNs) const;
    // The wall-clock time, as file times count it.
    static long long NowNs();

    // The stamp of a path as the module composes it (a missing file gives
    // exists false).
    static CFileStamp Of(const char* path);
    // The stamp of a regular file with this status.
    static CFileStamp OfStatus(const struct stat& status);

    // A version this process wrote and whose modification time it set back
    // (any later write moves that time): a stamp taken of it later, equal to
    // this one, is not racy either.
    static void NoteSettled(const CFileStamp& stamp);
};

// A regular file found by its composed text (resolved as the file-system
// boundary resolves it), with its stamp, and opened for reading when asked.
// Anything else (missing, a folder, a pipe, a device) is not found, and
// nothing here waits for a writer.
class HALVO_COMPONENT_API CStampedFile {
public:
    CStampedFile() = default;
    ~CStampedFile();
    CStampedFile(const CStampedFile&) = delete;
    CStampedFile& operator=(const CStampedFile&) = delete;

    // The file's stamp as the file system has it now (on a network file
    // system asked of the server, not taken from what this machine holds).
    bool Stat(const char* path);
    // Opens the file Stat found; its stamp is then the opened file's.
    bool Open();
    // Stat and Open in one: a file there with the text's very letters is
    // opened at once, without a look at its status first.
    bool StatOpen(const char* path);
    // The native path found; empty when none was.
    const std::string& GetNativePath() const { return m_path; }
    const CFileStamp& GetStamp() const { return m_stamp; }

    // The whole file into data (size bytes, one more allocated). complete is
    // false when it did not hold as many bytes as its stamp says (it changed
    // while it was read).
    bool ReadAll(std::unique_ptr<char[]>* data, std::size_t* size, bool* complete) const;
    // size bytes at offset; false when the file holds fewer there.
    bool ReadAt(unsigned long long offset, std::size_t size, std::string* bytes) const;

private:
    // Lets go of what was found before; native receives the text with '/'.
    bool Start(const char* path, std::string* native);
    // Opens a regular file there; false (errno set) otherwise.
    bool OpenAt(const std::string& native);

    int m_fd = -1;
    std::string m_path;
    CFileStamp m_stamp;
};
