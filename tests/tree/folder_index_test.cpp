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
    EXPECT_TRUE(index.GetEntries().empty());
    EXPECT_FALSE(index.Contains("a"));
    EXPECT_FALSE(index.Exists("a"));
}
