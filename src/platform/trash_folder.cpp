#include "platform/trash_folder.h"

#include "platform/file_system.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A trash: the folder that holds files/ and info/, and the top folder the
// places its records name are relative to (none: they are absolute).
struct CTrash {
    QByteArray folder;
    QByteArray top;
};

// The records of files that came from a file system's top are small.
constexpr qint64 kMaxRecord = 64 * 1024;

QByteArray ParentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray BaseOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray Joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The path with its folder as the file system has it (links and "." left
// out, from the root), the name as given; empty when the folder is not there.
QByteArray RealPath(const QByteArray& path) {
    const QByteArray folder = path.contains('/') ? ParentOf(path) : QByteArray(".");
    char* real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return QByteArray();
    const QByteArray resolved(real);
    std::free(real);
    return Joined(resolved, BaseOf(path));
}

// The user's data folder as the base directory layout names it: an absolute
// $XDG_DATA_HOME, else ~/.local/share (a relative one counts as none).
QByteArray DataFolder() {
    const QByteArray named = qgetenv("XDG_DATA_HOME");
    if (named.startsWith('/'))
        return named;
    const QByteArray home = qgetenv("HOME");
    return home.startsWith('/') ? Joined(home, ".local/share") : QByteArray();
}

// The device of folder, or where it is missing of the nearest folder above
// it that is there; there tells whether folder itself is one.
bool DeviceOf(QByteArray folder, dev_t* device, bool* there) {
    struct stat st;
    *there = ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    while (!*there && ::stat(folder.constData(), &st) != 0) {
        if (folder == "/")
            return false;
        folder = ParentOf(folder);
    }
    *device = st.st_dev;
    return true;
}

// The top folder of the file system real (a real path) lies on: the last
// folder above it on the same device.
QByteArray TopOf(const QByteArray& real, dev_t device) {
    QByteArray top = ParentOf(real);
    while (top != "/") {
        const QByteArray up = ParentOf(top);
        struct stat st;
        if (::stat(up.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// Makes the trash folder and its files/ and info/ where they are missing,
// for this user alone, and tells whether they are folders on the device. A
// trash on a file system others use must be this user's own, and no link
// to elsewhere; the home trash lies in the user's own data folder.
bool Usable(const QByteArray& folder, dev_t device, bool home) {
    for (const QByteArray& sub : {folder, Joined(folder, "files"), Joined(folder, "info")}) {
        if (::mkdir(sub.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st;
        const int found = home ? ::stat(sub.constData(), &st) : ::lstat(sub.constData(), &st);
        if (found != 0 || !S_ISDIR(st.st_mode) || st.st_dev != device || (!home && st.st_uid != ::getuid()))
            return false;
    }
    return true;
}

// The trash a file (its real path) on device goes to; false when there is none.
bool FindTrash(const QByteArray& real, dev_t device, CTrash* trash) {
    const QByteArray data = DataFolder();
    dev_t homeDevice = 0;
    bool dataThere = false;
    if (!data.isEmpty() && DeviceOf(data, &homeDevice, &dataThere) && homeDevice == device) {
        // The home's own file system has the home trash only, and that only
        // in a data folder that is there.
        trash->folder = Joined(data, "Trash");
        return dataThere && Usable(trash->folder, device, true);
    }
    trash->top = TopOf(real, device);
    const QByteArray user = QByteArray::number(::getuid());
    // A trash shared by the file system's users: a folder (no link) whose
    // sticky bit keeps each user's folder in it from the others.
    const QByteArray shared = Joined(trash->top, ".Trash");
    struct stat st;
    if (::lstat(shared.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
        st.st_dev == device) {
        trash->folder = Joined(shared, user);
        if (Usable(trash->folder, device, false))
            return true;
    }
    trash->folder = Joined(trash->top, ".Trash-" + user);
    return Usable(trash->folder, device, false);
}

// The name of the n-th file of that name in a trash, short enough for its
// record's name: "Pump.xml", "Pump.2.xml", ...
QByteArray TrashName(const QByteArray& base, int n) {
    constexpr qsizetype kRoom = NAME_MAX - 32;
    qsizetype dot = base.lastIndexOf('.');
    if (dot <= 0 || base.size() - dot > 16)
        dot = base.size();
    QByteArray stem = base.left(dot);
    const QByteArray extension = base.mid(dot);
    if (stem.size() + extension.size() > kRoom)
        stem.truncate(kRoom - extension.size());
    return n == 1 ? stem + extension : stem + '.' + QByteArray::number(n) + extension;
}

QByteArray RecordName(const QByteArray& trashed) {
    return Joined(ParentOf(ParentOf(trashed)), "info/" + BaseOf(trashed) + ".trashinfo");
}

QByteArray Record(const QByteArray& place) {
    const QByteArray when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    return "[Trash Info]\nPath=" + place.toPercentEncoding("/") + "\nDeletionDate=" + when + "\n";
}

// The place a record names (its Path, decoded); empty when it names none.
QByteArray RecordedPlace(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    QFile file;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxRecord ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QByteArray();
    }
    bool inGroup = false;
    for (const QByteArray& line : file.read(kMaxRecord).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('['))
            inGroup = trimmed == "[Trash Info]";
        else if (inGroup && trimmed.startsWith("Path="))
            return QByteArray::fromPercentEncoding(trimmed.mid(5));
    }
    return QByteArray();
}

// Moves from to to; never replaces a file there, also not one that came
// meanwhile where the file system can tell.
bool MoveNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

namespace halvo_trash {

bool MoveIn(const QByteArray& file, CTrashedFile* trashed) {
    const QByteArray real = RealPath(file);
    struct stat st;
    if (real.isEmpty() || ::lstat(real.constData(), &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return false;
    CTrash trash;
    if (!FindTrash(real, st.st_dev, &trash))
        return false;
    // A top folder's trash names places from the top, the home trash from the root.
    const QByteArray place = trash.top.isEmpty() ? real : real.mid(Joined(trash.top, "").size());
    for (int n = 1; n < 100000; ++n) {
        const QByteArray name = TrashName(BaseOf(real), n);
        // The record is made first and takes the name: a name with a record
        // is never another's.
        const QByteArray record = Joined(trash.folder, "info/" + name + ".trashinfo");
        const int fd = ::open(record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        QFile out;
        const QByteArray text = Record(place);
        const bool written = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                             out.write(text) == text.size() && out.flush();
        out.close();
        const QByteArray into = Joined(trash.folder, "files/" + name);
        if (written && MoveNoReplace(real, into)) {
            struct stat moved;
            if (::lstat(into.constData(), &moved) != 0)
                moved = st;
            *trashed = CTrashedFile();
            trashed->path = CFileSystem::DecodeNative(into);
            trashed->original = CFileSystem::DecodeNative(real);
            trashed->recorded = place;
            trashed->device = moved.st_dev;
            trashed->inode = moved.st_ino;
            trashed->size = moved.st_size;
            trashed->mtimeSec = moved.st_mtim.tv_sec;
            trashed->mtimeNsec = moved.st_mtim.tv_nsec;
            return true;
        }
        const int error = errno;
        ::unlink(record.constData());
        if (!written || error != EEXIST)
            return false;
    }
    return false;
}

bool Holds(const CTrashedFile& trashed) {
    if (trashed.path.isEmpty() || trashed.recorded.isEmpty())
        return false;
    const QByteArray file = CFileSystem::EncodeNative(trashed.path);
    struct stat st;
    if (::lstat(file.constData(), &st) != 0 || st.st_dev != trashed.device || st.st_ino != trashed.inode ||
        st.st_size != trashed.size || st.st_mtim.tv_sec != trashed.mtimeSec ||
        st.st_mtim.tv_nsec != trashed.mtimeNsec)
        return false;
    return RecordedPlace(RecordName(file)) == trashed.recorded;
}

bool MoveOut(const CTrashedFile& trashed, const QByteArray& target) {
    // Back into the folder it came from, under its name in any letters.
    const QByteArray real = RealPath(target);
    const QByteArray original = CFileSystem::EncodeNative(trashed.original);
    if (real.isEmpty() || ParentOf(real) != ParentOf(original) ||
        CFileSystem::DecodeNative(BaseOf(real))
                .compare(CFileSystem::DecodeNative(BaseOf(original)), Qt::CaseInsensitive) != 0 ||
        !Holds(trashed))
        return false;
    const QByteArray file = CFileSystem::EncodeNative(trashed.path);
    if (!MoveNoReplace(file, real))
        return false;
    ::unlink(RecordName(file).constData());
    return true;
}

} // namespace halvo_trash
