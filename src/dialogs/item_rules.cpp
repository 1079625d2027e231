/*
 * Holds the text rules for names, and finds a free file name by counting up until no file has it.
 */
#include "dialogs/item_rules.h"

#include "component/ascii_text.h"

#include "locations/path_helpers.h"
#include "platform/file_system.h"

const char* const kForbiddenFileNameCharacters = "\\ / : * ? \" < > |";

std::string TrimWhiteSpace(const std::string& text) {
    return std::string(halvo_text::Trim(text));
}

// This list must match kForbiddenFileNameCharacters, which has spaces only for display.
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
        // Built from the original title each time, so prefixes don't pile up: "Valve", "# (2) of
        // Valve", "# (3) of Valve".
        result.name = "# (" + std::to_string(n) + ") of " + parts.name;
        result.path = parts.drive + parts.folder + result.name + parts.extension;
    }
    return result;
}
