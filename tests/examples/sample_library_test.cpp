// The ready sample library holds what the demo and the README promise: every
// location resolves, trees and default tables name files that exist (but for
// the one file the trees keep missing on purpose), and the symbols table has
// its type tables.
#include "common/test_env.h"
#include "locations/path_helpers.h"
#include "platform/file_system.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <set>
#include <string>

namespace {

class SampleLibraryTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        qputenv("HALVO_SETTINGS_DIR", HALVO_SAMPLE_DIR "/settings");
    }

    static std::string Location(int (*fn)(char*, int)) {
        char buffer[260];
        return fn(buffer, sizeof buffer) ? std::string(buffer) : std::string();
    }

    static QJsonObject Json(const std::string& path, const char* format) {
        bool ok = false;
        const QByteArray bytes = CFileSystem::ReadFile(path.c_str(), &ok);
        EXPECT_TRUE(ok) << path;
        const QJsonObject o = QJsonDocument::fromJson(bytes).object();
        EXPECT_EQ(o.value("format").toString().toStdString(), format) << path;
        EXPECT_EQ(o.value("version").toInt(), 1) << path;
        return o;
    }

    static std::map<std::string, std::set<std::string>> Symbols() {
        std::map<std::string, std::set<std::string>> symbols;
        const QJsonObject file = Json(Location(HalvoGetSysPIDPath) + "\\SYMBOLS.tbl", "halvo-tables");
        std::map<std::string, QJsonArray> tables;
        for (const auto t : file.value("tables").toArray())
            tables[t.toObject().value("name").toString().toStdString()] =
                t.toObject().value("rows").toArray();
        for (const auto row : tables["SYMBOLS"]) {
            const std::string symbol = row.toArray().at(0).toString().toStdString();
            EXPECT_EQ(row.toArray().size(), 2) << symbol;
            auto& types = symbols[symbol];
            for (const auto type : tables[symbol])
                types.insert(type.toArray().at(0).toString().toStdString());
        }
        return symbols;
    }
};

struct CTreeFacts {
    std::map<std::string, int> keyCount;
    int deepestCategory = 0;
};

void Walk(const QJsonObject& node, int depth, CTreeFacts& facts,
          const std::map<std::string, std::set<std::string>>& symbols) {
    const int type = node.value("type").toInt();
    ASSERT_TRUE(type == DroskNodeCategory || type == DroskNodeFile);
    if (type == DroskNodeCategory) {
        facts.deepestCategory = std::max(facts.deepestCategory, depth);
    } else {
        const std::string key = node.value("key").toString().toStdString();
        EXPECT_TRUE(CFileSystem::IsSafeKey(key.c_str())) << key;
        ++facts.keyCount[key];
        const std::string equip = node.value("equip").toString().toStdString();
        const size_t bar = equip.find('_');
        ASSERT_NE(bar, std::string::npos) << key;
        const std::string symbol = equip.substr(0, bar), kind = equip.substr(bar + 1);
        EXPECT_LE(symbol.size(), 3u) << key;
        EXPECT_LE(kind.size(), 10u) << key;
        ASSERT_TRUE(symbols.count(symbol)) << key << " has the unknown symbol " << symbol;
        EXPECT_TRUE(symbols.at(symbol).count(kind)) << key << " has the unknown type " << kind;
    }
    for (const auto child : node.value("children").toArray())
        Walk(child.toObject(), depth + 1, facts, symbols);
}

} // namespace

