/*
 * Takes the write permission off a folder and tests the effect by creating a probe file. If the
 * probe still succeeds, as it does for root, the folder is also marked immutable, and a second
 * probe decides what IsReadOnly reports.
 */
#include "common/read_only_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool SetImmutable(const std::string& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Changes one bit of the flags just read, so that the folder's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Whether a new entry can be made in the folder (and is removed again).
bool TakesNewEntries(const std::string& folder) {
    const std::string probe = folder + "/.read-only-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace

CReadOnlyFolder::CReadOnlyFolder(std::string folder) : m_folder(std::move(folder)) {
    ::chmod(m_folder.c_str(), 0555);
    if (TakesNewEntries(m_folder))
        m_bImmutable = SetImmutable(m_folder, true);
    m_bReadOnly = !TakesNewEntries(m_folder);
}

CReadOnlyFolder::~CReadOnlyFolder() {
    // The flag has to go first, because an immutable folder refuses a change of its permissions.
    if (m_bImmutable)
        SetImmutable(m_folder, false);
    ::chmod(m_folder.c_str(), 0755);
}
