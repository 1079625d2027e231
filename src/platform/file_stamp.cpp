/*
 * Tells from status fields whether a file changed on disk, and reads a file through one descriptor
 * so that its stamp and its bytes belong to the same file. Results of stat and statx both pass
 * through Stamp, which also decides whether the stamp is racy, with the help of a mutex-guarded
 * table filled by NoteSettled. A CStampedFile needs Stat and then Open, or StatOpen alone, before
 * ReadAll and ReadAt can deliver anything. Each new search first drops the file found before.
 */
#include "platform/file_stamp.h"

#include "platform/file_system.h"
#include "platform/fs_kind.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr long long kSecondNs = 1000000000LL;

// The versions NoteSettled was told of, by file; a few dozen files at most
// are written by one process in quick succession.
std::mutex g_settledMutex;
std::map<std::pair<unsigned long long, unsigned long long>, CFileStamp> g_settled;
constexpr std::size_t kMaxSettled = 64;

bool IsSettled(const CFileStamp& stamp) {
    std::lock_guard<std::mutex> lock(g_settledMutex);
    // Device and inode only find the entry; the whole state must still match, so a write after
    // NoteSettled moves the times and the entry no longer counts.
    const auto found = g_settled.find({stamp.device, stamp.inode});
    return found != g_settled.end() && found->second.SameAs(stamp);
}

// The stamp of a regular file with these status fields.
CFileStamp Stamp(unsigned long long device, unsigned long long inode, long long size, long long mtimeSec,
                 long long mtimeNsec, long long ctimeSec, long long ctimeNsec) {
    CFileStamp stamp;
    stamp.exists = true;
    stamp.device = device;
    stamp.inode = inode;
    stamp.size = size;
    stamp.mtimeSec = mtimeSec;
    stamp.mtimeNsec = mtimeNsec;
    stamp.ctimeSec = ctimeSec;
    stamp.ctimeNsec = ctimeNsec;
    // Comes last because both tests read the fields set above.
    stamp.racy = stamp.IsRacy(CFileStamp::NowNs()) && !IsSettled(stamp);
    return stamp;
}

CFileStamp FromStat(const struct stat& st) {
    return Stamp(st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
                 st.st_ctim.tv_nsec);
}

} // namespace

bool CFileStamp::SameAs(const CFileStamp& other) const {
    if (exists != other.exists)
        return false;
    // Two missing files are equal whatever their other fields hold.
    if (!exists)
        return true;
    return device == other.device && inode == other.inode && size == other.size &&
           mtimeSec == other.mtimeSec && mtimeNsec == other.mtimeNsec && ctimeSec == other.ctimeSec &&
           ctimeNsec == other.ctimeNsec;
}

bool CFileStamp::IsRacy(long long nowNs) const {
    // Every change of the contents moves the status-change time to the
    // file system's present, whatever the modification time says.
    const bool wholeSeconds = ctimeNsec == 0 && mtimeNsec == 0;
    // Both times without a fraction are taken as a sign of a file system that keeps whole seconds.
    // A change at 100 s looked at 1.5 s later is then racy, while with fractions a stamp is racy
    // at 40 ms and no longer at 60 ms.
    const long long tick = wholeSeconds ? 2 * kSecondNs : 50000000LL;
    // A change time ahead of the clock gives a negative age, which counts as racy too.
    return nowNs - (ctimeSec * kSecondNs + ctimeNsec) < tick;
}

long long CFileStamp::NowNs() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * kSecondNs + now.tv_nsec;
}

CFileStamp CFileStamp::OfStatus(const struct stat& status) {
    return FromStat(status);
}

void CFileStamp::NoteSettled(const CFileStamp& stamp) {
    if (!stamp.exists)
        return;
    std::lock_guard<std::mutex> lock(g_settledMutex);
    // A full table is dropped whole. A forgotten entry only lets a later stamp of that file count
    // as racy again, which is the cautious answer.
    if (g_settled.size() >= kMaxSettled)
        g_settled.clear();
    g_settled[{stamp.device, stamp.inode}] = stamp;
}

