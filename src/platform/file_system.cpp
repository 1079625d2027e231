#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Slashed(const char* text) {
    QString s = QString::fromUtf8(text ? text : "");
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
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
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Case-folded names of a folder's entries, kept while the folder's change
// time stays the same, so that resolving many names in one folder (a paste
// of hundreds of files) lists it once instead of once per name.
struct CFolderNames {
    struct timespec mtime {};
    dev_t dev = 0;
    ino_t ino = 0;
    // Listed so soon after the folder changed that a change within the same
    // clock tick would not show in its time: list again on the next use.
    bool racy = false;
    std::unordered_map<QString, QString> byFolded;
};

std::mutex g_folderMutex;
std::unordered_map<QString, CFolderNames> g_folders;
constexpr size_t kMaxCachedFolders = 64;

bool SameStamp(const CFolderNames& names, const struct stat& st) {
    return names.dev == st.st_dev && names.ino == st.st_ino && names.mtime.tv_sec == st.st_mtim.tv_sec &&
           names.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

// The folder's entry list, fresh; null when the folder cannot be read.
// Called with g_folderMutex held. st receives the folder's status.
const CFolderNames* FolderNames(const QString& folder, struct stat& st) {
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto found = g_folders.find(folder);
    if (found != g_folders.end() && !found->second.racy && SameStamp(found->second, st))
        return &found->second;
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return nullptr;
    CFolderNames names;
    names.mtime = st.st_mtim;
    names.dev = st.st_dev;
    names.ino = st.st_ino;
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const long long ageNs = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1000000000LL +
                            (now.tv_nsec - st.st_mtim.tv_nsec);
    names.racy = ageNs < 50000000LL;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        // Of names that differ only in case, the first in listing order
        // stands for them all, whatever order the folder gives them in.
        const auto [at, added] = names.byFolded.emplace(name.toCaseFolded(), name);
        if (!added && name < at->second)
            at->second = name;
    }
    ::closedir(dir);
    if (g_folders.size() >= kMaxCachedFolders)
        g_folders.clear();
    return &(g_folders[folder] = std::move(names));
}

// Finds the one entry of folder whose name matches ignoring case. folderOk
// tells whether the folder could be read; folderStat receives its status.
QString MatchInFolder(const QString& folder, const QString& name, bool* folderOk = nullptr,
                      struct stat* folderStat = nullptr) {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    struct stat st;
    const CFolderNames* names = FolderNames(folder, st);
    if (folderOk)
        *folderOk = names != nullptr;
    if (folderStat)
        *folderStat = st;
    if (!names)
        return QString();
    const auto found = names->byFolded.find(name.toCaseFolded());
    return found == names->byFolded.end() ? QString() : found->second;
}

// After this process added name to folder: keeps the folder's cached list
// valid when it was fresh just before the change, instead of listing again.
void NoteAdded(const QString& folder, const QString& name, const struct stat& before) {
    struct stat after;
    if (::stat(QFile::encodeName(folder).constData(), &after) != 0)
        return;
    std::lock_guard<std::mutex> lock(g_folderMutex);
    auto found = g_folders.find(folder);
    if (found == g_folders.end() || !SameStamp(found->second, before))
        return;
    found->second.byFolded[name.toCaseFolded()] = name;
    found->second.mtime = after.st_mtim;
    found->second.racy = false;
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
    QString match = MatchInFolder(parent, base, &folderOk, parentStat);
    if (!folderOk && !parent.isEmpty()) {
        resolvedParent = Resolve(parent);
        match = MatchInFolder(resolvedParent, base, &folderOk, parentStat);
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
    const QString match = MatchInFolder(parent, base, &folderOk, parentStat);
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

// A hidden name beside the target for the copy in progress.
QByteArray TemporaryName(const QString& folder, const QString& base) {
    static std::atomic<unsigned> counter{0};
    return QFile::encodeName(folder + QStringLiteral("/.") + base) + '.' + QByteArray::number(::getpid()) +
           '.' + QByteArray::number(counter.fetch_add(1)) + ".tmp";
}

// Copies the rest of in to out, in the kernel where it can. size is what
// in held when opened: once that much is copied the end is not asked for
// again (0: size unknown, read to the end).
bool CopyBytes(int in, int out, off_t size) {
    bool kernelCopy = true;
    off_t copied = 0;
    for (;;) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0) {
                copied += n;
                if (copied == size)
                    return true;
                continue;
            }
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernelCopy = false;
        }
        char buffer[1 << 16];
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

// Gives the finished temporary its name in one step. Without replace an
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

} // namespace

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

