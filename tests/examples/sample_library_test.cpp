// The ready sample library holds what the demo and the README promise: every
// location resolves, the component loads every table, trees and default
// tables name files that exist (but for the one file each system tree keeps
// missing on purpose), conditions select what they were written for, and the
// symbols table has its type tables.
#include "common/test_env.h"
#include "locations/path_helpers.h"
#include "platform/file_system.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <map>
#include <set>
#include <string>

namespace {

// Turns a location call that fills a buffer into a string. A call that returns 0 gives an empty
// string, which then fails the caller's check for a file or folder.
std::string Location(int (*fn)(char*, int)) {
    char buffer[260];
    return fn(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

class SampleLibraryTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        // Set after the base SetUp so that the sample's settings folder is the value that stands.
        // HALVO_SAMPLE_DIR has to be a string literal, since it is joined to "/settings" at
        // compile time.
        qputenv("HALVO_SETTINGS_DIR", HALVO_SAMPLE_DIR "/settings");
    }

    // Symbol -> its types, from the SYMBOLS table file.
    static std::map<std::string, std::set<std::string>> Symbols() {
        // Column 1 of the SYMBOLS table names the symbols, and a further table in the same file,
        // named after the symbol, lists its types in column 1.
        std::map<std::string, std::set<std::string>> symbols;
        CZaTableFile file;
        // EXPECT rather than ASSERT, because the ASSERT macros need a function that returns void.
        EXPECT_EQ(file.Open((Location(HalvoGetSysPIDPath) + "\\SYMBOLS.tbl").c_str(), true, true), 1);
        CZaTable* table = file.GetTable("SYMBOLS");
        if (!table) {
            ADD_FAILURE() << "no SYMBOLS table";
            return symbols;
        }
        // Rows and fields count from 1, so the last row is GetRowCount() itself.
        for (int row = 1; row <= table->GetRowCount(); ++row) {
            const std::string symbol = table->GetField(row, 1);
            EXPECT_NE(table->GetField(row, 2), nullptr) << symbol << " has no description";
            // The index creates the entry even when the symbol has no type table. Walk then
            // reports an unknown type for it and not an unknown symbol.
            auto& types = symbols[symbol];
            if (CZaTable* typeTable = file.GetTable(symbol.c_str()))
                for (int t = 1; t <= typeTable->GetRowCount(); ++t)
                    types.insert(typeTable->GetField(t, 1));
        }
        return symbols;
    }
};

// What one walk gathers: how many nodes name each file key, and the greatest depth at which a
// category was found, with the root at 0.
struct CTreeFacts {
    std::map<std::string, int> keyCount;
    int deepestCategory = 0;
};

// Visits a node and then its children, adding to facts as it goes. A failed ASSERT leaves just the
// current call, so that node's children are skipped while its siblings are still checked.
void Walk(const CDroskTree& tree, unsigned long long node, int depth, CTreeFacts& facts,
          const std::map<std::string, std::set<std::string>>& symbols) {
    const CDroskTreeNode item = tree.GetNodeItem(node);
    if (item.GetNodeType() == DroskNodeCategory) {
        facts.deepestCategory = std::max(facts.deepestCategory, depth);
    } else {
        ASSERT_EQ(item.GetNodeType(), DroskNodeFile);
        const std::string key = item.GetKey();
        EXPECT_TRUE(CFileSystem::IsSafeKey(key.c_str())) << key;
        ++facts.keyCount[key];
        // The equipment code is split at its first underscore, so a code like P_GEAR would give
        // symbol P and type GEAR. Further underscores stay in the type.
        const std::string equip = item.GetEquipCode();
        const size_t bar = equip.find('_');
        ASSERT_NE(bar, std::string::npos) << key;
        const std::string symbol = equip.substr(0, bar), kind = equip.substr(bar + 1);
        EXPECT_LE(symbol.size(), 3u) << key;
        EXPECT_LE(kind.size(), 10u) << key;
        // Must come before the at() below, which throws for a symbol that is not in the map.
        ASSERT_TRUE(symbols.count(symbol)) << key << " has the unknown symbol " << symbol;
        EXPECT_TRUE(symbols.at(symbol).count(kind)) << key << " has the unknown type " << kind;
    }
    for (auto child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child))
        Walk(tree, child, depth + 1, facts, symbols);
}

} // namespace

