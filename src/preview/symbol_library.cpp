#include "preview/symbol_library.h"

#include "locations/install_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

const QString kOrigo = QStringLiteral("_Origo");
constexpr long long kTickNs = 20'000'000;

struct CFileStampNs {
    long long m_ns = 0;
    static CFileStampNs Now() {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return {t.tv_sec * 1'000'000'000LL + t.tv_nsec};
    }
};

// The folder and the folders right in it, where libraries keep variants.
QStringList SearchedFolders(const QString& path) {
    QStringList folders{path};
    const QDir dir(path);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name))
        folders << dir.filePath(sub);
    return folders;
}

} // namespace

QString CSymbolLibrary::FolderStamp(const QString& path, bool* racy) {
    QString stamp;
    const CFileStampNs now = CFileStampNs::Now();
    for (const QString& folder : SearchedFolders(path)) {
        struct stat status {};
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;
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
    bool racy = false;
    const QString stamp = FolderStamp(path, &racy);
    if (stamp == folder.m_stamp && !stamp.isEmpty())
        return folder;
    folder = CFolder();
    // A racy stamp is kept as none: the next call lists the folder again.
    folder.m_stamp = racy ? QString() : stamp;
    QHash<QString, QString> plain;
    for (const QString& searched : SearchedFolders(path)) {
        const QDir dir(searched);
        for (const QString& file :
             dir.entryList({QStringLiteral("*.svg"), QStringLiteral("*.SVG")}, QDir::Files, QDir::Name)) {
            QString name = file.left(file.size() - 4);
            if (name.endsWith(kOrigo, Qt::CaseInsensitive)) {
                name.chop(kOrigo.size());
                // The first of a name counts.
                if (!folder.m_files.contains(name.toUpper()))
                    folder.m_files.insert(name.toUpper(), dir.filePath(file));
            } else if (!plain.contains(name.toUpper())) {
                plain.insert(name.toUpper(), dir.filePath(file));
            }
        }
    }
    // A symbol whose origin is marked wins over its plain drawing.
    for (auto it = plain.cbegin(); it != plain.cend(); ++it)
        if (!folder.m_files.contains(it.key()))
            folder.m_files.insert(it.key(), it.value());
    return folder;
}

std::shared_ptr<const CSymbolSvg> CSymbolLibrary::Find(const QStringList& folders, const QString& number) {
    const QString key = number.trimmed().toUpper();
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
            if (!CSymbolSvg::Read(file.value(), *symbol, error))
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
    QString stamp;
    for (const QString& path : folders)
        stamp += path + QLatin1Char('=') + FolderStamp(path) + QLatin1Char('|');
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
