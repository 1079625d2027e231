// The short forms take their tables and folders from the settings.
#include "common/test_env.h"
#include "default_tables.h"

#include <halvo/halvo.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<CTableEntry>;

// Gives each of the two kinds a system and a user table, plus a project folder reached through the
// settings: Current/Project names Alpha, and Directories/Alpha gives proj. That folder holds no
// table at the start, so a result from proj shows that an edit wrote it there.
class DefaultShortForms : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path("pidsys"));
        SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsDir", Path("piduser"));
        SetSetting("Suite.ini", "InstallDirs", "VolModsSysDir", Path("vmsys"));
        SetSetting("Suite.ini", "InstallDirs", "VolModsDir", Path("vmuser"));
        SetSetting("projects.ini", "Current", "Project", "Alpha");
        SetSetting("projects.ini", "Current", "Scenario", "Base");
        SetSetting("projects.ini", "Directories", "Alpha", Path("proj"));
        MakeFolder("proj");

        // Both and Bare have no entries here. They serve the parameter test, where the system
        // table gives one name for Both and none for Bare.
        WriteDefaultTable(Path("pidsys/PNIDCROS.tbl"),
                          {{"P", {{"s1.pid", ClassIs("A")}, {"s2.pid", ClassIs("B")}}, {"CpEquipmentClass"}},
                           {"Both", {}, {"FromSystem"}},
                           {"Bare", {}}});
        // The leading star places a file in the user folder: *u1.pid is found as u1.pid under
        // piduser. Its condition equals that of s1.pid, so a look-up for class A shows which level
        // wins. The parameters of P, Both and Bare would surface in the lists if the user table
        // were asked before the system table.
        WriteDefaultTable(Path("piduser/PNIDCROS.tbl"), {{"P", {{"*u1.pid", ClassIs("A")}}, {"Ignored"}},
                                                         {"Y", {{"*uy.pid", ClassIs("U")}}},
                                                         {"UserOnly", {}, {"FromUser"}},
                                                         {"Both", {}, {"FromUser"}},
                                                         {"Bare", {}, {"FromUser"}}});
        WriteDefaultTable(Path("vmsys/VMCROS.tbl"), {{"P", {{"v1.nbs", ClassIs("A")}}, {"VmParam"}}});
        WriteDefaultTable(Path("vmuser/VMCROS.tbl"), {});
    }

    // Appends one name and one value in step, so the two lists pair up by index. Nothing is
    // cleared first, so a second call on the same lists would add a second pair.
    static void Condition(const char* value, CStrList& names, CStrList& values) {
        names.Append("CpEquipmentClass");
        values.Append(value);
    }

    // A zero result becomes "(none)", which keeps a look-up that finds nothing apart from one that
    // returns an empty file text.
    std::string Found(int vm, const char* component, const char* value) {
        CStrList names, values;
        Condition(value, names, values);
        char file[260] = {};
        const int result = vm ? HalvoGetDefaultVM(component, names, values, file, sizeof file)
                              : HalvoGetDefaultPID(component, names, values, file, sizeof file);
        return result ? std::string(file) : std::string("(none)");
    }
    std::string ProjectTable() const { return Path("proj/PNIDCROS.tbl"); }
};

TEST_F(DefaultShortForms, LookUpsUseTheLevelsOfTheirKind) {
    EXPECT_EQ(Found(0, "P", "A"), Path("piduser") + "\\u1.pid");
    // The user table has no entry of P for class B, so the look-up goes on to the system table.
    EXPECT_EQ(Found(0, "P", "B"), Path("pidsys") + "\\s2.pid");
    EXPECT_EQ(Found(1, "P", "A"), Path("vmsys") + "\\v1.nbs");
    EXPECT_EQ(Found(1, "P", "B"), "(none)");
    EXPECT_EQ(HalvoHasDefaultPID("P"), 1);
    // Parameters without entries do not count as a default, while a single entry in the user
    // table, as for Y, is enough.
    EXPECT_EQ(HalvoHasDefaultPID("UserOnly"), 0);
    EXPECT_EQ(HalvoHasDefaultPID("Y"), 1);
}

TEST_F(DefaultShortForms, EditsGoToTheProjectTable) {
    CStrList names, values;
    Condition("B", names, values);
    // Only the file name of the given path counts later: C:\Lib\p2.pid is found as p2.pid in the
    // project folder.
    ASSERT_EQ(HalvoSetDefaultPID("P", names, values, "C:\\Lib\\p2.pid"), 1);
    EXPECT_EQ(Found(0, "P", "B"), Path("proj") + "\\p2.pid");
    ASSERT_EQ(HalvoSetDefaultVM("P", names, values, "v2.nbs"), 0); // no VM entry applies to B
    CStrList a, av;
    Condition("A", a, av);
    ASSERT_EQ(HalvoSetDefaultVM("P", a, av, "v2.nbs"), 1);
    EXPECT_EQ(Found(1, "P", "A"), Path("proj") + "\\v2.nbs");

    // With the project entry gone, the system entry for class B shows through again.
    HalvoRemoveDefaultPID("P", names, values);
    EXPECT_EQ(Found(0, "P", "B"), Path("pidsys") + "\\s2.pid");

    // Two conditions share one file, so a single removal by file has to take both entries, and it
    // has to match the name without regard to case.
    ASSERT_EQ(HalvoSetDefaultPID("P", a, av, "same.pid"), 1);
    ASSERT_EQ(HalvoSetDefaultPID("P", names, values, "same.pid"), 1);
    HalvoRemoveDefaultPIDByFile("P", "SAME.pid");
    // The component stays in the table with no entries; a missing component would give nullopt
    // instead.
    EXPECT_EQ(ReadDefaultComponent(ProjectTable(), "P"), std::optional<Entries>(Entries{}));
    ASSERT_EQ(HalvoSetDefaultPID("P", a, av, "other.pid"), 1);
    HalvoRemoveDefaultPIDByFile_init("P", "other.pid");
    EXPECT_EQ(ReadDefaultComponent(ProjectTable(), "P"), std::optional<Entries>(Entries{}));
}

TEST_F(DefaultShortForms, ParametersComeFromTheSystemTableFirst) {
    struct Case {
        const char* component;
        int vm;
        int result;
        std::vector<std::string> list;
    };
    // For VM, Y is in neither table and gets the two built-in names. UserOnly has no built-in
    // names and is listed only in the PID user table, so it fails with an empty list.
    const Case cases[] = {
        {"P", 0, 1, {"CpEquipmentClass"}},
        {"Both", 0, 1, {"FromSystem"}},
        {"Bare", 0, 1, {}}, // the system table answers, even with no parameters
        {"UserOnly", 0, 1, {"FromUser"}},
        {"P", 1, 1, {"VmParam"}},
        {"UserOnly", 1, 0, {}},
        {"Y", 1, 1, {"CpEquipmentClass", "CpEquipmentType"}},
    };
    for (const Case& c : cases) {
        CStrList list;
        EXPECT_EQ(HalvoGetParameterList(c.component, list, c.vm), c.result) << c.component << c.vm;
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetLength(); ++i)
            texts.push_back(list.GetTextAt(i));
        EXPECT_EQ(texts, c.list) << c.component << c.vm;
    }
}

} // namespace
