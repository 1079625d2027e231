#include "platform/trash_can.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each file's own look-up: a few status calls, where asking for the mounted
// file systems would read them all, for every file of a large undo.
QByteArray Bytes(const QString& path) {
    return QFile::encodeName(path);
}

bool DeviceOf(const QString& path, dev_t* device) {
    struct stat st;
    if (::stat(Bytes(path).constData(), &st) != 0)
        return false;
    *device = st.st_dev;
    return true;
}

// The device of the path, or of the nearest folder above it that is there.
bool DeviceOfNearest(QString path, dev_t* device) {
    while (!path.isEmpty()) {
        if (DeviceOf(path, device))
            return true;
        const QString up = QFileInfo(path).path();
        if (up == path)
            break;
        path = up;
    }
    return false;
}

QString HomeTrash() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data) + QStringLiteral("/Trash");
}

// The top folder of the file system that holds the folder.
QString TopOf(const QString& folder, dev_t device) {
    QString top = folder;
    for (;;) {
        const QString up = QFileInfo(top).path();
        dev_t upDevice = 0;
        if (up == top || !DeviceOf(up, &upDevice) || upDevice != device)
            return top;
        top = up;
    }
}

bool MakeFolder(const QString& path) {
    if (::mkdir(Bytes(path).constData(), 0700) == 0 || errno == EEXIST) {
        struct stat st;
        return ::lstat(Bytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

bool MakeTrash(const QString& trash) {
    // The home trash's folders above it may be missing in a fresh home.
    const QString above = QFileInfo(trash).path();
    if (!QFileInfo(above).isDir() && !QDir().mkpath(above))
        return false;
    return MakeFolder(trash) && MakeFolder(trash + QStringLiteral("/files")) &&
           MakeFolder(trash + QStringLiteral("/info"));
}

// The trash for a file on another file system than the home folder: the
// shared .Trash/<uid> when the administrator made a sound one, else .Trash-<uid>.
QString TopTrash(const QString& top) {
    const QString uid = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat st;
    if (::lstat(Bytes(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString own = shared + QLatin1Char('/') + uid;
        if (MakeFolder(own))
            return own;
    }
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    return MakeFolder(own) ? own : QString();
}

// The local time, to the second, as the record gives it.
QByteArray DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArray(text);
}

} // namespace

bool MoveFileToTrash(const QString& file, QString* inTrash) {
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    dev_t device = 0, homeDevice = 0;
    if (!DeviceOf(path, &device))
        return false;
    const QString home = HomeTrash();
    QString trash, recorded;
    if (DeviceOfNearest(home, &homeDevice) && homeDevice == device) {
        trash = home;
        recorded = path;
    } else {
        const QString top = TopOf(info.absolutePath(), device);
        trash = TopTrash(top);
        // Within a top trash the place is told from the top of its file system.
        recorded = top == QLatin1String("/") ? path : path.mid(top.size() + 1);
    }
    if (trash.isEmpty())
        return false;

    // A name of its own in the trash: the record claims it, then the file comes.
    const QString name = info.fileName();
    const QByteArray text = QByteArrayLiteral("[Trash Info]\nPath=") +
                            QUrl::toPercentEncoding(recorded, QByteArrayLiteral("/")) +
                            QByteArrayLiteral("\nDeletionDate=") + DeletionDate() + QByteArrayLiteral("\n");
    for (int n = 1; n < 10000; ++n) {
        const QString taken = n == 1 ? name : QStringLiteral("%1.%2").arg(name).arg(n);
        const QString record = trash + QStringLiteral("/info/") + taken + QStringLiteral(".trashinfo");
        const auto claim = [&] {
            return ::open(Bytes(record).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        };
        int fd = claim();
        // The trash is made when it is first needed (or was emptied away).
        if (fd < 0 && errno == ENOENT && MakeTrash(trash))
            fd = claim();
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
        ::close(fd);
        const QString target = trash + QStringLiteral("/files/") + taken;
        struct stat st;
        // A file there without a record is never replaced: the next name.
        const bool free = ::lstat(Bytes(target).constData(), &st) != 0;
        if (written && free && ::rename(Bytes(path).constData(), Bytes(target).constData()) == 0) {
            if (inTrash)
                *inTrash = target;
            return true;
        }
        ::unlink(Bytes(record).constData());
        if (!written || free)
            return false;
    }
    return false;
}
