#include "platform/file_stamp.h"

#include "platform/file_system.h"

#include <QFile>

#include <ctime>
#include <sys/stat.h>

namespace {

// File times follow the kernel's coarse clock; a stamp taken within this
// span of the file's time could miss a change made in the same tick.
constexpr long long kRacyNs = 50LL * 1000 * 1000;

} // namespace

bool CFileStamp::SameAs(const CFileStamp& other) const {
    if (exists != other.exists)
        return false;
    if (!exists)
        return true;
    return device == other.device && inode == other.inode && size == other.size &&
           mtimeSec == other.mtimeSec && mtimeNsec == other.mtimeNsec;
}

CFileStamp CFileStamp::Of(const char* path) {
    CFileStamp stamp;
    const QString native = CFileSystem::NativePath(path);
    struct stat st;
    if (native.isEmpty() || ::stat(QFile::encodeName(native).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long ageNs = (static_cast<long long>(now.tv_sec) - stamp.mtimeSec) * 1000000000LL +
                            (now.tv_nsec - stamp.mtimeNsec);
    stamp.racy = ageNs < kRacyNs;
    return stamp;
}
