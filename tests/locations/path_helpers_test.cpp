/*
 * Checks the path helpers by calling them directly with fixed inputs, mostly from tables whose
 * rows pair arguments with the expected result. The helpers split a path into title, extension,
 * name and folder, join a folder and a file, turn two parallel lists into condition text, and
 * compare folders. The tests share no state and touch no files, so the paths need not exist.
 */
#include "locations/path_helpers.h"

#include <halvo/strlist.h>

#include <gtest/gtest.h>

namespace {

struct CSplitCase {
    const char* path;
    const char* title;
    const char* extension;
    const char* name;
    const char* folder;
};

// The last dot starts the extension, so "a.b.pid" gives "a.b" and "pid". The folder loses one
// trailing backslash but keeps a forward slash: "C:\\" becomes "C:", while "C:/Lib/a.pid" gives
// "C:/Lib/".
const CSplitCase kSplits[] = {
    {"a.pid", "a", "pid", "a.pid", ""},
    {"C:\\Lib\\sub\\a.b.pid", "a.b", "pid", "a.b.pid", "C:\\Lib\\sub"},
    {"C:\\", "", "", "", "C:"},
    {"C:", "", "", "", "C:"},
    {"C:a.xml", "a", "xml", "a.xml", "C:"},
    {"C:/Lib/a.pid", "a", "pid", "a.pid", "C:/Lib/"},
    {".cfg", "", "cfg", ".cfg", ""},
    {"D:\\lib.old\\readme", "readme", "", "readme", "D:\\lib.old"},
    {"\\\\server\\share\\x.tbl", "x", "tbl", "x.tbl", "\\\\server\\share"},
    {"lib\\\\", "", "", "", "lib\\"},        // only one trailing backslash goes
    {"lib/sub\\f", "f", "", "f", "lib/sub"}, // mixed separators split at the last
    {"name.", "name", "", "name.", ""},
    {"a..b", "a.", "b", "a..b", ""},
    {"", "", "", "", ""},
    {nullptr, "", "", "", ""},
};

} // namespace

TEST(PathHelpersTest, SplitsLikeTheRunTimesSplitpath) {
    for (const auto& c : kSplits) {
        const char* label = c.path ? c.path : "(null)";
        EXPECT_EQ(GetFileTitleFromPath(c.path), c.title) << label;
        EXPECT_EQ(GetExtensionFromPath(c.path), c.extension) << label;
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << label;
        EXPECT_EQ(GetFolderFromPath(c.path), c.folder) << label;
    }
}

TEST(PathHelpersTest, LongComponentsAreKeptWhole) {
    // 300 characters exceed the 256 that the C run time's splitpath buffers hold for a folder or
    // title, so a split through such buffers would fail here.
    const std::string title(300, 't');
    const std::string path = "C:\\" + std::string(300, 'd') + "\\" + title + ".xml";
    EXPECT_EQ(GetFileTitleFromPath(path), title);
    EXPECT_EQ(GetFileNameFromPath(path), title + ".xml");
    EXPECT_EQ(GetFolderFromPath(path), "C:\\" + std::string(300, 'd'));
}

// An empty or null folder gives the file alone, but an empty or null file gives an empty result.
// Trimming takes whitespace only, so a folder ending in a backslash yields two.
TEST(PathHelpersTest, JoinTrimsBothPartsAndNeedsBoth) {
    struct {
        const char* folder;
        const char* file;
        const char* joined;
    } const cases[] = {
        {"C:\\Lib", "a.pid", "C:\\Lib\\a.pid"},
        {"  C:\\Lib\t", "\n a.pid  ", "C:\\Lib\\a.pid"},
        {"   ", "a.pid", "a.pid"},
        {"C:\\Lib", "   ", ""},
        {"C:\\Lib\\", "a.pid", "C:\\Lib\\\\a.pid"},
        {nullptr, "a.pid", "a.pid"},
        {"C:\\Lib", nullptr, ""},
        {"\v\f\r", "\r\f\vb", "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinFolderAndFile(c.folder, c.file), c.joined)
            << (c.folder ? c.folder : "(null)") << " + " << (c.file ? c.file : "(null)");
}

TEST(PathHelpersTest, ConditionTextPairsNamesWithValues) {
    struct {
        std::vector<const char*> names;
        std::vector<const char*> values;
        const char* text;
    } const cases[] = {
        {{}, {}, ""},
        {{"CpEquipmentClass"}, {"A"}, "CpEquipmentClass = A"},
        {{"CpEquipmentClass", "CpEquipmentType"}, {"A", "B"}, "CpEquipmentClass = A CpEquipmentType = B"},
        {{"Design Pressure [PSIG]", "X"}, {"", "two words"}, "Design Pressure [PSIG] =  X = two words"},
        {{"A", "B"}, {"1"}, "A = 1 B = "}, // a missing value counts as empty
    };
    for (const auto& c : cases) {
        // Fresh lists for each row, as entries left from the row before would show up in the text.
        CStrList names, values;
        // The second arguments, 7 here and 9 below, must not show in the text.
        for (const char* n : c.names)
            names.Append(n, 7);
        for (const char* v : c.values)
            values.Append(v, 9);
        EXPECT_EQ(FormatConditionText(names, values), c.text);
    }
}

// Just one trailing separator is forgiven, so "//" at the end still differs, and "/" is not
// reduced to the empty folder.
TEST(PathHelpersTest, FoldersCompareIgnoringCaseSeparatorAndOneTrailingSeparator) {
    struct {
        const char* a;
        const char* b;
        bool same;
    } const cases[] = {
        {"/lib/Drawings", "/lib/Drawings", true},
        {"/lib/Drawings", "/LIB/drawings", true},
        {"/lib/Drawings", "\\lib\\Drawings", true},
        {"/lib/Drawings/", "/lib/Drawings", true},
        {"C:\\Lib\\", "c:/lib", true},
        {"/lib/Drawings//", "/lib/Drawings", false},
        {"/lib/Drawings", "/lib/Drawing", false},
        {"/lib/user", "/lib/system", false},
        {"/", "", false},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameFolder(c.a, c.b), c.same) << c.a << " vs " << c.b;
}
