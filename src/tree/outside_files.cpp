/*
 * Sorts the URLs of a drag into paths a library can take and names it must refuse, and words the
 * note for a refusal. Both the sorting and the note take the extension from LibraryExtension, so
 * they agree on what the kind means.
 */
#include "tree/outside_files.h"

#include "platform/file_system.h"
#include "tree/clipboard_block.h"
#include "tree/library_kind.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

bool IsOutsideDrop(const QMimeData* data) {
    return data && data->hasUrls() && !data->hasFormat(HalvoClipboardFormat());
}

COutsideFiles ReadOutsideFiles(const QMimeData* data, int libraryKind) {
    COutsideFiles result;
    if (!IsOutsideDrop(data))
        return result;
    const QString extension = QString::fromLatin1(LibraryExtension(libraryKind));
    for (const QUrl& url : data->urls()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        const QFileInfo info(path);
        // A URL that is no local file has an empty path, so the URL itself stands in for the file
        // name in the refusal.
        const QString name = path.isEmpty() ? url.toDisplayString() : info.fileName();
        // A backslash would be read as a separator by the module's paths.
        const bool plain = !path.isEmpty() && !path.contains(QLatin1Char('\\')) && info.isFile() &&
                           CFileSystem::IsSafeKey(name.toUtf8().constData());
        if (plain && info.suffix().compare(extension, Qt::CaseInsensitive) == 0)
            result.files << path;
        else
            result.refused << name;
    }
    return result;
}

QString RefusedDropText(const COutsideFiles& files, int libraryKind) {
    const QString kind =
        libraryKind == 0 ? QStringLiteral("P&ID drawings") : QStringLiteral("volumetric models");
    const QString first = files.refused.isEmpty() ? QString() : files.refused.front();
    // With three refused names the note quotes the first and adds " and 2 more". All four texts go
    // in with one arg call, so a "%4" inside a file name is not filled in.
    return QStringLiteral("Only %1 (.%2 files) can be dropped into this library; \"%3\"%4 cannot.")
        .arg(kind, QString::fromLatin1(LibraryExtension(libraryKind)), first,
             files.refused.size() > 1 ? QStringLiteral(" and %1 more").arg(files.refused.size() - 1)
                                      : QString());
}