bool CFileSystem::Exists(const char* path) {
    const QString p = NativePath(path);
    return !p.isEmpty() && QFileInfo::exists(p);
}

bool CFileSystem::IsFile(const char* path) {
    const QString p = NativePath(path);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

bool CFileSystem::IsFolder(const char* path) {
    const QString p = NativePath(path);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool CFileSystem::IsReadWritable(const char* path) {
    const QString p = NativePath(path);
    return !p.isEmpty() && ::access(QFile::encodeName(p).constData(), R_OK | W_OK) == 0;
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
    const QByteArray dstName = QFile::encodeName(dst);
    // The name as given is opened first; only a missing one is looked up
    // ignoring case.
    int in = ::open(QFile::encodeName(src).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const QString resolved = Resolve(src);
        if (resolved != src)
            in = ::open(QFile::encodeName(resolved).constData(), O_RDONLY | O_CLOEXEC);
    }
    if (in < 0)
        return false;
    struct stat srcStat;
    if (::fstat(in, &srcStat) != 0 || !S_ISREG(srcStat.st_mode)) {
        ::close(in);
        return false;
    }
    if (dstExists) {
        struct stat dstStat;
        if (::stat(dstName.constData(), &dstStat) == 0 && dstStat.st_dev == srcStat.st_dev &&
            dstStat.st_ino == srcStat.st_ino) {
            ::close(in);
            return true;
        }
    }
    QString base;
    QString folder = ParentOf(dst, &base);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    if (!folderKnown && ::stat(QFile::encodeName(folder).constData(), &folderBefore) != 0) {
        ::close(in);
        return false;
    }

    // The copy gets its name only once it is complete: the target appears
    // whole or not at all. Without replacing, an unnamed file is written and
    // linked in (which fails on a taken name, even one that appeared
    // meanwhile); otherwise a hidden temporary is renamed over the target.
    const mode_t mode = srcStat.st_mode & 0777;
    bool ok = false;
    bool done = false;
    if (failIfExists) {
        const int out = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (out >= 0) {
            ok = CopyBytes(in, out, srcStat.st_size);
            if (ok) {
                const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(out);
                ok = ::linkat(AT_FDCWD, fdPath.constData(), AT_FDCWD, dstName.constData(),
                              AT_SYMLINK_FOLLOW) == 0;
                done = ok || errno == EEXIST;
            } else {
                done = true;
            }
            ::close(out);
            if (!done && ::lseek(in, 0, SEEK_SET) != 0)
                done = true;
        }
    }
    if (!done) {
        QByteArray temp;
        int out = -1;
        for (int attempt = 0; out < 0 && attempt < 8; ++attempt) {
            temp = TemporaryName(folder, base);
            out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (out < 0 && errno != EEXIST)
                break;
        }
        if (out >= 0) {
            ok = CopyBytes(in, out, srcStat.st_size);
            ok = (::close(out) == 0) && ok;
            if (ok)
                ok = PutInPlace(temp, dstName, !failIfExists);
            if (!ok)
                ::unlink(temp.constData());
        }
    }
    ::close(in);
    if (!ok)
        return false;
    NoteAdded(folder, base, folderBefore);
    return true;
}

bool CFileSystem::RenameFile(const char* from, const char* to) {
    if (HasParentReference(from) || HasParentReference(to))
        return false;
    const QString src = NativePath(from);
    bool trailing = false;
    const QString target = Cleaned(to, &trailing);
    if (src.isEmpty() || target.isEmpty() || trailing || !QFileInfo::exists(src))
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
    if (::lstat(QFile::encodeName(dst).constData(), &dstStat) == 0 &&
        (::lstat(QFile::encodeName(src).constData(), &srcStat) != 0 || srcStat.st_dev != dstStat.st_dev ||
         srcStat.st_ino != dstStat.st_ino))
        return false;
    return ::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0;
}

namespace {

// The native path of a file that may be removed; empty when there is none.
QString RemovableFile(const char* path) {
    if (CFileSystem::HasParentReference(path))
        return QString();
    const QString p = CFileSystem::NativePath(path);
    return !p.isEmpty() && QFileInfo(p).isFile() ? p : QString();
}

} // namespace

bool CFileSystem::RemoveFile(const char* path) {
    const QString p = RemovableFile(path);
    return !p.isEmpty() && QFile::remove(p);
}

bool CFileSystem::MoveToTrash(const char* path, QString* trashed) {
    const QString p = RemovableFile(path);
    QString inTrash;
    if (p.isEmpty() || !QFile::moveToTrash(p, &inTrash))
        return false;
    if (trashed)
        *trashed = inTrash;
    return true;
}

bool CFileSystem::IsInTrash(const QString& trashed) {
    return !trashed.isEmpty() && QFileInfo(trashed).isFile();
}

bool CFileSystem::RestoreFromTrash(const QString& trashed, const char* path) {
    if (!IsInTrash(trashed) || HasParentReference(path))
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
    if (Exists(path))
        return false;
    // A link in place of the rename never replaces a file that came meanwhile.
    const QByteArray from = QFile::encodeName(trashed);
    const QByteArray to = QFile::encodeName(dst);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
    } else if (errno == EXDEV || errno == EPERM || errno == ENOTSUP) {
        if (::rename(from.constData(), to.constData()) != 0)
            return false;
    } else {
        return false;
    }
    // The trash's record of the file: info/<name>.trashinfo beside files/.
    const QFileInfo inTrash(trashed);
    QDir trash = inTrash.dir();
    if (trash.cdUp())
        QFile::remove(
            trash.filePath(QStringLiteral("info/") + inTrash.fileName() + QStringLiteral(".trashinfo")));
    return true;
}

std::vector<CFolderEntry> CFileSystem::ListFolder(const char* folder, bool* ok) {
    std::vector<CFolderEntry> result;
    const QString p = NativePath(folder);
    DIR* dir = p.isEmpty() ? nullptr : ::opendir(QFile::encodeName(p).constData());
    if (ok)
        *ok = dir != nullptr;
    if (!dir)
        return result;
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
        const std::size_t offset = buffer.size();
        // A name that is no valid UTF-8 reads as the rest of the module sees it.
        if (IsValidUtf8(name, length))
            buffer.append(name, length);
        else
            buffer += QFile::decodeName(QByteArray(name, static_cast<int>(length))).toStdString();
        raws.push_back(CRaw{offset, buffer.size() - offset, isFolder});
    }
    ::closedir(dir);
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

QByteArray CFileSystem::ReadFile(const char* path, bool* ok) {
    QFile f(NativePath(path));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return QByteArray();
    }
    QByteArray bytes = f.readAll();
    if (ok)
        *ok = f.error() == QFileDevice::NoError;
    return bytes;
}

