/*
 * Checks the project lookups, which read projects.ini, and the file copy, which works on real
 * files in the test's folder. Lookups report success as 1 and fill buffers owned by the caller; on
 * failure they return 0.
 */
#include "common/test_env.h"

#include <halvo/component.h>

#include <cstring>

using ProjectServicesTest = CTestEnv;

TEST_F(ProjectServicesTest, CurrentProjectAndItsDirectory) {
    SetSetting("projects.ini", "Current", "Project", "Gas Plant");
    SetSetting("projects.ini", "Current", "Scenario", "Case 2");
    SetSetting("projects.ini", "Directories", "Gas Plant", "D:\\Projects\\Gas Plant");
    char project[260], scenario[260], directory[260];
    ASSERT_EQ(CZaOxaLib::GetCurrentProjectScenario(project, scenario), 1);
    EXPECT_STREQ(project, "Gas Plant");
    EXPECT_STREQ(scenario, "Case 2");
    // The length 0 sets no limit here: the whole directory arrives in the buffer. The scenario
    // passed in comes back unchanged.
    ASSERT_EQ(CZaOxaLib::GetProjectDir(project, directory, 0, scenario, 0), 1);
    EXPECT_STREQ(directory, "D:\\Projects\\Gas Plant");
    EXPECT_STREQ(scenario, "Case 2");
    // Project names behave without regard to case; an explicit length cuts.
    ASSERT_EQ(CZaOxaLib::GetProjectDir("GAS PLANT", directory, 5, nullptr, 0), 1);
    EXPECT_STREQ(directory, "D:\\P");
}

TEST_F(ProjectServicesTest, NoCurrentProjectOrNoDirectory) {
    char project[260], scenario[260], directory[260];
    // Filling the buffer first proves that the empty string comes from the call and was not there
    // by chance.
    std::memset(project, 'x', sizeof project);
    EXPECT_EQ(CZaOxaLib::GetCurrentProjectScenario(project, scenario), 0);
    EXPECT_STREQ(project, "");
    SetSetting("projects.ini", "Current", "Project", "   ");
    EXPECT_EQ(CZaOxaLib::GetCurrentProjectScenario(project, scenario), 0);

    SetSetting("projects.ini", "Directories", "Known", "D:\\Known");
    SetSetting("projects.ini", "Directories", "Blank", "");
    // The last name spells the path of an existing setting, group and key. It must be looked up as
    // a plain project name and so find nothing, while Blank has an entry whose empty value counts
    // as no directory.
    for (const char* name : {"Unknown", "", "Blank", "Directories/Known"}) {
        std::memset(directory, 'x', sizeof directory);
        EXPECT_EQ(CZaOxaLib::GetProjectDir(name, directory, 0, scenario, 0), 0) << name;
        EXPECT_STREQ(directory, "") << name;
    }
    EXPECT_EQ(CZaOxaLib::GetProjectDir(nullptr, directory, 0, scenario, 0), 0);
    EXPECT_EQ(CZaOxaLib::GetProjectDir("Known", nullptr, 0, scenario, 0), 0);
}

TEST_F(ProjectServicesTest, CopyReplacesTheDestinationWhole) {
    WriteText("lib/pump.nbs", "new model");
    WriteText("clip/pump.nbs", "old model");
    EXPECT_EQ(dir_copy_file(WinPath("lib\\pump.nbs").c_str(), WinPath("clip\\pump.nbs").c_str()), 1);
    EXPECT_EQ(ReadText("clip/pump.nbs"), "new model");
    // A missing source or a parent reference leaves the destination alone.
    EXPECT_EQ(dir_copy_file(WinPath("lib\\gone.nbs").c_str(), WinPath("clip\\pump.nbs").c_str()), 0);
    // The source path does lead to an existing file, so only the parent reference in it can make
    // the copy fail, and x.nbs must not appear.
    EXPECT_EQ(dir_copy_file(WinPath("clip\\..\\lib\\pump.nbs").c_str(), WinPath("clip\\x.nbs").c_str()), 0);
    EXPECT_EQ(dir_copy_file(nullptr, WinPath("clip\\pump.nbs").c_str()), 0);
    EXPECT_EQ(dir_copy_file(WinPath("lib\\pump.nbs").c_str(), ""), 0);
    EXPECT_EQ(ReadText("clip/pump.nbs"), "new model");
    EXPECT_FALSE(FileExists("clip/x.nbs"));
}