TEST_F(SampleLibraryTest, EveryLocationResolvesToAnExistingPlace) {
    for (auto fn : {HalvoGetSysPIDFile, HalvoGetUserPIDFile, HalvoGetSysVMFile, HalvoGetUserVMFile,
                    HalvoGetSysDefaultPIDFile, HalvoGetUserDefaultPIDFile, HalvoGetSysDefaultVMFile,
                    HalvoGetUserDefaultVMFile, HalvoGetProjectDefaultPIDFile, HalvoGetProjectDefaultVMFile})
        EXPECT_TRUE(CFileSystem::IsFile(Location(fn).c_str())) << Location(fn);
    EXPECT_TRUE(CFileSystem::IsFolder(Location(HalvoGetProjectPIDPath).c_str()));
    for (const char* key : {"ClipboardDir", "PIDIconsDir", "SourceDir", "HelpDir"}) {
        char folder[260];
        ASSERT_EQ(ZaRegGetInstallDir(key, folder, sizeof folder), 1) << key;
        EXPECT_TRUE(CFileSystem::IsFolder(folder)) << key;
    }
    // The selection tree names its root after the system folders' last names.
    EXPECT_EQ(GetFileTitleFromPath(Location(HalvoGetSysPIDPath)), "Drawings");
    EXPECT_EQ(GetFileTitleFromPath(Location(HalvoGetSysVMPath)), "VolMods");
    EXPECT_TRUE(CFileSystem::IsFile((Location(HalvoGetSysPIDPath) + "\\blank.xml").c_str()));
    EXPECT_TRUE(CFileSystem::IsFile((Location(HalvoGetSysVMPath) + "\\blank.nbs").c_str()));
    int save = 0;
    ASSERT_EQ(
        ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "SaveWindowStates", &save),
        1);
    EXPECT_EQ(save, 1);
}

TEST_F(SampleLibraryTest, TreesNameExistingFilesButOneAndListSomeTwice) {
    const auto symbols = Symbols();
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
        CTreeFacts facts;
        Walk(Json(file, "halvo-tree").value("root").toObject(), 0, facts, symbols);
        int missing = 0, twice = 0;
        for (const auto& [key, count] : facts.keyCount) {
            missing += CFileSystem::IsFile((folder + "\\" + key).c_str()) ? 0 : 1;
            twice += count > 1 ? 1 : 0;
        }
        EXPECT_EQ(missing, l.missing) << file;
        EXPECT_GE(twice, 1) << file;
        EXPECT_GE(facts.deepestCategory, 2) << file;
    }
}

TEST_F(SampleLibraryTest, DefaultEntriesResolveToExistingFiles) {
    struct {
        int (*table)(char*, int);
        std::string plain; // folder of a name without a star
        std::string starred;
    } const tables[] = {
        {HalvoGetSysDefaultPIDFile, Location(HalvoGetSysPIDPath), ""},
        {HalvoGetUserDefaultPIDFile, Location(HalvoGetSysPIDPath), Location(HalvoGetUserPIDPath)},
        {HalvoGetProjectDefaultPIDFile, Location(HalvoGetProjectPIDPath), ""},
        {HalvoGetSysDefaultVMFile, Location(HalvoGetSysVMPath), ""},
        {HalvoGetUserDefaultVMFile, Location(HalvoGetSysVMPath), Location(HalvoGetUserVMPath)},
        {HalvoGetProjectDefaultVMFile, Location(HalvoGetProjectVMPath), ""},
    };
    std::set<std::string> systemComponents;
    for (const auto& t : tables) {
        const std::string path = Location(t.table);
        // One component a line: a look-up reads only the line it needs.
        const QList<QByteArray> lines = CFileSystem::ReadFile(path.c_str()).split('\n');
        for (int i = 1; i + 2 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith("{\"name\"")) << path << " line " << i + 1;
        for (const auto c : Json(path, "halvo-defaults").value("components").toArray()) {
            if (t.table == HalvoGetSysDefaultPIDFile)
                systemComponents.insert(c.toObject().value("name").toString().toStdString());
            for (const auto e : c.toObject().value("entries").toArray()) {
                std::string file = e.toObject().value("file").toString().toStdString();
                const bool star = !file.empty() && file[0] == '*';
                file.erase(0, file.find_first_not_of('*'));
                const std::string full = (star ? t.starred : t.plain) + "\\" + file;
                EXPECT_TRUE(CFileSystem::IsFile(full.c_str())) << path << ": " << full;
            }
        }
    }
    for (const char* name : {"P", "C", "Y", "D12", "EHEX"})
        EXPECT_TRUE(systemComponents.count(name)) << name;
}
