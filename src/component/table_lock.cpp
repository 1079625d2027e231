#include "component/table_lock.h"

#include "platform/fd_io.h"
#include "platform/file_system.h"
#include "platform/fs_kind.h"
#include "platform/own_folder_change.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An editor holds the lock for one read-change-save.
constexpr int kWaitMs = 20 * 1000;
// A wait shorter than this goes unremarked.
constexpr int kMomentMs = 700;

// The locks this process holds, by lock file, with the number of editors
// sharing each and the line that names this process in it.
struct CHeldLock {
    int fd = -1;
    int users = 0;
    QByteArray line;
    pid_t owner = 0; // a forked child holds nothing of its parent's
};
std::mutex g_heldMutex;
std::map<QByteArray, CHeldLock> g_held;

// Shows every held lock to be alive by touching its file's time, as long as
// any is held.
class CRefresher {
public:
    ~CRefresher() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Called with g_heldMutex held.
    void Start() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_thread.joinable() && !m_stop) {
            // A process forked while the thread touches the locks must not
            // start with their mutex held by a thread it does not have.
            static const bool once = [] {
                ::pthread_atfork([] { g_heldMutex.lock(); }, [] { g_heldMutex.unlock(); },
                                 [] { g_heldMutex.unlock(); });
                return true;
            }();
            (void)once;
            m_thread = std::thread([this] { Run(); });
        }
    }

