/*
 * Fills a browse request, runs it through ZaBrowseFile and hands back a path only for a confirmed,
 * non-empty choice; a cancelled file browse keeps the caller's text, a cancelled folder browse
 * leaves an empty buffer.
 */
#include "document/library_browse.h"

#include "locations/path_helpers.h"
#include "platform/buffer_copy.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"

#include <QApplication>

bool BrowseForMasterFile(std::string& text) {
    const CPathParts parts = SplitPath(text.c_str());
    CFileBrowseRequest request;
    request.parent = QApplication::activeWindow();
    request.title = QStringLiteral("Browse");
    const std::string folder = parts.drive + parts.folder;
    if (!folder.empty())
        request.initialFolder = CFileSystem::NativePath(folder);
    request.initialName = QString::fromStdString(parts.name);
    // The extension may come with its dot, while the suffix and the filter need it bare: ".tbl"
    // gives "tbl". If nothing is left, neither is set.
    const size_t firstNonDot = parts.extension.find_first_not_of('.');
    const std::string extension =
        firstNonDot == std::string::npos ? std::string() : parts.extension.substr(firstNonDot);
    if (!extension.empty()) {
        const QString ext = QString::fromStdString(extension);
        request.defaultSuffix = ext;
        // "All Files" takes every name, with or without an extension.
        request.filters =
            QStringList{QStringLiteral("PID Master Files (*.%1)").arg(ext), QStringLiteral("All Files (*)")};
    }
    if (!ZaBrowseFile(request) || request.result.isEmpty())
        return false;
    text = request.result.toStdString();
    return true;
}

bool BrowseForFolder(char* buffer) {
    if (!buffer)
        return false;
    buffer[0] = '\0';
    CFileBrowseRequest request;
    request.folder = true;
    if (!ZaBrowseFile(request) || request.result.isEmpty())
        return false;
    std::string path = request.result.toStdString();
    // A root folder keeps its only separator.
    if (path.size() > 1 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    // Measured after the separator is gone: 260 characters ending in "/" shrink to 259, which with
    // the terminator just fill the buffer.
    if (path.size() > 259)
        return false;
    return CopyToBuffer(path, buffer, 260);
}
