#include "preview/symbol_library.h"

#include "locations/install_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <tuple>
#include <vector>

namespace {

constexpr long long kTickNs = 20'000'000;

struct CFileStampNs {
    long long m_ns = 0;
    static CFileStampNs Now() {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return {t.tv_sec * 1'000'000'000LL + t.tv_nsec};
    }
};

struct CListing {
    QStringList m_folders;
    std::vector<QByteArray> m_svgs; // file names as the file system has them
};

// Names compare ignoring the case of ASCII letters, as registration
// numbers are written.
QByteArray Key(QByteArray name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// What a folder holds: its folders and its SVG files, by name. Read with
// the directory calls themselves: a folder of thousands of symbols is
// listed without a look at each file.
CListing List(const QString& folder) {
    CListing listing;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return listing;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        const std::size_t length = std::strlen(name);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat status {};
            const QByteArray path = QFile::encodeName(folder) + '/' + name;
            if (::stat(path.constData(), &status) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            listing.m_folders << QFile::decodeName(name);
        else if (type == DT_REG && length > 4 && strcasecmp(name + length - 4, ".svg") == 0)
            listing.m_svgs.emplace_back(name, static_cast<qsizetype>(length));
    }
    ::closedir(dir);
    listing.m_folders.sort();
    return listing;
}

// The folder and the folders right in it, where libraries keep variants.
QStringList SearchedFolders(const QString& path) {
    QStringList folders{path};
    for (const QString& sub : List(path).m_folders)
        folders << path + QLatin1Char('/') + sub;
    return folders;
}

} // namespace

QString CSymbolLibrary::FolderStamp(const QStringList& folders, bool* racy) {
    QString stamp;
    const CFileStampNs now = CFileStampNs::Now();
    for (const QString& folder : folders) {
        struct stat status {};
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            stamp += QStringLiteral("-;");
            continue;
        }
        const long long mtime = status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
        const long long ctime = status.st_ctim.tv_sec * 1'000'000'000LL + status.st_ctim.tv_nsec;
        stamp += QStringLiteral("%1.%2.%3;").arg(status.st_ino).arg(mtime).arg(ctime);
        // Changed within a tick of the clock: a second change may leave the
        // same stamp, so the folder is listed again next time.
        if (racy && now.m_ns - std::max(mtime, ctime) < kTickNs)
            *racy = true;
    }
    return stamp;
}

CSymbolLibrary::CFolder& CSymbolLibrary::Folder(const QString& path) {
    CFolder& folder = m_folders[path];
    // The folders listed before are looked at, not listed: a new subfolder
    // changes the folder's own stamp.
    if (!folder.m_stamp.isEmpty() && FolderStamp(folder.m_searched) == folder.m_stamp)
        return folder;
    folder = CFolder();
    folder.m_searched = SearchedFolders(path);
    bool racy = false;
    const QString stamp = FolderStamp(folder.m_searched, &racy);
    // A racy stamp is kept as none: the next call lists the folder again.
    folder.m_stamp = racy ? QString() : stamp;
    // A symbol whose origin is marked wins over its plain drawing; of names
    // that differ in case only, the first in byte order counts.
    static const QByteArray origo = QByteArrayLiteral("_ORIGO");
    for (int f = 0; f < folder.m_searched.size(); ++f) {
        const std::vector<QByteArray> files = List(folder.m_searched[f]).m_svgs;
        folder.m_files.reserve(folder.m_files.size() + static_cast<qsizetype>(files.size()));
        for (const QByteArray& name : files) {
            CFile file{f, name, false};
            QByteArray key = Key(name.left(name.size() - 4));
            if (key.endsWith(origo)) {
                key.chop(origo.size());
                file.m_origo = true;
            }
            auto it = folder.m_files.find(key);
            if (it == folder.m_files.end())
                folder.m_files.insert(key, file);
            else if (file.m_origo > it->m_origo ||
                     (file.m_origo == it->m_origo &&
                      std::tie(file.m_folder, file.m_name) < std::tie(it->m_folder, it->m_name)))
                *it = file;
        }
    }
    return folder;
}

std::shared_ptr<const CSymbolSvg> CSymbolLibrary::Find(const QStringList& folders, const QString& number) {
    const QByteArray key = Key(number.trimmed().toUtf8());
    if (key.isEmpty())
        return nullptr;
    QMutexLocker lock(&m_mutex);
    for (const QString& path : folders) {
        if (path.isEmpty())
            continue;
        CFolder& folder = Folder(path);
        const auto file = folder.m_files.constFind(key);
        if (file == folder.m_files.cend())
            continue;
        auto read = folder.m_read.constFind(key);
        if (read == folder.m_read.cend()) {
            auto symbol = std::make_shared<CSymbolSvg>();
            QString error;
            const QString at =
                folder.m_searched[file->m_folder] + QLatin1Char('/') + QFile::decodeName(file->m_name);
            if (!CSymbolSvg::Read(at, *symbol, error))
                symbol.reset();
            read = folder.m_read.insert(key, symbol);
        }
        // An unreadable file stands for no symbol; later folders may have it.
        if (read.value())
            return read.value();
    }
    return nullptr;
}

QString CSymbolLibrary::Stamp(const QStringList& folders) {
    QMutexLocker lock(&m_mutex);
    QString stamp;
    for (const QString& path : folders)
        stamp += path + QLatin1Char('=') + FolderStamp(Folder(path).m_searched) + QLatin1Char('|');
    return stamp;
}

void CSymbolLibrary::Clear() {
    QMutexLocker lock(&m_mutex);
    m_folders.clear();
}

CSymbolLibrary& CSymbolLibrary::Shared() {
    static CSymbolLibrary library;
    return library;
}

QStringList CSymbolLibrary::SettingFolders() {
    std::vector<char> buffer(8192);
    if (!GetInstallDirWithFallback("PIDSymbolsDir", buffer.data(), static_cast<int>(buffer.size())))
        return {};
    QStringList folders;
    for (const QString& part : QString::fromUtf8(buffer.data()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString folder = QDir::fromNativeSeparators(part.trimmed());
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}