TEST_F(SampleLibraryTest, EveryLocationResolvesToAnExistingPlace) {
    // These functions share one signature, so they can stand in one list. A location that does not
    // resolve comes back as an empty string and fails the file check.
    for (auto fn : {HalvoGetSysPIDFile, HalvoGetUserPIDFile, HalvoGetSysVMFile, HalvoGetUserVMFile,
                    HalvoGetSysDefaultPIDFile, HalvoGetUserDefaultPIDFile, HalvoGetSysDefaultVMFile,
                    HalvoGetUserDefaultVMFile, HalvoGetProjectDefaultPIDFile, HalvoGetProjectDefaultVMFile})
        EXPECT_TRUE(CFileSystem::IsFile(Location(fn).c_str())) << Location(fn);
    EXPECT_TRUE(CFileSystem::IsFolder(Location(HalvoGetProjectPIDPath).c_str()));
    for (const char* key : {"ClipboardDir", "PIDIconsDir", "SourceDir", "HelpDir"}) {
        char folder[260];
        // Stops the test on failure, because folder has no contents to check unless the call
        // filled it.
        ASSERT_EQ(ZaRegGetInstallDir(key, folder, sizeof folder), 1) << key;
        EXPECT_TRUE(CFileSystem::IsFolder(folder)) << key;
    }
    // The selection tree names its root after the system folders' last names.
    EXPECT_EQ(GetFileTitleFromPath(Location(HalvoGetSysPIDPath)), "Drawings");
    EXPECT_EQ(GetFileTitleFromPath(Location(HalvoGetSysVMPath)), "VolMods");
    EXPECT_TRUE(CFileSystem::IsFile((Location(HalvoGetSysPIDPath) + "\\blank.xml").c_str()));
    EXPECT_TRUE(CFileSystem::IsFile((Location(HalvoGetSysVMPath) + "\\blank.nbs").c_str()));
    // Starts at 0 so that the 1 expected below has to come from the settings.
    int save = 0;
    ASSERT_EQ(
        ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "SaveWindowStates", &save),
        1);
    EXPECT_EQ(save, 1);
}

TEST_F(SampleLibraryTest, TreesNameExistingFilesButOneAndListSomeTwice) {
    const auto symbols = Symbols();
    // The last column is the number of different keys whose file is absent: one in each system
    // tree, none in the user trees.
    struct {
        int (*tree)(char*, int);
        int (*folder)(char*, int);
        int missing;
    } const libraries[] = {
        {HalvoGetSysPIDFile, HalvoGetSysPIDPath, 1},
        {HalvoGetUserPIDFile, HalvoGetUserPIDPath, 0},
        {HalvoGetSysVMFile, HalvoGetSysVMPath, 1},
        {HalvoGetUserVMFile, HalvoGetUserVMPath, 0},
    };
    for (const auto& l : libraries) {
        const std::string file = Location(l.tree), folder = Location(l.folder);
        CDroskTree tree;
        ASSERT_EQ(tree.CreateTree(file.c_str()), 1) << file;
        CTreeFacts facts;
        // An ASSERT that fails inside Walk does not end this test, so the counts below are still
        // compared, on whatever was gathered.
        Walk(tree, tree.GetRoot(), 0, facts, symbols);
        int missing = 0, twice = 0;
        // The map holds a key once however many nodes use it, so an absent file listed twice adds
        // 1 to missing, and a file listed three times adds 1 to twice.
        for (const auto& [key, count] : facts.keyCount) {
            missing += CFileSystem::IsFile((folder + "\\" + key).c_str()) ? 0 : 1;
            twice += count > 1 ? 1 : 0;
        }
        EXPECT_EQ(missing, l.missing) << file;
        EXPECT_GE(twice, 1) << file;
        // Depth 2 means a category inside a category below the root, so the trees must really be
        // nested.
        EXPECT_GE(facts.deepestCategory, 2) << file;
    }
}

