/*
 * Takes path texts apart and puts them together without touching the disk. SplitPath does the
 * cutting, and the file title, extension, file name and folder getters only pick or join its
 * parts, so a change there reaches them all. IsSameFolder and FormatConditionText stand apart from
 * it.
 */
#include "locations/path_helpers.h"

#include <halvo/strlist.h>

#include "component/ascii_text.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string Trimmed(const char* text) {
    return std::string(halvo_text::Trim(text ? text : ""));
}

} // namespace

// "C:\Lib\a.b.tbl" gives "C:", "\Lib\", "a.b" and ".tbl". A null path gives four empty parts.
CPathParts SplitPath(const char* path) {
    CPathParts parts;
    if (!path)
        return parts;
    std::string rest(path);
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    size_t lastSeparator = std::string::npos;
    for (size_t i = 0; i < rest.size(); ++i)
        if (IsSeparator(rest[i]))
            lastSeparator = i;
    if (lastSeparator != std::string::npos) {
        parts.folder = rest.substr(0, lastSeparator + 1);
        rest.erase(0, lastSeparator + 1);
    }
    // Searched only after the folder is taken off, so a dot in a folder such as "v1.2\" never
    // starts an extension; the last dot wins.
    const size_t dot = rest.rfind('.');
    if (dot == std::string::npos) {
        parts.name = rest;
    } else {
        parts.name = rest.substr(0, dot);
        parts.extension = rest.substr(dot);
    }
    return parts;
}

std::string GetFileTitleFromPath(const char* path) {
    return SplitPath(path).name;
}

std::string GetExtensionFromPath(const char* path) {
    const std::string extension = SplitPath(path).extension;
    // Drops the dot: ".tbl" becomes "tbl", and the lone "." of "name." becomes empty.
    const size_t first = extension.find_first_not_of('.');
    return first == std::string::npos ? std::string() : extension.substr(first);
}

std::string GetFileNameFromPath(const char* path) {
    const CPathParts parts = SplitPath(path);
    return parts.name + parts.extension;
}

std::string GetFolderFromPath(const char* path) {
    const CPathParts parts = SplitPath(path);
    std::string folder = parts.drive + parts.folder;
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

std::string JoinFolderAndFile(const char* folder, const char* file) {
    const std::string trimmedFolder = Trimmed(folder);
    const std::string trimmedFile = Trimmed(file);
    if (trimmedFolder.empty() || trimmedFile.empty())
        return trimmedFile;
    return trimmedFolder + "\\" + trimmedFile;
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    auto comparable = [](std::string folder) {
        for (char& c : folder)
            c = IsSeparator(c) ? '/' : halvo_text::FoldCase(c);
        // A lone "/" is kept, so that the root does not compare equal to an empty text.
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    };
    return comparable(a) == comparable(b);
}

std::string FormatConditionText(const CStrList& names, const CStrList& values) {
    std::string text;
    const int count = names.GetLength();
    // The names set the count, and a null name or value counts as empty. "A", "B" with "1", "2"
    // give "A = 1 B = 2".
    for (int i = 0; i < count; ++i) {
        const char* name = names.GetTextAt(i);
        const char* value = values.GetTextAt(i);
        text += name ? name : "";
        text += " = ";
        text += value ? value : "";
        if (i + 1 < count)
            text += ' ';
    }
    return text;
}
