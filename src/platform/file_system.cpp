#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Slashed(const char* text)
{
    QString s = QString::fromUtf8(text ? text : "");
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

// Finds the one entry of folder whose name matches ignoring case.
QString MatchInFolder(const QString& folder, const QString& name)
{
    QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return QString();
}

bool Lexists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString CFileSystem::NativePath(const char* text)
{
    QString path = Slashed(text);
    if (path.isEmpty() || Lexists(path))
        return path;

    // Resolve each missing component ignoring case; stop at the first one
    // that has no match (the rest stays as given, for creation).
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'));
    QString built = absolute ? QStringLiteral("/") : QString();
    bool resolving = true;
    bool first = true;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        QString next = part;
        if (resolving && part != QLatin1String(".") && part != QLatin1String("..")) {
            QString candidate = built.isEmpty() ? part : (built.endsWith('/') ? built + part : built + '/' + part);
            if (!Lexists(candidate)) {
                const QString match = MatchInFolder(built.isEmpty() ? QStringLiteral(".") : built, part);
                if (!match.isEmpty())
                    next = match;
                else
                    resolving = false;
            }
        }
        if (first && !absolute)
            built = next;
        else
            built = built.endsWith('/') ? built + next : built + '/' + next;
        first = false;
    }
    if (path.endsWith(QLatin1Char('/')) && !built.endsWith(QLatin1Char('/')))
        built += QLatin1Char('/');
    return built;
}

bool CFileSystem::IsSafeKey(const char* key)
{
    if (!key || !*key)
        return false;
    const std::string k(key);
    if (k == "." || k == "..")
        return false;
    return k.find('/') == std::string::npos && k.find('\\') == std::string::npos;
}

bool CFileSystem::HasParentReference(const char* text)
{
    const QStringList parts = Slashed(text).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

bool CFileSystem::Exists(const char* path)
{
    const QString p = NativePath(path);
    return !p.isEmpty() && QFileInfo::exists(p);
}

bool CFileSystem::IsFile(const char* path)
{
    const QString p = NativePath(path);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

bool CFileSystem::IsFolder(const char* path)
{
    const QString p = NativePath(path);
    return !p.isEmpty() && QFileInfo(p).isDir();
}

bool CFileSystem::IsReadWritable(const char* path)
{
    const QString p = NativePath(path);
    return !p.isEmpty() && ::access(QFile::encodeName(p).constData(), R_OK | W_OK) == 0;
}

bool CFileSystem::CopyFile(const char* from, const char* to, bool failIfExists)
{
    if (HasParentReference(from) || HasParentReference(to))
        return false;
    const QString src = NativePath(from);
    const QString dst = NativePath(to);
    if (src.isEmpty() || dst.isEmpty() || !QFileInfo(src).isFile())
        return false;
    if (QFileInfo::exists(dst)) {
        if (failIfExists)
            return false;
        if (QFileInfo(src).canonicalFilePath() == QFileInfo(dst).canonicalFilePath())
            return true;
    }
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buf, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    // A target that appeared meanwhile is still never replaced.
    if (failIfExists && QFileInfo::exists(dst)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool CFileSystem::RenameFile(const char* from, const char* to)
{
    if (HasParentReference(from) || HasParentReference(to))
        return false;
    const QString src = NativePath(from);
    const QString dst = NativePath(to);
    if (src.isEmpty() || dst.isEmpty() || !QFileInfo::exists(src))
        return false;
    const bool sameFile = QFileInfo::exists(dst) &&
                          QFileInfo(src).canonicalFilePath() == QFileInfo(dst).canonicalFilePath();
    if (QFileInfo::exists(dst) && !sameFile)
        return false;
    return ::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0;
}

bool CFileSystem::RemoveFile(const char* path)
{
    if (HasParentReference(path))
        return false;
    const QString p = NativePath(path);
    if (p.isEmpty() || !QFileInfo(p).isFile())
        return false;
    return QFile::remove(p);
}

std::vector<CFolderEntry> CFileSystem::ListFolder(const char* folder, bool* ok)
{
    std::vector<CFolderEntry> result;
    const QString p = NativePath(folder);
    QDir dir(p);
    if (p.isEmpty() || !dir.exists() || !dir.isReadable()) {
        if (ok)
            *ok = false;
        return result;
    }
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    result.reserve(static_cast<size_t>(infos.size()));
    for (const QFileInfo& info : infos)
        result.push_back(CFolderEntry{info.fileName().toStdString(), info.isDir()});
    if (ok)
        *ok = true;
    return result;
}

QByteArray CFileSystem::ReadFile(const char* path, bool* ok)
{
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

bool CFileSystem::WriteFileAtomic(const char* path, const QByteArray& bytes)
{
    if (HasParentReference(path))
        return false;
    const QString p = NativePath(path);
    if (p.isEmpty())
        return false;
    QSaveFile out(p);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

std::string CFileSystem::TempFolder()
{
    QString t = QDir::tempPath();
    while (t.size() > 1 && t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t.toStdString();
}