TEST_F(SampleLibraryTest, DefaultEntriesResolveToExistingFiles) {
    // A star on a name picks the folder. In the user tables "*my_pump_skid.xml" is sought in the
    // user folder and an unstarred name in the system folder. The system and project tables have
    // no starred folder, since such names are not expected there.
    struct {
        int (*table)(char*, int);
        std::string plain;   // folder of a name without a star
        std::string starred; // folder of a name with one
    } const tables[] = {
        {HalvoGetSysDefaultPIDFile, Location(HalvoGetSysPIDPath), ""},
        {HalvoGetUserDefaultPIDFile, Location(HalvoGetSysPIDPath), Location(HalvoGetUserPIDPath)},
        {HalvoGetProjectDefaultPIDFile, Location(HalvoGetProjectPIDPath), ""},
        {HalvoGetSysDefaultVMFile, Location(HalvoGetSysVMPath), ""},
        {HalvoGetUserDefaultVMFile, Location(HalvoGetSysVMPath), Location(HalvoGetUserVMPath)},
        {HalvoGetProjectDefaultVMFile, Location(HalvoGetProjectVMPath), ""},
    };
    for (const auto& t : tables) {
        const std::string path = Location(t.table);
        // One component a line: a look-up reads only the line it needs.
        const QList<QByteArray> lines = CFileSystem::ReadFile(path.c_str()).split('\n');
        // Passes over the first piece and the last two, which are not held to the one-component
        // rule. With six pieces, indexes 1 to 3 are checked; the message adds 1 to give the line
        // as an editor counts it.
        for (int i = 1; i + 2 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith("{\"name\"")) << path << " line " << i + 1;
        CDroskDefault table;
        ASSERT_EQ(table.OpenDefault(path.c_str()), 1) << path;
        // An empty table would pass the loops below without checking a thing.
        ASSERT_GT(table.GetComponentCount(), 0) << path;
        for (int c = 0; c < table.GetComponentCount(); ++c) {
            CDroskComponent* component = table.GetComponentAt(c);
            for (int i = 0; i < component->GetItemCount(); ++i) {
                std::string file = component->GetItem(i)->GetFile();
                // The star has to be noted before the next line strips it.
                const bool star = !file.empty() && file[0] == '*';
                // If the name is empty or nothing but stars, the search gives npos and the whole
                // name is erased. What remains is the folder and a separator, which is no file, so
                // the check fails.
                file.erase(0, file.find_first_not_of('*'));
                const std::string full = (star ? t.starred : t.plain) + "\\" + file;
                EXPECT_TRUE(CFileSystem::IsFile(full.c_str())) << path << ": " << full;
            }
        }
    }
}

TEST_F(SampleLibraryTest, ConditionsSelectTheFilesTheyWereWrittenFor) {
    // Each case asks one table directly, with no merging of levels. The lower-case "p" and
    // "reciprocating" show that case is ignored, and numbers can decide: for D12 a pressure of 800
    // selects the packed column, 2500 the tray column.
    struct {
        int (*table)(char*, int);
        const char* component;
        const char* conditionText;
        const char* file; // empty: nothing is selected
    } const cases[] = {
        {HalvoGetSysDefaultPIDFile, "P", "CpEquipmentClass = Centrifugal CpEquipmentType = API",
         "pump_centrifugal_api.xml"},
        {HalvoGetSysDefaultPIDFile, "p",
         "CpEquipmentClass = reciprocating CpEquipmentType = ", "pump_reciprocating.xml"},
        {HalvoGetSysDefaultPIDFile, "P", "CpEquipmentClass = Centrifugal CpEquipmentType = Sealless", ""},
        {HalvoGetSysDefaultPIDFile, "D12",
         "CpEquipmentClass = COL CpEquipmentType = PACK DesignPressure = 800", "column_packed.xml"},
        {HalvoGetSysDefaultPIDFile, "D12",
         "CpEquipmentClass = COL CpEquipmentType = PACK DesignPressure = 2500", "column_tray.xml"},
        {HalvoGetSysDefaultPIDFile, "EHEX",
         "CpEquipmentClass = HEX CpEquipmentType = PLATE ShellDiameter = 450", "hex_plate.xml"},
        {HalvoGetSysDefaultPIDFile, "EHEX",
         "CpEquipmentClass = HEX CpEquipmentType = PLATE ShellDiameter = 900", ""},
        {HalvoGetSysDefaultPIDFile, "DHEX", "CpEquipmentClass = HEX CpEquipmentType = KETTLE",
         "hex_shell_tube_tema.xml"},
        {HalvoGetUserDefaultPIDFile, "Y", "CpEquipmentClass = TNK CpEquipmentType = AGIT",
         "*my_agitated_tank.xml"},
        {HalvoGetUserDefaultPIDFile, "UPMP", "PumpService = Dosing", "*my_dosing_package.xml"},
        {HalvoGetProjectDefaultPIDFile, "P", "CpEquipmentClass = Centrifugal CpEquipmentType = API",
         "refinery_feed_pump.xml"},
        {HalvoGetSysDefaultVMFile, "Y", "CpEquipmentClass = TNK CpEquipmentType = CONE", "tank_cone.nbs"},
        {HalvoGetProjectDefaultVMFile, "Y", "CpEquipmentClass = VSL CpEquipmentType = VERT",
         "refinery_drum.nbs"},
    };
    for (const auto& c : cases) {
        CDroskDefault table;
        ASSERT_EQ(table.OpenDefault(Location(c.table).c_str()), 1);
        CDroskComponent* component = table.GetComponent(c.component);
        ASSERT_NE(component, nullptr) << c.component;
        // Neither of the two expected values, so a GetFile that left status alone would be
        // noticed.
        int status = -1;
        // No match must give an empty string, not null, and a starred name comes back with its
        // star still on.
        EXPECT_STREQ(component->GetFile(c.conditionText, &status), c.file)
            << c.component << ": " << c.conditionText;
        // Looks at the first character of the expected name: status is 0 when a file is named and
        // 1 when nothing is selected.
        EXPECT_EQ(status, *c.file ? 0 : 1) << c.component << ": " << c.conditionText;
    }
}

