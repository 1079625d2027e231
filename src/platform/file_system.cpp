#include "platform/file_system.h"

#include "platform/fd_io.h"
#include "platform/folder_cache.h"
#include "platform/fs_kind.h"
#include "platform/lock_holder.h"
#include "platform/own_folder_change.h"
#include "platform/trash_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Slashed(const char* text) {
    QString s = CFileSystem::DecodeNative(QByteArray(text ? text : ""));
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

QByteArray Encoded(const QString& path) {
    return CFileSystem::EncodeNative(path);
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool IsValidUtf8(const char* text, std::size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t more = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (length - i <= more || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= more; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Orders names as a listing sorted by name ignoring case always came:
// letters compared in upper case, so that "_" follows the letters; names
// that differ only in case in UTF-16 order. Plain ASCII compares by byte.
bool Utf16Less(std::string_view a, std::string_view b);

bool NameLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) {
            const QString ua =
                QString::fromUtf8(a.data() + i, static_cast<qsizetype>(a.size() - i)).toUpper();
            const QString ub =
                QString::fromUtf8(b.data() + i, static_cast<qsizetype>(b.size() - i)).toUpper();
            const int order = ua.compare(ub);
            return order != 0 ? order < 0 : Utf16Less(a, b);
        }
        const unsigned char ux = x >= 'a' && x <= 'z' ? x - 'a' + 'A' : x;
        const unsigned char uy = y >= 'a' && y <= 'z' ? y - 'a' + 'A' : y;
        if (ux != uy)
            return ux < uy;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return Utf16Less(a, b);
}

// Orders valid UTF-8 texts as their UTF-16 forms compare (as a listing sorted
// by name always came): byte order, except that characters past U+FFFF (four
// bytes, led by 0xF0..0xF4) come before U+E000..U+FFFF (led by 0xEE, 0xEF).
bool Utf16Less(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        if (x >= 0xF0 && (y == 0xEE || y == 0xEF))
            return true;
        if (y >= 0xF0 && (x == 0xEE || x == 0xEF))
            return false;
        return x < y;
    }
    return a.size() < b.size();
}

bool Lexists(const QString& path) {
    struct stat st;
    return ::lstat(Encoded(path).constData(), &st) == 0;
}

QString ParentOf(const QString& path, QString* base) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    *base = path.mid(slash + 1);
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// Resolves missing components ignoring case. exists tells whether the
// result names an existing entry; parentStat, when given, receives the
// status of the result's folder when that was looked at.
QString Resolve(const QString& path, bool* exists = nullptr, struct stat* parentStat = nullptr,
                bool* parentStatSet = nullptr) {
    if (exists)
        *exists = false;
    if (parentStatSet)
        *parentStatSet = false;
    if (path.isEmpty())
        return path;
    if (path == QLatin1String("/") || Lexists(path)) {
        if (exists)
            *exists = true;
        return path;
    }
    QString base;
    const QString parent = ParentOf(path, &base);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return path;
    bool folderOk = false;
    QString resolvedParent = parent;
    QString match = CFolderCache::Match(parent, base, &folderOk, parentStat);
    if (!folderOk && !parent.isEmpty()) {
        resolvedParent = Resolve(parent);
        match = CFolderCache::Match(resolvedParent, base, &folderOk, parentStat);
    }
    if (parentStatSet)
        *parentStatSet = folderOk;
    if (exists)
        *exists = !match.isEmpty();
    const QString resolvedBase = match.isEmpty() ? base : match;
    if (resolvedParent.isEmpty())
        return resolvedBase;
    if (resolvedParent.endsWith(QLatin1Char('/')))
        return resolvedParent + resolvedBase;
    return resolvedParent + QLatin1Char('/') + resolvedBase;
}