private:
    void Run() {
        std::unique_lock<std::mutex> guard(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(guard, std::chrono::milliseconds(CLockHolder::RefreshMs()));
            if (m_stop)
                break;
            guard.unlock();
            {
                std::lock_guard<std::mutex> held(g_heldMutex);
                for (const auto& entry : g_held)
                    ::futimens(entry.second.fd, nullptr);
            }
            guard.lock();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
};
CRefresher g_refresher;

// What a lock file holds, read without waiting on whatever is there.
struct CSeenLock {
    bool regular = false;
    QByteArray bytes;
    struct stat st {};
    bool flockFree = false;
};

bool ReadLock(const QByteArray& path, CSeenLock* seen, bool tryFlock) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    if (CFsKind::FreshStatus(fd, &seen->st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    seen->regular = S_ISREG(seen->st.st_mode);
    if (seen->regular) {
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        seen->bytes = n > 0 ? QByteArray(buffer, static_cast<int>(n)) : QByteArray();
        if (tryFlock && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            seen->flockFree = true;
            ::flock(fd, LOCK_UN);
        }
    }
    ::close(fd);
    return true;
}

long long AgeSeconds(const struct stat& st) {
    return static_cast<long long>(::time(nullptr)) - static_cast<long long>(st.st_mtim.tv_sec);
}

// Whether the lock seen was left by a holder that is gone.
bool IsStale(const CSeenLock& seen, bool local) {
    CLockHolder holder;
    const bool known = CLockHolder::Parse(seen.bytes, &holder);
    // Where flock works, a file nobody flocks that names nobody (left by an
    // older program, or made by hand) belongs to nobody; an empty one may be
    // a lock being made this instant, so it is given a moment.
    if (!known && local && seen.flockFree && (!seen.bytes.isEmpty() || AgeSeconds(seen.st) >= 2))
        return true;
    return CLockHolder::IsGone(known, holder.host, holder.bootId, holder.pid, AgeSeconds(seen.st));
}

bool SameSeen(const CSeenLock& a, const CSeenLock& b) {
    CLockHolder ha, hb;
    if (CLockHolder::Parse(a.bytes, &ha) && CLockHolder::Parse(b.bytes, &hb))
        return ha.SameHolding(hb);
    return a.bytes == b.bytes && a.st.st_mtim.tv_sec == b.st.st_mtim.tv_sec &&
           a.st.st_mtim.tv_nsec == b.st.st_mtim.tv_nsec;
}

// Removes the stale lock seen, unless it is no longer the one at path. One
// breaker at a time (its own exclusive file), so that two machines judging
// one stale lock never remove the lock the first of them took next.
void BreakStale(const QByteArray& path, const CSeenLock& judged, bool local) {
    // Hidden, as a lock is from the library's listing.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray breaker = path.left(slash + 1) + '.' + path.mid(slash + 1) + ".brk";
    const int fd = ::open(breaker.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        // A breaker that died mid-way is judged as a lock is.
        CSeenLock seen;
        if (errno == EEXIST && ReadLock(breaker, &seen, local) && seen.regular && IsStale(seen, local))
            ::unlink(breaker.constData());
        return;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray mine = CLockHolder::Me().Line();
    (void)!::write(fd, mine.constData(), static_cast<size_t>(mine.size()));
    ::close(fd);
    CSeenLock now;
    if (ReadLock(path, &now, false) && now.regular && SameSeen(now, judged))
        ::unlink(path.constData());
    ::unlink(breaker.constData());
}

bool WriteLine(int fd, const QByteArray& line) {
    return WriteAll(fd, line.constData(), static_cast<size_t>(line.size()));
}

// Where the file system has unnamed files, the lock appears under its name
// already holding its line (and flocked), so that a holder killed as it
// takes the lock never leaves an empty one. -1 with errno EEXIST when the
// name is taken; -2 when this way is not to be had here.
int CreateWhole(const QByteArray& path, const QByteArray& line) {
    const QByteArray folder = path.left(path.lastIndexOf('/') + 1);
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return -2;
    if (!WriteLine(fd, line)) {
        ::close(fd);
        return -2;
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    const QByteArray named = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, named.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return error == EEXIST ? -1 : -2;
}

} // namespace

CTableLock::CTableLock(const QString& tablePath) : m_tablePath(tablePath) {}

CTableLock::~CTableLock() {
    Release();
}

QString CTableLock::LockPathOf(const QString& tablePath) {
    const QFileInfo info(tablePath);
    const QString lock = info.dir().filePath(info.completeBaseName() + QStringLiteral(".lck"));
    return lock == tablePath ? tablePath + QStringLiteral(".lck") : lock;
}

bool CTableLock::Prepare() {
    if (m_prepared)
        return !m_lockPath.isEmpty();
    m_prepared = true;
    if (m_tablePath.isEmpty())
        return false;
    // A table reached through a link is locked beside the file a save
    // replaces, so that editors through the link and through the file
    // itself wait for each other.
    QString table = m_tablePath;
    if (const QFileInfo info(table); info.isSymLink() && !info.canonicalFilePath().isEmpty())
        table = info.canonicalFilePath();
    const QString folder = QFileInfo(table).absolutePath();
    if (::access(CFileSystem::EncodeNative(folder).constData(), W_OK | X_OK) != 0)
        return false;
    m_lockPath = CFileSystem::EncodeNative(LockPathOf(table));
    m_local = !CFsKind::IsNetwork(folder);
    return true;
}

CTableLock::ETry CTableLock::TryAcquire() {
    if (m_locked)
        return ETry::Taken;
    if (!Prepare())
        return ETry::Failed;
    {
        std::lock_guard<std::mutex> guard(g_heldMutex);
        auto it = g_held.find(m_lockPath);
        if (it != g_held.end() && it->second.owner != ::getpid()) {
            ::close(it->second.fd);
            g_held.erase(it);
            it = g_held.end();
        }
        if (it != g_held.end()) {
            ++it->second.users;
            m_locked = true;
            return ETry::Taken;
        }
    }
    const QByteArray& path = m_lockPath;
    // Made before the file, which stays empty for as short a time as can be.
    const QByteArray line = CLockHolder::Me().Line();
    // Taking and leaving the lock are this process's own changes of the folder.
    const QByteArray folder = path.left(std::max<qsizetype>(path.lastIndexOf('/'), 1));
    for (int round = 0; round < 4; ++round) {
        std::optional<COwnFolderChange> own(std::in_place, folder);
        int fd = m_local ? CreateWhole(path, line) : -2;
        bool named = true;
        if (fd == -2) {
            fd =
                ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
            if (fd >= 0 && !WriteLine(fd, line)) {
                // No room for the line (a full disk): the lock holds all the
                // same, naming nobody, and is judged by its flock and its
                // time; the save that follows tells the user what is wrong.
                named = false;
                if ((errno != ENOSPC && errno != EDQUOT) || ::ftruncate(fd, 0) != 0) {
                    ::unlink(path.constData());
                    ::close(fd);
                    return ETry::Failed;
                }
            }
            if (fd >= 0)
                ::flock(fd, LOCK_EX | LOCK_NB);
        }
        own.reset();
        if (fd >= 0) {
            std::lock_guard<std::mutex> guard(g_heldMutex);
            CHeldLock& held = g_held[m_lockPath];
            held.fd = fd;
            held.users = 1;
            held.line = named ? line : QByteArray();
            held.owner = ::getpid();
            g_refresher.Start();
            m_locked = true;
            return ETry::Taken;
        }
        // An SFTP server refuses an exclusive create on a name taken with a
        // plain failure, which its client gives as EPERM: the file there tells.
        const int error = errno;
        if (error != EEXIST && error != EPERM && error != EACCES)
            return ETry::Failed;
        CSeenLock seen;
        if (!ReadLock(path, &seen, m_local)) {
            // Gone meanwhile: try again at once. A link or the like never is a lock.
            if (errno == ENOENT || errno == ESTALE)
                continue;
            return ETry::Failed;
        }
        if (!seen.regular)
            return ETry::Failed;
        m_holderKnown = CLockHolder::Parse(seen.bytes, &m_holder);
        if (!IsStale(seen, m_local))
            return ETry::Busy;
        BreakStale(path, seen, m_local);
    }
    return ETry::Busy;
}

bool CTableLock::Acquire() {
    if (m_locked)
        return true;
    QElapsedTimer waited;
    waited.start();
    ETry last = ETry::Busy;
    CLockWait::CRequest request;
    request.tryOnce = [this, &last] { return last = TryAcquire(); };
    request.busyText = [this] { return BusyText(); };
    // A moment's wait goes unremarked; a longer one goes through the waiter.
    request.msLeft = kMomentMs;
    if (CLockWait::SleepingWait(request) || last == ETry::Failed)
        return m_locked;
    request.msLeft = kWaitMs - waited.elapsed();
    const CLockWait::Waiter waiter = CLockWait::Current();
    const bool taken = waiter ? waiter(request) : CLockWait::SleepingWait(request);
    return taken && m_locked;
}

QString CTableLock::BusyText() const {
    const QString table = m_tablePath;
    if (!m_holderKnown)
        return QStringLiteral("The library file \"%1\" is being changed by another program.").arg(table);
    const QString since =
        QDateTime::fromSecsSinceEpoch(m_holder.since).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("The library file \"%1\" is being changed by %2 on %3 since %4.")
        .arg(table, m_holder.user, m_holder.host, since);
}

void CTableLock::Release() {
    if (!m_locked)
        return;
    m_locked = false;
    std::lock_guard<std::mutex> guard(g_heldMutex);
    auto it = g_held.find(m_lockPath);
    if (it == g_held.end() || --it->second.users > 0)
        return;
    if (it->second.owner != ::getpid()) {
        ::close(it->second.fd);
        g_held.erase(it);
        return;
    }
    // Removed while still held, so that nobody locks a file on its way out;
    // and only while it still names this holding (a holder taken for dead
    // while it stalled leaves the next holder's lock alone).
    // A lock that names nobody is told by its file.
    CSeenLock seen;
    struct stat own {};
    if (ReadLock(m_lockPath, &seen, false) && seen.regular && seen.bytes == it->second.line &&
        (!seen.bytes.isEmpty() || (::fstat(it->second.fd, &own) == 0 && own.st_ino == seen.st.st_ino &&
                                   own.st_dev == seen.st.st_dev))) {
        const COwnFolderChange change(m_lockPath.left(std::max<qsizetype>(m_lockPath.lastIndexOf('/'), 1)));
        ::unlink(m_lockPath.constData());
    }
    ::close(it->second.fd);
    g_held.erase(it);
}
