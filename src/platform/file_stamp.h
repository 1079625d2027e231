// What tells one version of a file from another without reading it, and a
// file opened for reading together with the stamp of what it holds.
#pragma once

#include <halvo/export.h>

#include <cstddef>
#include <memory>
#include <string>

// Device and inode (a replacing save makes a new file), size, and the
// modification and status-change times to the nanosecond. The status-change
// time moves on every write and cannot be set back by hand, so a rewrite that
// keeps the size and puts the old modification time back still shows.
struct HALVO_COMPONENT_API CFileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;
    long long mtimeNs = 0;
    long long ctimeNs = 0;

    bool operator==(const CFileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               mtimeNs == other.mtimeNs && ctimeNs == other.ctimeNs;
    }
    bool operator!=(const CFileStamp& other) const { return !(*this == other); }

    // Taken so soon after the file's last change that a further change within
    // the same tick of the file system's clock could leave every field as it
    // is: what was read with this stamp is not to be trusted on a later call.
    // A tick is a few milliseconds on local disks; file systems that keep
    // whole seconds only (some network and removable ones) get two seconds.
    bool IsRacy(long long nowNs) const;

    // The wall-clock time, as file times count it.
    static long long NowNs();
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
    int m_fd = -1;
    std::string m_path;
    CFileStamp m_stamp;
};
