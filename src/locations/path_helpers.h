// Splitting paths into folder, file name and extension, joining a folder and
// a file, and forming the condition text of parameter names and values.
// Paths are split at '\' and '/' alike; separators are never normalised.
#pragma once

#include <string>

class CStrList;

// The parts of a path as the C run time's _splitpath gives them: the drive
// ("C:" or empty), the folder part with its trailing separator, the file
// name and the extension with its dot. Long parts are kept whole rather than
// cut, so that a split never names another file.
struct CPathParts {
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};

CPathParts SplitPath(const char* path);

std::string GetFileTitleFromPath(const char* path);
std::string GetExtensionFromPath(const char* path);
std::string GetFileNameFromPath(const char* path);
std::string GetFolderFromPath(const char* path);
// Both parts trimmed; an empty part gives the trimmed file alone.
std::string JoinFolderAndFile(const char* folder, const char* file);
// Whether two folder texts name the same folder: letter case ignored, '\\'
// and '/' the same separator, one trailing separator ignored.
bool IsSameFolder(const std::string& a, const std::string& b);
// "Name = Value" pairs separated by single spaces.
std::string FormatConditionText(const CStrList& names, const CStrList& values);

inline std::string GetFileTitleFromPath(const std::string& path) {
    return GetFileTitleFromPath(path.c_str());
}
inline std::string GetExtensionFromPath(const std::string& path) {
    return GetExtensionFromPath(path.c_str());
}
inline std::string GetFileNameFromPath(const std::string& path) {
    return GetFileNameFromPath(path.c_str());
}
inline std::string GetFolderFromPath(const std::string& path) {
    return GetFolderFromPath(path.c_str());
}
inline std::string JoinFolderAndFile(const std::string& folder, const std::string& file) {
    return JoinFolderAndFile(folder.c_str(), file.c_str());
}
