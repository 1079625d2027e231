/*
 * Turns component codes, equipment codes, file keys and folder names into the texts the selection
 * compares and shows. The functions keep no state and take a null C string as an empty one.
 * MakeFilterCode's result is meant for MatchesFilterCode, and GetLibraryKind's for the kind tests
 * and the root text. Every comparison of names goes through SameTextIgnoringCase.
 */
#include "selection/sel_rules.h"

#include "dialogs/item_rules.h"
#include "locations/path_helpers.h"

#include <QString>

#include <algorithm>

namespace {

// The white space the trims remove.
bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string TrimTrailing(std::string text) {
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.pop_back();
    return text;
}

bool IsAscii(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        // The sizes are compared first because std::equal reads as many characters of b as a has.
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
    }
    const QString x = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    const QString y = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    return x.compare(y, Qt::CaseInsensitive) == 0;
}

std::string MakeFilterCode(const char* component) {
    const std::string code = TrimTrailing(component ? component : "");
    if (code.size() < 2)
        return std::string();
    if (code.size() <= 4)
        return TrimTrailing(code.substr(1));
    // "PAB X" gives "AB " and, trimmed again, "AB".
    return TrimTrailing(code.substr(1, 3));
}

bool MatchesFilterCode(const char* equipCode, std::string_view filterCode) {
    if (filterCode.empty())
        return true;
    std::string_view code = equipCode ? equipCode : "";
    // "ABC_01" is compared as "ABC"; "_01" stays whole, since a cut at 0 would leave nothing to
    // compare.
    const std::size_t underscore = code.find('_');
    if (underscore != std::string_view::npos && underscore > 0)
        code = code.substr(0, underscore);
    return SameTextIgnoringCase(code, filterCode);
}

std::string FileTitleOfKey(const char* key) {
    const std::string_view name = key ? key : "";
    // A plain file name (what keys are) is its text before its last dot.
    if (name.size() < 2 || name[1] != ':') {
        // "a.b.dwg" gives "a.b". Without a dot rfind returns npos, which min brings down to the
        // full length. A null key also ends here, as an empty name.
        if (std::none_of(name.begin(), name.end(), IsSeparator))
            return std::string(name.substr(0, std::min(name.rfind('.'), name.size())));
    }
    return GetFileTitleFromPath(key);
}

std::string GetLibraryKind(const char* sysFolder) {
    std::string_view folder = sysFolder ? sysFolder : "";
    // "/srv/VolMods/" names the same folder as "/srv/VolMods".
    if (folder.size() > 1 && IsSeparator(folder.back()))
        folder.remove_suffix(1);
    // base() of the reverse iterator points just past the separator found; with none it is the
    // start, which gives the whole text.
    const auto last = std::find_if(folder.rbegin(), folder.rend(), IsSeparator);
    return std::string(last.base(), folder.end());
}

bool IsDrawingsKind(std::string_view kind) {
    return SameTextIgnoringCase(kind, "Drawings");
}

bool IsVolModsKind(std::string_view kind) {
    return SameTextIgnoringCase(kind, "VolMods");
}

std::string GetSelectionRootText(std::string_view kind) {
    if (IsDrawingsKind(kind))
        return "P&ID Library";
    if (IsVolModsKind(kind))
        return "Volumetric Model Library";
    return std::string();
}

std::string SymbolOfComponent(const char* component) {
    const std::string code = component ? component : "";
    // "PABCDN50" gives the symbol "ABC" here and the type "DN50" in TypeOfComponent.
    return code.size() < 2 ? std::string() : TrimWhiteSpace(code.substr(1, 3));
}

std::string TypeOfComponent(const char* component) {
    const std::string code = component ? component : "";
    // The length test also keeps substr from throwing on codes shorter than four characters.
    return code.size() < 5 ? std::string() : TrimWhiteSpace(code.substr(4));
}