namespace {

// Replacement through a named temporary, for file systems without unnamed
// files (or without /proc to name them by).
bool WriteThroughSaveFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += w;
    }
    return true;
}

// Gives the unnamed file behind fd the name target; false with errno set.
bool LinkUnnamed(int fd, const QByteArray& target) {
    const QByteArray fdPath = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, fdPath.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

bool CFileSystem::WriteFileAtomic(const char* path, const QByteArray& bytes) {
    if (HasParentReference(path))
        return false;
    const QString p = NativePath(path);
    if (p.isEmpty() || p.endsWith(QLatin1Char('/')))
        return false;
    QString base;
    QString folder = ParentOf(p, &base);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    const QByteArray target = QFile::encodeName(p);
    struct stat old;
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        return false;

    // The new contents are written to an unnamed file and synced before they
    // get a name, so a crash at any moment leaves the old file or the new
    // one, and no half-written temporary behind.
    const int out = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (out < 0)
        return WriteThroughSaveFile(p, bytes);
    if ((replacing && ::fchmod(out, old.st_mode & 07777) != 0) || !WriteAll(out, bytes) ||
        ::fdatasync(out) != 0) {
        ::close(out);
        return false;
    }
    // A new file is named directly; an existing one (or one created
    // meanwhile) is replaced by renaming a hidden name over it.
    if (!replacing && LinkUnnamed(out, target)) {
        ::close(out);
        return true;
    }
    QByteArray temp;
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        temp = TemporaryName(folder, base);
        error = LinkUnnamed(out, temp) ? 0 : errno;
    }
    ::close(out);
    if (error == ENOENT || error == EPERM || error == EACCES || error == EXDEV || error == ENOTSUP)
        return WriteThroughSaveFile(p, bytes);
    if (error != 0)
        return false;
    if (::rename(temp.constData(), target.constData()) == 0)
        return true;
    ::unlink(temp.constData());
    return false;
}

std::string CFileSystem::TempFolder() {
    QString t = QDir::tempPath();
    while (t.size() > 1 && t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t.toStdString();
}
