#include "dialogs/item_rules.h"

#include "locations/path_helpers.h"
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

CNumberedName FindFreeNumberedName(const std::string& path) {
    const CPathParts parts = SplitPath(path.c_str());
    CNumberedName result{path, parts.name};
    for (int n = 2; CFileSystem::Exists(result.path.c_str()); ++n) {
        result.name = "# (" + std::to_string(n) + ") of " + parts.name;
        result.path = parts.drive + parts.folder + result.name + parts.extension;
    }
    return result;
}