// As Resolve, for a path whose folder's listing is at hand: a name missing
// from a current listing needs no look at the disk.
QString ResolveInListedFolder(const QString& path, bool* exists, struct stat* parentStat,
                              bool* parentStatSet) {
    QString base;
    const QString parent = ParentOf(path, &base);
    if (parent.isEmpty() || base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return Resolve(path, exists, parentStat, parentStatSet);
    bool folderOk = false;
    const QString match = CFolderCache::Match(parent, base, &folderOk, parentStat);
    // Another spelling found may stand beside the exact one.
    if (!folderOk || (!match.isEmpty() && match != base))
        return Resolve(path, exists, parentStat, parentStatSet);
    *exists = !match.isEmpty();
    *parentStatSet = true;
    return parent.endsWith(QLatin1Char('/')) ? parent + base : parent + QLatin1Char('/') + base;
}

QString Cleaned(const char* text, bool* trailing) {
    QString path = Slashed(text);
    // Doubled separators name the same folder.
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    *trailing = path.size() > 1 && path.endsWith(QLatin1Char('/'));
    if (*trailing)
        path.chop(1);
    return path;
}

// Copies in's bytes from `at` to the end of what was written to out, in the
// kernel where it can: exactly size bytes (false when in holds fewer), or
// with toEnd all of them to the end, size being what in held when opened
// (once that much is copied the end is not asked for again; 0: unknown).
bool CopyBytes(int in, off_t at, off_t size, bool toEnd, int out) {
    bool kernelCopy = true;
    off_t copied = 0;
    for (;;) {
        if (copied == size && (!toEnd || size > 0))
            return true;
        const size_t want = toEnd ? size_t{1} << 30 : static_cast<size_t>(size - copied);
        if (kernelCopy) {
            loff_t from = at + copied;
            const ssize_t n = ::copy_file_range(in, &from, out, nullptr, want, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0)
                return toEnd;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernelCopy = false;
        }
        char buffer[1 << 16];
        const ssize_t n = ::pread(in, buffer, std::min(sizeof buffer, want), at + copied);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 && toEnd;
        if (!WriteAll(out, buffer, static_cast<size_t>(n)))
            return false;
        copied += n;
    }
}

// A new version made of pieces is written, and read back for the proof of
// its stamp, a block at a time through a small buffer: no copy of the whole
// is made in fresh memory, and the old version is let go before the new one
// takes its place (so that what it holds is not freed here). The proof then
// compares the hash of the blocks read back with that of the blocks written.
constexpr size_t kPieceBlock = 1 << 18;

size_t BlockHash(const char* block, size_t size, size_t hash) {
    return qHash(QByteArrayView(block, static_cast<qsizetype>(size)), hash);
}

// Reads size bytes at `at` (fewer only at the end of the file); false on failure.
bool ReadAt(int fd, char* into, size_t size, off_t at, size_t* got) {
    *got = 0;
    while (*got < size) {
        const ssize_t n = ::pread(fd, into + *got, size - *got, at + static_cast<off_t>(*got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        *got += static_cast<size_t>(n);
    }
    return true;
}

// Writes what the pieces make to out, those of the old version read through
// old; hash receives the hash of what was written. False when old holds fewer
// bytes than a piece names.
bool WritePieces(int out, const QByteArray& text, const std::vector<CFilePiece>& pieces, int old,
                 size_t* hash) {
    std::unique_ptr<char[]> buffer(new char[kPieceBlock]);
    size_t used = 0;
    *hash = 0;
    const auto flush = [&] {
        *hash = BlockHash(buffer.get(), used, *hash);
        const bool ok = WriteAll(out, buffer.get(), used);
        used = 0;
        return ok;
    };
    for (const CFilePiece& piece : pieces) {
        for (unsigned long long done = 0; done < piece.size;) {
            const size_t n =
                static_cast<size_t>(std::min<unsigned long long>(kPieceBlock - used, piece.size - done));
            size_t got = n;
            if (!piece.fromOld)
                std::memcpy(buffer.get() + used, text.constData() + piece.at + done, n);
            else if (!ReadAt(old, buffer.get() + used, n, static_cast<off_t>(piece.at + done), &got) ||
                     got != n)
                return false;
            used += n;
            done += n;
            if (used == kPieceBlock && !flush())
                return false;
        }
    }
    return used == 0 || flush();
}

// Whether fd holds, from its start to its end, what gave hash in WritePieces.
bool HoldsHashed(int fd, size_t hash) {
    std::unique_ptr<char[]> buffer(new char[kPieceBlock]);
    size_t have = 0;
    for (off_t at = 0;; at += static_cast<off_t>(kPieceBlock)) {
        size_t got = 0;
        if (!ReadAt(fd, buffer.get(), kPieceBlock, at, &got))
            return false;
        if (got > 0)
            have = BlockHash(buffer.get(), got, have);
        if (got < kPieceBlock)
            return have == hash;
    }
}

// Gives the unnamed file behind fd the name target; false with errno set.
bool LinkUnnamed(int fd, const QByteArray& target) {
    const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, fdPath.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// A finished new version waits under one of a few hidden names beside its
// target for the instant between getting a name and taking the target's.
// The name holds the writer's machine, process and boot, so that machines
// sharing the folder never meet in one name, and a temporary is judged
// stale as a lock is: on this machine when its writer's process is gone,
// from another machine when it has not changed for a stale lock's time.
constexpr int kTempSlots = 8;

// The machine's name as a part of a file name.
QByteArray HostTag() {
    static const QByteArray tag = [] {
        QByteArray host = CLockHolder::HostName().toUtf8();
        for (char& c : host)
            if (c == '.' || c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
                c = '_';
        return host.left(64);
    }();
    return tag;
}

QByteArray BootTag() {
    const QByteArray id = CLockHolder::BootId();
    return id.isEmpty() ? QByteArray("0") : id.left(8);
}

// ".NAME." as the temporaries of base begin (a long name shortened so that
// the whole temporary's name fits the limit of a name).
QByteArray TempPrefix(const QString& base) {
    QByteArray name = Encoded(base);
    const qsizetype room = NAME_MAX - 2 - 64 - 3 * 12 - 4;
    if (name.size() > room)
        name.truncate(room);
    return '.' + name + '.';
}

QByteArray TempSlotName(const QString& folder, const QString& base, int slot) {
    return Encoded(folder) + '/' + TempPrefix(base) + HostTag() + '.' + QByteArray::number(::getpid()) + '.' +
           BootTag() + '.' + QByteArray::number(slot) + ".tmp";
}

// The writer a temporary's name tells (the part after the prefix): false for
// a name of another form.
bool WriterOfTemp(const QByteArray& tail, QString* host, long long* pid, QByteArray* boot) {
    const QList<QByteArray> parts = tail.split('.');
    if (parts.size() != 5 || parts[4] != "tmp" || parts[0].isEmpty())
        return false;
    bool pidOk = false, slotOk = false;
    *pid = parts[1].toLongLong(&pidOk);
    parts[3].toInt(&slotOk);
    *host = QString::fromUtf8(parts[0]);
    *boot = parts[2] == "0" ? QByteArray() : parts[2];
    return pidOk && slotOk;
}

// An older program's temporary (".NAME.3.tmp"), whose writer held flock on it.
bool IsOlderSlot(const QByteArray& tail) {
    if (!tail.endsWith(".tmp") || tail.size() == 4)
        return false;
    for (qsizetype i = 0; i + 4 < tail.size(); ++i)
        if (tail[i] < '0' || tail[i] > '9')
            return false;
    return true;
}

// Removes the temporary at name (its tail after the prefix given) when its
// writer is gone; false while a writer may still be at it (or it is no
// temporary of ours). flockWorks: this machine's flock tells for the folder.
bool RemoveIfStale(const QByteArray& name, const QByteArray& tail, bool flockWorks) {
    QString host;
    long long pid = 0;
    QByteArray boot;
    const bool older = IsOlderSlot(tail);
    if (!older && !WriterOfTemp(tail, &host, &pid, &boot))
        return false;
    if (older && !flockWorks)
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT;
    struct stat held;
    // The name gives the host as a file name can hold it.
    const bool here = host.toUtf8() == HostTag();
    bool stale = CFsKind::FreshStatus(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                 (older ? ::flock(fd, LOCK_EX | LOCK_NB) == 0
                        : CLockHolder::IsGone(true, here ? CLockHolder::HostName() : host, boot, pid,
                                              static_cast<long long>(::time(nullptr)) - held.st_mtim.tv_sec));
    if (stale) {
        // Only the very file judged goes.
        struct stat named;
        if (::lstat(name.constData(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            stale = ::unlink(name.constData()) == 0 || errno == ENOENT;
    }
    ::close(fd);
    return stale;
}

// The names a listing of a folder found that may be temporaries (hidden,
// ending ".tmp"), and when it was made. While the folder is as that listing
// or this process's own changes left it, every temporary there is among
// them, for whichever file: listing a folder of 100,000 files costs more
// than the save itself, so a local folder is listed again only when someone
// else changed it, and for a look every ten minutes (for a writer that died
// after changing the folder within the clock tick of this process's own
// change, which the folder's times cannot tell apart). A tree load lists
// its folder anyway and leaves its look here too.
struct CTempLook {
    long long lookedAt = 0; // seconds
    std::vector<QByteArray> names;
};

constexpr long long kLookAgainAfter = 600; // seconds
constexpr std::size_t kMaxLooks = 256;

std::mutex g_looksMutex;
std::map<QByteArray, CTempLook> g_looks; // by folder

bool MayBeTemp(std::string_view name) {
    return name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

long long NowSeconds() {
    return static_cast<long long>(::time(nullptr));
}

// Keeps what a listing of the folder, begun after COwnFolderChange::NoteListed,
// found that may be temporaries.
void KeepLook(const QByteArray& folderName, long long lookedAt, std::vector<QByteArray> temps) {
    std::lock_guard<std::mutex> guard(g_looksMutex);
    if (g_looks.size() >= kMaxLooks && g_looks.find(folderName) == g_looks.end())
        g_looks.clear();
    g_looks[folderName] = {lookedAt, std::move(temps)};
}

// Clears what dead writers, of this machine or another, left beside base.
void RemoveStaleTemps(const QString& folder, const QString& base) {
    const QByteArray folderName = Encoded(folder);
    const QByteArray prefix = TempPrefix(base);
    const bool network = CFsKind::IsNetwork(folder);
    const long long now = NowSeconds();
    const auto ofBase = [&prefix](const QByteArray& name) {
        return name.size() > prefix.size() + 4 && name.startsWith(prefix);
    };
    std::vector<QByteArray> found;
    bool known = false;
    if (!network) {
        std::lock_guard<std::mutex> guard(g_looksMutex);
        const auto it = g_looks.find(folderName);
        known = it != g_looks.end() && now - it->second.lookedAt < kLookAgainAfter &&
                COwnFolderChange::IsAsLeft(folderName);
        if (known)
            std::copy_if(it->second.names.begin(), it->second.names.end(), std::back_inserter(found), ofBase);
    }
    if (!known) {
        COwnFolderChange::NoteListed(folderName);
        DIR* dir = ::opendir(folderName.constData());
        if (!dir)
            return;
        std::vector<QByteArray> temps;
        while (const struct dirent* entry = ::readdir(dir))
            if (MayBeTemp(entry->d_name))
                temps.emplace_back(entry->d_name);
        ::closedir(dir);
        std::copy_if(temps.begin(), temps.end(), std::back_inserter(found), ofBase);
        KeepLook(folderName, now, std::move(temps));
    }
    if (found.empty())
        return;
    std::vector<QByteArray> gone;
    {
        COwnFolderChange own(folderName);
        for (const QByteArray& name : found)
            if (RemoveIfStale(folderName + '/' + name, name.mid(prefix.size()), !network))
                gone.push_back(name);
    }
    // A live writer's temporary stays among the names, to be judged again.
    std::lock_guard<std::mutex> guard(g_looksMutex);
    const auto it = g_looks.find(folderName);
    if (it != g_looks.end())
        for (const QByteArray& name : gone)
            it->second.names.erase(std::remove(it->second.names.begin(), it->second.names.end(), name),
                                   it->second.names.end());
}

// Gives a finished unnamed file a free slot name.
bool LinkIntoSlot(int fd, const QString& folder, const QString& base, QByteArray* name) {
    for (int slot = 0; slot < kTempSlots; ++slot) {
        *name = TempSlotName(folder, base, slot);
        if (LinkUnnamed(fd, *name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// Creates a named temporary in a free slot, for file systems without
// unnamed files; -1 when no slot is free.
int CreateInSlot(const QString& folder, const QString& base, mode_t mode, QByteArray* name) {
    for (int slot = 0; slot < kTempSlots; ++slot) {
        *name = TempSlotName(folder, base, slot);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Puts the temporary in the target's place in one step. Without replace an
// existing file is never replaced, not even one that appeared meanwhile.
bool PutInPlace(const QByteArray& temp, const QByteArray& target, bool replace) {
    if (replace)
        return ::rename(temp.constData(), target.constData()) == 0;
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: link fails on a taken name.
    const bool linked = ::link(temp.constData(), target.constData()) == 0;
    ::unlink(temp.constData());
    return linked;
}

// Errors of naming an unnamed file that a named temporary avoids.
bool CannotNameUnnamed(int error) {
    return error == ENOENT || error == EPERM || error == EACCES || error == EXDEV || error == EOPNOTSUPP;
}

std::function<void(const QByteArray&)> g_namingHook;

// What a new version of a file is made of and how it takes its name.
struct CNewVersion {
    QString folder;     // native, where the target lies
    QString base;       // the target's name in it
    QByteArray target;  // native full name
    mode_t mode = 0666; // applied exactly when exactMode
    bool exactMode = false;
    bool replace = true; // an existing target is replaced (else the write fails)
    bool sync = false;   // flushed to the disk before it gets its name
    // The modification time is set back a hair (see SetTimeBack).
    bool setTimeBack = false;
    // Writes the contents to fd from the start; false on failure.
    std::function<bool(int fd)> fill;
    // Whether a file holds the contents written; needed for a stamp.
    std::function<bool(int fd)> holds;
    // Called once the contents are written, before they get a name: what
    // fill read from may be let go.
    std::function<void()> filled;
    // Receives the stamp of the new version once it has its name.
    CFileStamp* written = nullptr;
};

// Sets the modification time of the version being written one nanosecond
// before the clock the file system takes its times from. Every later write
// to the file then moves that time, however soon it comes, so that the
// stamp of the version just written tells any change to it without a look
// at its contents.
bool SetTimeBack(int fd, struct timespec* set) {
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return false;
    if (now.tv_nsec == 0) {
        --now.tv_sec;
        now.tv_nsec = 999999999;
    } else {
        --now.tv_nsec;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, now};
    if (::futimens(fd, times) != 0)
        return false;
    *set = now;
    return true;
}

// Whether the file holds exactly these bytes.
bool HoldsBytes(int fd, const QByteArray& bytes) {
    std::unique_ptr<char[]> buffer(new char[kPieceBlock]);
    const size_t size = static_cast<size_t>(bytes.size());
    for (size_t have = 0;;) {
        size_t got = 0;
        if (!ReadAt(fd, buffer.get(), kPieceBlock, static_cast<off_t>(have), &got) || got > size - have ||
            std::memcmp(buffer.get(), bytes.constData() + have, got) != 0)
            return false;
        have += got;
        if (got < kPieceBlock)
            return have == size;
    }
}

// Flushes a folder's entries to the disk; false only when the disk failed
// to take them. File systems that cannot flush a folder (some network and
// user-space ones) keep their own promises, and a folder this may write but
// not open is flushed by the file system in its own time.
bool SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    const bool synced = result == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
    ::close(fd);
    return synced;
}

// A new version as it was before it had a name, where nobody else could
// reach it: its status, and what tells whether a file holds its bytes.
struct CUnnamedVersion {
    struct stat status {};
    const std::function<bool(int fd)>* holds = nullptr;
    bool known = false;

    // Takes it through reader (a descriptor of the same file as fd that reads).
    void Take(int fd, int reader, const std::function<bool(int fd)>& holdsFn) {
        struct stat written;
        holds = &holdsFn;
        known = holdsFn && reader >= 0 && ::fstat(fd, &written) == 0 && ::fstat(reader, &status) == 0 &&
                written.st_dev == status.st_dev && written.st_ino == status.st_ino;
    }
    bool HeldBy(int reader) const { return (*holds)(reader); }
};

// The stamp of the version reader reads, now that it has its name, when it
// is still the one written: the same file, as long, with the same
// modification time, and the same bytes read after the stamp was taken, so
// that any later write shows in the stamp (another program may have written
// it the moment it got its name, and put its time back). Not racy when the
// time is as set back, to the nanosecond, and before the status-change time.
// exists false when it is not that version.
CFileStamp StampOfWritten(int reader, const CUnnamedVersion& mine, const struct timespec* setBack) {
    struct stat st;
    if (!mine.known || ::fstat(reader, &st) != 0)
        return CFileStamp();
    const auto ns = [](const struct timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    const struct stat& was = mine.status;
    if (st.st_dev != was.st_dev || st.st_ino != was.st_ino || st.st_size != was.st_size ||
        ns(st.st_mtim) != ns(was.st_mtim) || !mine.HeldBy(reader))
        return CFileStamp();
    CFileStamp stamp = CFileStamp::OfStatus(st);
    if (setBack && setBack->tv_nsec != 0 && ns(st.st_mtim) == ns(*setBack) &&
        ns(st.st_ctim) > ns(st.st_mtim)) {
        stamp.racy = false;
        CFileStamp::NoteSettled(stamp);
    }
    return stamp;
}

// Writes the contents and gives them the target's name only once they are
// complete, so a crash at any moment leaves the old file or the new one. The
// contents are written to an unnamed file where the file system has them
// and named directly (a new file) or through a slot (a replacement); a
// killed writer leaves at most a whole temporary in a slot, which the next
// writer of the same file removes.
bool WriteNewVersion(const CNewVersion& v) {
    const QByteArray folderName = Encoded(v.folder);
    struct timespec setBack {};
    bool timeSetBack = false;
    // A version whose time is set back is noted as settled, its stamp asked
    // for or not: the stamp is only told of what this wrote.
    const bool stamped = v.written || v.setTimeBack;
    CUnnamedVersion mine;
    const auto prepare = [&](int fd, int reader) {
        if ((v.exactMode && ::fchmod(fd, v.mode) != 0) || !v.fill(fd))
            return false;
        if (v.filled)
            v.filled();
        timeSetBack = v.setTimeBack && SetTimeBack(fd, &setBack);
        if (v.sync && ::fdatasync(fd) != 0)
            return false;
        if (stamped)
            mine.Take(fd, reader, v.holds);
        return true;
    };
    const auto named = [&](int fd, int reader) {
        if (g_namingHook)
            g_namingHook(v.target);
        if (stamped) {
            const CFileStamp stamp = StampOfWritten(reader, mine, timeSetBack ? &setBack : nullptr);
            if (v.written)
                *v.written = stamp;
        }
        if (reader >= 0 && reader != fd)
            ::close(reader);
        ::close(fd);
        // The new name lasts a power cut only once its folder is flushed too.
        return !v.sync || SyncFolder(folderName);
    };
    // A new copy under a free name has no earlier writer to clean up after.
    if (v.replace)
        RemoveStaleTemps(v.folder, v.base);
    // What this save names and renames is its own change of the folder.
    COwnFolderChange own(folderName);
    const int unnamed = ::open(folderName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, v.mode);
    if (unnamed >= 0) {
        if (!prepare(unnamed, unnamed)) {
            ::close(unnamed);
            return false;
        }
        // A new file is named directly (which fails on a name taken, also
        // meanwhile); an existing one is replaced through a slot.
        if (LinkUnnamed(unnamed, v.target))
            return named(unnamed, unnamed);
        const bool tryNamed = errno != EEXIST && CannotNameUnnamed(errno);
        if (!tryNamed && (errno != EEXIST || !v.replace)) {
            ::close(unnamed);
            return false;
        }
        if (!tryNamed) {
            // Locked before it gets a name: its slot is never taken for stale.
            ::flock(unnamed, LOCK_EX | LOCK_NB);
            QByteArray temp;
            if (LinkIntoSlot(unnamed, v.folder, v.base, &temp)) {
                if (PutInPlace(temp, v.target, v.replace))
                    return named(unnamed, unnamed);
                ::unlink(temp.constData());
                ::close(unnamed);
                return false;
            }
            if (!CannotNameUnnamed(errno)) {
                ::close(unnamed);
                return false;
            }
        }
        ::close(unnamed);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;
    }
    // No unnamed files here, or no way to name them (no /proc): the contents
    // are written under a slot name instead.
    QByteArray temp;
    const int out = CreateInSlot(v.folder, v.base, v.mode, &temp);
    if (out < 0)
        return false;
    const int reader = stamped ? ::open(temp.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
    if (prepare(out, reader) && PutInPlace(temp, v.target, v.replace))
        return named(out, reader);
    ::unlink(temp.constData());
    if (reader >= 0)
        ::close(reader);
    ::close(out);
    return false;
}

// The file a save replaces: a symbolic link is followed to its target, so
// that the link stays. Empty when the link leads nowhere or the file there
// is no regular file. exists tells whether there is a file to replace.
QString ReplacedFile(const QString& path, bool* exists, struct stat* st) {
    *exists = false;
    const QByteArray name = Encoded(path);
    if (::lstat(name.constData(), st) != 0)
        return path;
    if (S_ISLNK(st->st_mode)) {
        char* real = ::realpath(name.constData(), nullptr);
        if (!real)
            return QString();
        const QString target = CFileSystem::DecodeNative(QByteArray(real));
        std::free(real);
        if (::lstat(Encoded(target).constData(), st) != 0)
            return QString();
        *exists = true;
        return S_ISREG(st->st_mode) ? target : QString();
    }
    *exists = true;
    return S_ISREG(st->st_mode) ? path : QString();
}

bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Opens a regular file for reading without waiting: a pipe or a device in
// its place is refused instead of blocking the caller.
int OpenRegularForReading(const QByteArray& name, struct stat* st) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (CFsKind::FreshStatus(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace

QString CFileSystem::DecodeNative(const QByteArray& bytes) {
    const char* data = bytes.constData();
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (IsValidUtf8(data, size))
        return QString::fromUtf8(bytes);
    // Valid runs decode as UTF-8; each other byte becomes the lone surrogate
    // U+DC80..U+DCFF, which no UTF-8 text holds, so that it encodes back.
    QString out;
    out.reserve(static_cast<qsizetype>(size));
    std::size_t i = 0;
    while (i < size) {
        std::size_t run = i;
        while (run < size) {
            const unsigned char c = static_cast<unsigned char>(data[run]);
            std::size_t n = c < 0x80                 ? 1
                            : c >= 0xC2 && c <= 0xDF ? 2
                            : c >= 0xE0 && c <= 0xEF ? 3
                            : c >= 0xF0 && c <= 0xF4 ? 4
                                                     : 0;
            if (n == 0 || run + n > size || !IsValidUtf8(data + run, n))
                break;
            run += n;
        }
        out += QString::fromUtf8(data + i, static_cast<qsizetype>(run - i));
        if (run < size)
            out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(data[run++])));
        i = run;
    }
    return out;
}

QByteArray CFileSystem::EncodeNative(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool escaped = i < text.size() && text[i].unicode() >= 0xDC80 && text[i].unicode() <= 0xDCFF &&
                             (i == 0 || !text[i - 1].isHighSurrogate());
        if (i < text.size() && !escaped)
            continue;
        out += QStringView(text).mid(from, i - from).toUtf8();
        if (escaped)
            out += static_cast<char>(text[i].unicode() - 0xDC00);
        from = i + 1;
    }
    return out;
}

QString CFileSystem::NativePath(const char* text) {
    bool trailing = false;
    QString resolved = Resolve(Cleaned(text, &trailing));
    if (trailing)
        resolved += QLatin1Char('/');
    return resolved;
}

bool CFileSystem::IsSafeKey(const char* key) {
    if (!key || !*key)
        return false;
    if (key[0] == '.' && (key[1] == 0 || (key[1] == '.' && key[2] == 0)))
        return false;
    return !std::strpbrk(key, "/\\");
}

bool CFileSystem::HasParentReference(const char* text) {
    if (!text)
        return false;
    // A ".." between separators (either kind) or the text's ends.
    for (const char* part = text;;) {
        const char* end = part;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.')
            return true;
        if (!*end)
            return false;
        part = end + 1;
    }
}

namespace {

// The status of what the text names, a link followed; false when nothing is there.
bool StatOf(const char* path, struct stat* st) {
    const QString p = CFileSystem::NativePath(path);
    return !p.isEmpty() && ::stat(Encoded(p).constData(), st) == 0;
}

} // namespace

bool CFileSystem::Exists(const char* path) {
    struct stat st;
    return StatOf(path, &st);
}

bool CFileSystem::IsFile(const char* path) {
    struct stat st;
    return StatOf(path, &st) && S_ISREG(st.st_mode);
}

bool CFileSystem::IsFolder(const char* path) {
    struct stat st;
    return StatOf(path, &st) && S_ISDIR(st.st_mode);
}

bool CFileSystem::IsReadWritable(const char* path) {
    const QString p = NativePath(path);
    return !p.isEmpty() && ::access(Encoded(p).constData(), R_OK | W_OK) == 0;
}

bool CFileSystem::CopyFile(const char* from, const char* to, bool failIfExists) {
    if (HasParentReference(from) || HasParentReference(to))
        return false;
    bool trailing = false;
    const QString src = Cleaned(from, &trailing);
    if (src.isEmpty() || trailing)
        return false;
    bool dstExists = false;
    struct stat folderBefore;
    bool folderKnown = false;
    const QString dst =
        ResolveInListedFolder(Cleaned(to, &trailing), &dstExists, &folderBefore, &folderKnown);
    if (dst.isEmpty() || trailing || (dstExists && failIfExists))
        return false;
    // The name as given is opened first; only a missing one is looked up
    // ignoring case.
    struct stat srcStat;
    int in = OpenRegularForReading(Encoded(src), &srcStat);
    if (in < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const QString resolved = Resolve(src);
        if (resolved != src)
            in = OpenRegularForReading(Encoded(resolved), &srcStat);
    }
    if (in < 0)
        return false;
    // A replaced copy that is a link keeps the link; its target is replaced.
    QString target = dst;
    if (!failIfExists) {
        bool targetExists = false;
        struct stat targetStat;
        target = ReplacedFile(dst, &targetExists, &targetStat);
        if (target.isEmpty() ||
            (targetExists && targetStat.st_dev == srcStat.st_dev && targetStat.st_ino == srcStat.st_ino)) {
            ::close(in);
            // A file copied onto itself is there already.
            return !target.isEmpty();
        }
    }
    QString base;
    QString folder = ParentOf(target, &base);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    if (!folderKnown && ::stat(Encoded(folder).constData(), &folderBefore) != 0) {
        ::close(in);
        return false;
    }

    CNewVersion copy;
    copy.folder = folder;
    copy.base = base;
    copy.target = Encoded(target);
    copy.mode = srcStat.st_mode & 0777;
    copy.replace = !failIfExists;
    copy.fill = [in, &srcStat](int out) { return CopyBytes(in, 0, srcStat.st_size, true, out); };
    const bool ok = WriteNewVersion(copy);
    ::close(in);
    if (!ok)
        return false;
    CFolderCache::NoteAdded(folder, base, folderBefore);
    return true;
}

bool CFileSystem::RenameFile(const char* from, const char* to) {
    if (HasParentReference(from) || HasParentReference(to))
        return false;
    const QString src = NativePath(from);
    bool trailing = false;
    const QString target = Cleaned(to, &trailing);
    if (src.isEmpty() || target.isEmpty() || trailing || ::access(Encoded(src).constData(), F_OK) != 0)
        return false;
    // The new name is taken as given, in its folder as found: a rename that
    // changes only the letter case gives the file those letters.
    QString base;
    const QString folder = ParentOf(target, &base);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return false;
    QString dst = folder.isEmpty() ? base : Resolve(folder);
    if (!folder.isEmpty())
        dst += dst.endsWith(QLatin1Char('/')) ? base : QLatin1Char('/') + base;
    if (dst == src)
        return true;
    struct stat srcStat;
    struct stat dstStat;
    // The name is taken when it is there under any letters, by another file.
    bool taken = false;
    const QString there = Resolve(dst, &taken);
    if (taken && ::lstat(Encoded(there).constData(), &dstStat) == 0 &&
        (::lstat(Encoded(src).constData(), &srcStat) != 0 || srcStat.st_dev != dstStat.st_dev ||
         srcStat.st_ino != dstStat.st_ino))
        return false;
    // Within one folder, this process's own change of it.
    std::optional<COwnFolderChange> own;
    if (QFileInfo(src).absolutePath() == QFileInfo(dst).absolutePath())
        own.emplace(Encoded(QFileInfo(dst).absolutePath()));
    return ::rename(Encoded(src).constData(), Encoded(dst).constData()) == 0;
}

namespace {

// The native path of a file that may be removed; empty when there is none.
QString RemovableFile(const char* path) {
    if (CFileSystem::HasParentReference(path))
        return QString();
    const QString p = CFileSystem::NativePath(path);
    struct stat st;
    return !p.isEmpty() && ::stat(Encoded(p).constData(), &st) == 0 && S_ISREG(st.st_mode) ? p : QString();
}

} // namespace

bool CFileSystem::RemoveFile(const char* path) {
    const QString p = RemovableFile(path);
    if (p.isEmpty())
        return false;
    const COwnFolderChange own(Encoded(QFileInfo(p).absolutePath()));
    return ::unlink(Encoded(p).constData()) == 0;
}

bool CFileSystem::MoveToTrash(const char* path, CTrashedFile* trashed) {
    const QString p = RemovableFile(path);
    CTrashedFile moved;
    if (p.isEmpty() || !halvo_trash::MoveIn(Encoded(p), &moved))
        return false;
    if (trashed)
        *trashed = moved;
    return true;
}

bool CFileSystem::IsInTrash(const CTrashedFile& trashed) {
    return halvo_trash::Holds(trashed);
}

bool CFileSystem::RestoreFromTrash(const CTrashedFile& trashed, const char* path) {
    if (HasParentReference(path))
        return false;
    // The name goes back as it was; the folder is found as any other.
    bool trailing = false;
    const QString target = Cleaned(path, &trailing);
    QString base;
    const QString folder = ParentOf(target, &base);
    if (target.isEmpty() || trailing || base.isEmpty() || base == QLatin1String(".") ||
        base == QLatin1String(".."))
        return false;
    const QString dst = folder.isEmpty() ? base : Resolve(folder) + QLatin1Char('/') + base;
    return !Exists(path) && halvo_trash::MoveOut(trashed, Encoded(dst));
}

std::vector<CFolderEntry> CFileSystem::ListFolder(const char* folder, bool* ok) {
    std::vector<CFolderEntry> result;
    const QString p = NativePath(folder);
    const QByteArray native = Encoded(p);
    const long long lookedAt = NowSeconds();
    // The listing is a look for dead writers' temporaries too.
    if (!p.isEmpty())
        COwnFolderChange::NoteListed(native);
    DIR* dir = p.isEmpty() ? nullptr : ::opendir(native.constData());
    if (ok)
        *ok = dir != nullptr;
    if (!dir)
        return result;
    std::vector<QByteArray> temps;
    // The names gather in one buffer and are sorted there; the entries are
    // then made in their final order, so that the name texts lie in memory
    // in the order everyone walks them afterwards.
    struct CRaw {
        std::size_t offset, length;
        bool isFolder;
    };
    std::string buffer;
    std::vector<CRaw> raws;
    // One read of the folder, without a status call per entry: the entry's
    // type says whether it is a folder, except for links and file systems
    // that do not tell.
    const int fd = ::dirfd(dir);
    while (const struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        const std::size_t length = std::strlen(name);
        if (name[0] == '.' && MayBeTemp(std::string_view(name, length)))
            temps.emplace_back(name, static_cast<qsizetype>(length));
        const std::size_t offset = buffer.size();
        // The name's bytes as they are on disk, UTF-8 or not: a name is
        // acted on by its own bytes (and shown with replacement characters).
        buffer.append(name, length);
        raws.push_back(CRaw{offset, buffer.size() - offset, isFolder});
    }
    ::closedir(dir);
    KeepLook(native, lookedAt, std::move(temps));
    const auto view = [&buffer](const CRaw& raw) {
        return std::string_view(buffer).substr(raw.offset, raw.length);
    };
    std::sort(raws.begin(), raws.end(),
              [&view](const CRaw& a, const CRaw& b) { return NameLess(view(a), view(b)); });
    result.reserve(raws.size());
    for (const CRaw& raw : raws)
        result.push_back(CFolderEntry{std::string(view(raw)), raw.isFolder});
    return result;
}

namespace {

// Whether two looks at a path saw the same version.
bool SameLook(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

QByteArray ReadFileOnce(const QString& p, bool* ok, CFileStamp* stamp);

} // namespace

QByteArray CFileSystem::ReadFile(const char* path, bool* ok, CFileStamp* stamp) {
    if (ok)
        *ok = false;
    if (stamp)
        *stamp = CFileStamp();
    const QString p = NativePath(path);
    if (p.isEmpty())
        return QByteArray();
    // A network client reads an open file only as far as the size it last
    // heard of, which is the size of whatever the name held then: a version
    // another machine put in place between that look and the open can come
    // out cut short. Such a read is told by the name's size before and after
    // it, and is made again.
    if (CFsKind::IsNetwork(p)) {
        const QByteArray name = Encoded(p);
        for (int attempt = 0; attempt < 8; ++attempt) {
            struct stat first, last;
            if (CFsKind::FreshStatus(name.constData(), &first) != 0)
                break;
            bool read = false;
            CFileStamp got;
            const QByteArray bytes = ReadFileOnce(p, &read, stamp ? &got : nullptr);
            if (!read)
                return QByteArray();
            if (CFsKind::FreshStatus(name.constData(), &last) == 0 && SameLook(first, last) &&
                bytes.size() == last.st_size) {
                if (ok)
                    *ok = true;
                if (stamp)
                    *stamp = got;
                return bytes;
            }
        }
    }
    return ReadFileOnce(p, ok, stamp);
}

namespace {

QByteArray ReadFileOnce(const QString& p, bool* ok, CFileStamp* stamp) {
    if (ok)
        *ok = false;
    if (stamp)
        *stamp = CFileStamp();
    struct stat before;
    const int fd = OpenRegularForReading(Encoded(p), &before);
    if (fd < 0)
        return QByteArray();
    // One byte more than the size, so that the end shows on the first pass,
    // and room past it for a JSON parser's padding (zeroed), so that a large
    // table is parsed where it was read.
    constexpr qsizetype kPadding = 64;
    QByteArray bytes(static_cast<qsizetype>(before.st_size) + 1 + kPadding, Qt::Uninitialized);
    qsizetype have = 0;
    bool good = true;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + have, static_cast<size_t>(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            good = n == 0;
            break;
        }
        have += n;
    }
    std::memset(bytes.data() + have, 0, static_cast<size_t>(bytes.size() - have));
    bytes.resize(have);
    struct stat after;
    const bool unchanged = ::fstat(fd, &after) == 0 && SameVersion(before, after);
    ::close(fd);
    if (!good)
        return QByteArray();
    if (ok)
        *ok = true;
    if (stamp && unchanged && bytes.size() == after.st_size)
        *stamp = CFileStamp::OfStatus(after);
    return bytes;
}

} // namespace

bool CFileSystem::WriteFileAtomic(const char* path, const QByteArray& bytes, CFileStamp* written) {
    return WriteFileAtomic(path, bytes, {CFilePiece{false, 0, static_cast<unsigned long long>(bytes.size())}},
                           CFileStamp(), written);
}

bool CFileSystem::WriteFileAtomic(const char* path, const QByteArray& text,
                                  const std::vector<CFilePiece>& pieces, const CFileStamp& old,
                                  CFileStamp* written) {
    if (written)
        *written = CFileStamp();
    if (HasParentReference(path))
        return false;
    const QString p = NativePath(path);
    if (p.isEmpty() || p.endsWith(QLatin1Char('/')))
        return false;
    bool replacing = false;
    struct stat st;
    const QString file = ReplacedFile(p, &replacing, &st);
    if (file.isEmpty())
        return false;
    // The file replaced lends its ranges only as the version it was.
    bool fromOld = false;
    for (const CFilePiece& piece : pieces) {
        fromOld = fromOld || piece.fromOld;
        const long long from = piece.fromOld ? old.size : static_cast<long long>(text.size());
        if (piece.at + piece.size > static_cast<unsigned long long>(from))
            return false;
    }
    int in = -1;
    if (fromOld) {
        struct stat opened;
        in = replacing ? OpenRegularForReading(Encoded(file), &opened) : -1;
        if (in < 0 || !old.exists || CFileStamp::OfStatus(opened) != old) {
            if (in >= 0)
                ::close(in);
            return false;
        }
    }
    CNewVersion save;
    save.folder = ParentOf(file, &save.base);
    if (save.folder.isEmpty())
        save.folder = QStringLiteral(".");
    save.target = Encoded(file);
    save.mode = replacing ? (st.st_mode & 07777) : 0666;
    save.exactMode = replacing;
    save.sync = true;
    save.setTimeBack = true;
    size_t hash = 0;
    const bool oneText = !fromOld && pieces.size() == 1 && pieces[0].at == 0 &&
                         pieces[0].size == static_cast<unsigned long long>(text.size());
    if (oneText) {
        save.fill = [&](int out) {
            return WriteAll(out, text.constData(), static_cast<size_t>(text.size()));
        };
        save.holds = [&text](int fd) { return HoldsBytes(fd, text); };
    } else {
        save.fill = [&](int out) {
            if (fromOld && in < 0)
                return false;
            if (!WritePieces(out, text, pieces, in, &hash))
                return false;
            // Still the version it was when opened: nobody wrote it meanwhile.
            struct stat after;
            return !fromOld || (::fstat(in, &after) == 0 && CFileStamp::OfStatus(after) == old);
        };
        save.holds = [&hash](int fd) { return HoldsHashed(fd, hash); };
        save.filled = [&in] {
            if (in >= 0)
                ::close(in);
            in = -1;
        };
    }
    save.written = written;
    const bool ok = WriteNewVersion(save);
    if (in >= 0)
        ::close(in);
    return ok;
}

void CFileSystem::SetNamingHook(std::function<void(const QByteArray& native)> hook) {
    g_namingHook = std::move(hook);
}

std::string CFileSystem::TempFolder() {
    QString t = QDir::tempPath();
    while (t.size() > 1 && t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t.toStdString();
}
