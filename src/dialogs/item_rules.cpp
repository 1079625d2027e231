#include "dialogs/item_rules.h"

#include "platform/file_system.h"

const char* const kForbiddenFileNameCharacters = "\\ / : * ? \" < > |";

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string TrimWhiteSpace(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool HasForbiddenFileNameCharacter(const std::string& name) {
    return name.find_first_of("\\/:*?\"<>|") != std::string::npos;
}

bool StartsWithDoubleQuote(const std::string& text) {
    return !text.empty() && text[0] == '"';
}

CItemPathParts SplitItemPath(const std::string& path) {
    CItemPathParts parts;
    const size_t start = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
    const size_t slash = path.find_last_of("\\/");
    const size_t fileStart = (slash == std::string::npos || slash < start) ? start : slash + 1;
    parts.folder = path.substr(0, fileStart);
    const std::string file = path.substr(fileStart);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        parts.title = file;
    } else {
        parts.title = file.substr(0, dot);
        parts.extension = file.substr(dot);
    }
    return parts;
}

CNumberedName FindFreeNumberedName(const std::string& path) {
    const CItemPathParts parts = SplitItemPath(path);
    CNumberedName result{path, parts.title};
    for (int n = 2; CFileSystem::Exists(result.path.c_str()); ++n) {
        result.name = "# (" + std::to_string(n) + ") of " + parts.title;
        result.path = parts.folder + result.name + parts.extension;
    }
    return result;
}