TEST_F(SampleLibraryTest, LookUpsMergeTheThreeLevels) {
    const std::string sys = Location(HalvoGetSysPIDPath), user = Location(HalvoGetUserPIDPath),
                      project = Location(HalvoGetProjectPIDPath), sysVM = Location(HalvoGetSysVMPath),
                      userVM = Location(HalvoGetUserVMPath);
    // The project level wins over the user level, and that over the system level. A centrifugal
    // API pump gets refinery_feed_pump.xml here, although the system table alone selects
    // pump_centrifugal_api.xml. The merged answer can also differ within the system folder: a
    // PLATE exchanger of 450 gives hex_air_cooler.xml here but hex_plate.xml from the system table
    // by itself.
    struct {
        bool vm;
        const char* component;
        std::vector<std::pair<const char*, const char*>> parameters;
        std::string file; // empty: no default
    } const cases[] = {
        {false,
         "P",
         {{"CpEquipmentClass", "Centrifugal"}, {"CpEquipmentType", "API"}},
         project + "\\refinery_feed_pump.xml"},
        {false,
         "P",
         {{"CpEquipmentClass", "Centrifugal"}, {"CpEquipmentType", "ANSI"}},
         user + "\\my_pump_skid.xml"},
        {false, "P", {{"CpEquipmentClass", "Rotary"}, {"CpEquipmentType", "Gear"}}, sys + "\\pump_gear.xml"},
        // A user-only condition counts only for Y, C and names starting D or E.
        {false, "P", {{"CpEquipmentClass", "Metering"}, {"CpEquipmentType", ""}}, ""},
        {false,
         "Y",
         {{"CpEquipmentClass", "TNK"}, {"CpEquipmentType", "AGIT"}},
         project + "\\refinery_slop_tank.xml"},
        {false,
         "EHEX",
         {{"CpEquipmentClass", "HEX"}, {"CpEquipmentType", "KETTLE"}},
         user + "\\my_reboiler.xml"},
        {false,
         "EHEX",
         {{"CpEquipmentClass", "HEX"}, {"CpEquipmentType", "PLATE"}, {"ShellDiameter", "450"}},
         sys + "\\hex_air_cooler.xml"},
        {false,
         "EHEX",
         {{"CpEquipmentClass", "HEX"}, {"CpEquipmentType", "SPIRAL"}},
         sys + "\\hex_shell_tube_tema.xml"},
        {true,
         "Y",
         {{"CpEquipmentClass", "VSL"}, {"CpEquipmentType", "VERT"}},
         project + "\\refinery_drum.nbs"},
        {true,
         "P",
         {{"CpEquipmentClass", "Centrifugal"}, {"CpEquipmentType", "ANSI"}},
         userVM + "\\my_pump_skid.nbs"},
        {true, "Y", {{"CpEquipmentClass", "TNK"}, {"CpEquipmentType", "CONE"}}, sysVM + "\\tank_cone.nbs"},
    };
    for (const auto& c : cases) {
        // The two lists are matched by position, so a name and its value are appended in the same
        // step.
        CStrList names, values;
        for (const auto& [name, value] : c.parameters) {
            names.Append(name);
            values.Append(value);
        }
        // The marker shows that a look-up without a result returns 0 and leaves the caller's
        // buffer as it was.
        char file[260] = "untouched";
        const int found = c.vm ? HalvoGetDefaultVM(c.component, names, values, file, sizeof file)
                               : HalvoGetDefaultPID(c.component, names, values, file, sizeof file);
        EXPECT_EQ(found, c.file.empty() ? 0 : 1) << c.component << ' ' << c.parameters.front().second;
        // On success the buffer holds a full path with the star gone, so a user file reads as the
        // user folder, a backslash and the bare name.
        EXPECT_EQ(file, c.file.empty() ? std::string("untouched") : c.file) << c.component;
        // Without a default the buffer still holds the marker, which names no file to look for.
        if (!c.file.empty()) {
            EXPECT_TRUE(CFileSystem::IsFile(file)) << file;
        }
    }
}
