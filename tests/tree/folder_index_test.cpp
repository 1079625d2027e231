/*
 * Checks an index of the names in one folder: Reset points it at the folder, Refresh reads the
 * listing, and the questions follow. Contains, ContainsExact and GetCount answer from the listing
 * in memory, while Exists follows the disk, so they can differ once the listing is dropped with
 * Forget.
 */
#include "common/test_env.h"
#include "tree/folder_index.h"

#include <QFile>

using FolderIndex = CTestEnv;

TEST_F(FolderIndex, AnswersIgnoringCaseAndFollowsChangesOnDisk) {
    WriteText("lib/Pump.xml", "");
    MakeFolder("lib/Sub");
    CFolderIndex index;
    index.Reset(WinPath("lib"));
    ASSERT_TRUE(index.Refresh());
    // A subfolder counts as a name like any file. Empty and null names, ".." and paths must be
    // refused, although the disk itself could resolve "..".
    struct {
        const char* name;
        bool found;
    } const cases[] = {{"Pump.xml", true}, {"PUMP.XML", true}, {"sub", true},    {"Valve.xml", false},
                       {"", false},        {"..", false},      {"Sub/x", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(index.Exists(c.name), c.found) << (c.name ? c.name : "(null)");
    EXPECT_TRUE(index.Contains("pump.xml"));

    // Another program adds and removes files: the next question sees it.
    WriteText("lib/Valve.xml", "");
    QFile::remove(QString::fromStdString(Path("lib/Pump.xml")));
    EXPECT_TRUE(index.Exists("VALVE.xml"));
    EXPECT_FALSE(index.Exists("pump.xml"));
    EXPECT_FALSE(index.Exists("Pump.xml"));
}

TEST_F(FolderIndex, AFolderThatCannotBeListed) {
    CFolderIndex index;
    index.Reset(WinPath("missing"));
    EXPECT_FALSE(index.Refresh());
    EXPECT_FALSE(index.IsListed());
    EXPECT_EQ(index.GetCount(), 0u);
    EXPECT_FALSE(index.Contains("a"));
    EXPECT_FALSE(index.Exists("a"));
}

TEST_F(FolderIndex, SpellingsFromTheListingAndLettingItGo) {
    // Two of the names differ only in letter case, so the test needs a file system that tells them
    // apart.
    for (const char* name : {"lib/Valve.xml", "lib/VALVE.xml", "lib/pump.XML"})
        WriteText(name, "");
    CFolderIndex index;
    index.Reset(WinPath("lib"));
    ASSERT_TRUE(index.Refresh());
    ASSERT_EQ(index.GetCount(), 3u);
    EXPECT_STREQ(index.GetName(0), "pump.XML");
    std::string spelling;
    // The name's own letters first, else the first spelling in listing order.
    ASSERT_TRUE(index.SpellingOf("Valve.xml", true, spelling));
    EXPECT_EQ(spelling, "Valve.xml");
    ASSERT_TRUE(index.SpellingOf("valve.XML", true, spelling));
    // Neither spelling matches letter for letter, so listing order decides: capital A sorts before
    // small a, which puts VALVE.xml ahead of Valve.xml.
    EXPECT_EQ(spelling, "VALVE.xml");
    EXPECT_FALSE(index.SpellingOf("Gate.xml", true, spelling));
    EXPECT_TRUE(index.ContainsExact("pump.XML"));
    EXPECT_FALSE(index.ContainsExact("Pump.xml"));
    EXPECT_TRUE(index.Contains("PUMP.xml"));

    // Without the listing the answers come from the disk.
    index.Forget();
    EXPECT_EQ(index.GetCount(), 0u);
    EXPECT_FALSE(index.Contains("PUMP.xml"));
    EXPECT_TRUE(index.Exists("PUMP.xml"));
    ASSERT_TRUE(index.SpellingOf("pump.xml", false, spelling));
    EXPECT_EQ(spelling, "pump.XML");
}