CFileStamp CFileStamp::Of(const char* path) {
    const QString native = CFileSystem::NativePath(path);
    struct stat st;
    if (native.isEmpty() || CFsKind::FreshStatus(CFileSystem::EncodeNative(native).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return CFileStamp();
    return FromStat(st);
}

CStampedFile::~CStampedFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CStampedFile::Start(const char* path, std::string* native) {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path.clear();
    m_stamp = CFileStamp();
    // Checked after the old state is gone, so a null or empty path also closes the previous file.
    if (!path || !*path)
        return false;
    native->assign(path);
    for (char& c : *native) {
        if (c == '\\')
            c = '/';
    }
    return true;
}

bool CStampedFile::Stat(const char* path) {
    // The text as it stands names the file when the file exists with those
    // very letters (the boundary takes an exact match first too); otherwise
    // the boundary resolves the letters.
    std::string native;
    if (!Start(path, &native))
        return false;
    struct statx st;
    int result = ::statx(AT_FDCWD, native.c_str(), AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &st);
    // Only a missing name is worth resolving again; any other failure stands. The resolving starts
    // from the caller's path, not from the text with its separators changed.
    if (result != 0 && errno == ENOENT) {
        native = CFileSystem::EncodeNative(CFileSystem::NativePath(path)).toStdString();
        result = native.empty()
                     ? -1
                     : ::statx(AT_FDCWD, native.c_str(), AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &st);
    }
    if (result != 0 || !S_ISREG(st.stx_mode))
        return false;
    m_path = std::move(native);
    // statx gives the device in two halves; makedev joins them into the form st_dev has, so that
    // stamps from either call compare equal.
    m_stamp =
        Stamp(makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, static_cast<long long>(st.stx_size),
              st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec, st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec);
    return true;
}

bool CStampedFile::OpenAt(const std::string& native) {
    // Without O_NONBLOCK opening a pipe put there meanwhile would wait.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    // The status is asked of the descriptor, not the path, so a file swapped in after the opening
    // cannot lend its stamp to this one.
    if (CFsKind::FreshStatus(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // Set after close, which may change errno itself. EINVAL also keeps StatOpen from
        // searching further when something other than a regular file has this name.
        errno = EINVAL;
        return false;
    }
    m_fd = fd;
    m_stamp = FromStat(st);
    return true;
}

bool CStampedFile::StatOpen(const char* path) {
    std::string native;
    if (!Start(path, &native))
        return false;
    if (OpenAt(native)) {
        m_path = std::move(native);
        return true;
    }
    // errno must still be the one OpenAt left, so no call may come between. Stat fills m_path,
    // which Open then uses.
    return (errno == ENOENT || errno == ENOTDIR) && Stat(path) && Open();
}

bool CStampedFile::Open() {
    if (m_fd >= 0)
        return true;
    return !m_path.empty() && OpenAt(m_path);
}

bool CStampedFile::ReadAll(std::unique_ptr<char[]>* data, std::size_t* size, bool* complete) const {
    *size = 0;
    *complete = false;
    if (m_fd < 0)
        return false;
    // Room for one byte more than the stamp says shows a file that grew.
    const std::size_t expected = static_cast<std::size_t>(m_stamp.size);
    // With a stamp of 10 bytes the room is 11. Reading 10 ends the loop without another read;
    // reading 11 fills the buffer, which doubles to 22 and reads on, and complete stays false. The
    // extra byte also gives an empty file a buffer to read into.
    std::size_t capacity = expected + 1;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t total = 0;
    for (;;) {
        if (total == capacity) {
            std::unique_ptr<char[]> larger(new char[capacity * 2]);
            std::memcpy(larger.get(), buffer.get(), total);
            buffer = std::move(larger);
            capacity *= 2;
        }
        // pread takes its own offset and leaves the descriptor's position alone, so reads can be
        // repeated and mixed with ReadAt.
        const ssize_t n = ::pread(m_fd, buffer.get() + total, capacity - total, static_cast<off_t>(total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
        // Fewer bytes than asked for with room left: the end of the file.
        if (total < capacity && total >= expected)
            break;
    }
    *data = std::move(buffer);
    *size = total;
    *complete = total == expected;
    // True means only that no read failed; a file that shrank or grew also gets here, so callers
    // have to look at complete as well.
    return true;
}

bool CStampedFile::ReadAt(unsigned long long offset, std::size_t size, std::string* bytes) const {
    bytes->resize(size);
    std::size_t total = 0;
    while (m_fd >= 0 && total < size) {
        const ssize_t n = ::pread(m_fd, &(*bytes)[total], size - total, static_cast<off_t>(offset + total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    // With no file open the loop never runs, so any size but 0 fails here.
    if (total == size)
        return true;
    // A partly filled text is emptied so that it cannot be taken for the bytes asked for.
    bytes->clear();
    return false;
}
