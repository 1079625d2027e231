/*
 * Checks how the library-location functions compose their answers from the settings and what they
 * leave in the caller's buffer. Two tables list the functions with the key or table name each one
 * uses; most tests loop over them, write settings through the fixture, call the function and
 * compare with Expected. A registered folder is looked up under the current product, Suite unless
 * the environment names another, and then under Trivo. A project location goes from the current
 * project's name to that project's directory. The fallback selects another product for a while, so
 * several tests also check that this selection is released.
 */
#include "common/test_env.h"
#include "locations/install_dir.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QFile>

#include <cstring>
#include <string>

namespace {

using LocationFn = int (*)(char*, int);

struct CRegisteredCase {
    const char* function;
    LocationFn fn;
    const char* key;
    const char* table; // null: the folder itself
};

// Four keys serve twelve functions: each folder is asked for bare, with its master table and with
// its default table.
const CRegisteredCase kRegistered[] = {
    {"HalvoGetSysPIDPath", HalvoGetSysPIDPath, "PIDDrawingsSysDir", nullptr},
    {"HalvoGetUserPIDPath", HalvoGetUserPIDPath, "PIDDrawingsDir", nullptr},
    {"HalvoGetSysVMPath", HalvoGetSysVMPath, "VolModsSysDir", nullptr},
    {"HalvoGetUserVMPath", HalvoGetUserVMPath, "VolModsDir", nullptr},
    {"HalvoGetSysPIDFile", HalvoGetSysPIDFile, "PIDDrawingsSysDir", "MASTER"},
    {"HalvoGetUserPIDFile", HalvoGetUserPIDFile, "PIDDrawingsDir", "MASTER"},
    {"HalvoGetSysVMFile", HalvoGetSysVMFile, "VolModsSysDir", "VMASTER"},
    {"HalvoGetUserVMFile", HalvoGetUserVMFile, "VolModsDir", "VMASTER"},
    {"HalvoGetSysDefaultPIDFile", HalvoGetSysDefaultPIDFile, "PIDDrawingsSysDir", "PNIDCROS"},
    {"HalvoGetUserDefaultPIDFile", HalvoGetUserDefaultPIDFile, "PIDDrawingsDir", "PNIDCROS"},
    {"HalvoGetSysDefaultVMFile", HalvoGetSysDefaultVMFile, "VolModsSysDir", "VMCROS"},
    {"HalvoGetUserDefaultVMFile", HalvoGetUserDefaultVMFile, "VolModsDir", "VMCROS"},
};

// There is no key here, since the folder comes from the current project's entry in projects.ini.
struct CProjectCase {
    const char* function;
    LocationFn fn;
    const char* table;
};

const CProjectCase kProject[] = {
    {"HalvoGetProjectPIDPath", HalvoGetProjectPIDPath, nullptr},
    {"HalvoGetProjectVMPath", HalvoGetProjectVMPath, nullptr},
    {"HalvoGetProjectDefaultPIDFile", HalvoGetProjectDefaultPIDFile, "PNIDCROS"},
    {"HalvoGetProjectDefaultVMFile", HalvoGetProjectDefaultVMFile, "VMCROS"},
};

// The separator is a backslash whatever the folder looks like: "/opt/trivo/VolModsDir" with
// "VMCROS" gives "/opt/trivo/VolModsDir\VMCROS.tbl".
std::string Expected(const std::string& folder, const char* table) {
    return table ? folder + "\\" + table + ".tbl" : folder;
}

class LibraryLocationsTest : public CTestEnv {
protected:
    void Register(const char* product, const char* key, const std::string& folder) const {
        SetSetting(std::string(product) + ".ini", "InstallDirs", key, folder);
    }
    // Writes both links of the chain: the current project's name, and the directory filed under
    // that same name.
    void SetProject(const std::string& directory) const {
        SetSetting("projects.ini", "Current", "Project", "Refinery");
        SetSetting("projects.ini", "Current", "Scenario", "Base");
        SetSetting("projects.ini", "Directories", "Refinery", directory);
    }
    // The product selection is released: a key only "Trivo" has is not
    // found by a direct query.
    void ExpectSelectionReleased() const {
        Register("Trivo", "SelectionProbe", "C:\\probe");
        char probe[32];
        // A non-zero result would mean that Trivo is still the selected product.
        EXPECT_EQ(ZaRegGetInstallDir("SelectionProbe", probe, sizeof probe), 0);
    }
};

} // namespace

TEST_F(LibraryLocationsTest, RegisteredFoldersAndTablesAreComposedFromTheCurrentProduct) {
    for (const auto& c : kRegistered) {
        const std::string folder = std::string("C:\\Suite\\") + c.key;
        Register("Suite", c.key, folder);
        // The same key under Trivo with another folder shows that the current product wins when
        // both have it.
        Register("Trivo", c.key, "C:\\Other");
        char buffer[260];
        EXPECT_NE(c.fn(buffer, sizeof buffer), 0) << c.function;
        EXPECT_EQ(buffer, Expected(folder, c.table)) << c.function;
    }
}

TEST_F(LibraryLocationsTest, KeysOnlyTheFallbackProductHasAreFoundAndTheSelectionIsReleased) {
    for (const auto& c : kRegistered) {
        const std::string folder = std::string("/opt/trivo/") + c.key;
        Register("Trivo", c.key, folder);
        char buffer[260];
        EXPECT_NE(c.fn(buffer, sizeof buffer), 0) << c.function;
        EXPECT_EQ(buffer, Expected(folder, c.table)) << c.function;
        // Checked after each function, because a selection left behind would let the next one find
        // its key without falling back at all.
        ExpectSelectionReleased();
    }
}

TEST_F(LibraryLocationsTest, ProductNamedByTheEnvironmentReplacesSuite) {
    qputenv("HALVO_PRODUCT", "Estimator");
    Register("Suite", "PIDDrawingsDir", "C:\\Suite");
    // Both products have the key, so the answer tells which of them was asked.
    Register("Estimator", "PIDDrawingsDir", "C:\\Estimator");
    char buffer[260];
    ASSERT_NE(HalvoGetUserPIDFile(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\Estimator\\MASTER.tbl");
}

TEST_F(LibraryLocationsTest, UnregisteredKeysFailWithAnEmptyText) {
    for (const auto& c : kRegistered) {
        char buffer[64];
        // The x filling makes sure that the empty text was written by the function and was not
        // there before.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(c.fn(buffer, sizeof buffer), 0) << c.function;
        EXPECT_STREQ(buffer, "") << c.function;
        // A look-up that fails in both products must release the selection as well.
        ExpectSelectionReleased();
    }
}

TEST_F(LibraryLocationsTest, ProjectLocationsComeFromTheCurrentProjectsDirectory) {
    SetProject("D:\\Projects\\Refinery");
    for (const auto& c : kProject) {
        char buffer[260];
        EXPECT_EQ(c.fn(buffer, sizeof buffer), 1) << c.function;
        EXPECT_EQ(buffer, Expected("D:\\Projects\\Refinery", c.table)) << c.function;
    }
}

TEST_F(LibraryLocationsTest, ProjectLocationsFailWithoutProjectOrDirectory) {
    // Each setup breaks the chain from project to directory at a different point; an empty project
    // name counts as none.
    struct {
        const char* name;
        const char* project;     // null: no current project
        const char* directoryOf; // the project that has a directory; null: none has
    } const setups[] = {
        {"no current project", nullptr, "Refinery"},
        {"empty current project", "", "Refinery"},
        {"no directories", "Refinery", nullptr},
        {"directory of another project", "Refinery", "Other"},
    };
    for (const auto& s : setups) {
        // Starts each setup from nothing. Otherwise the directory written for Refinery by the
        // first two would complete the third, which is meant to have none.
        QFile::remove(QString::fromStdString(SettingsDir() + "/projects.ini"));
        if (s.project)
            SetSetting("projects.ini", "Current", "Project", s.project);
        if (s.directoryOf)
            SetSetting("projects.ini", "Directories", s.directoryOf, "D:\\P");
        for (const auto& c : kProject) {
            char buffer[32];
            std::memset(buffer, 'x', sizeof buffer);
            EXPECT_EQ(c.fn(buffer, sizeof buffer), 0) << s.name << ' ' << c.function;
            EXPECT_STREQ(buffer, "") << s.name << ' ' << c.function;
        }
    }
}

TEST_F(LibraryLocationsTest, ShortBuffersAreCutAndAlwaysTerminated) {
    // The prefix has 3 characters, and 3 + 107 = 110.
    const std::string longFolder = "C:\\" + std::string(107, 'f'); // 110 characters
    for (const char* key : {"PIDDrawingsSysDir", "PIDDrawingsDir", "VolModsSysDir", "VolModsDir"})
        Register("Suite", key, longFolder);
    SetProject(longFolder);

    auto check = [&](const char* function, LocationFn fn, const char* table) {
        const std::string full = Expected(longFolder, table);
        // With MASTER the full text has 110 + 1 + 6 + 4 = 121 characters. Length 1 leaves room for
        // the terminator only, 121 loses the last character, and 122 is the first that holds it
        // all.
        for (int length : {1, 2, 50, static_cast<int>(full.size()), static_cast<int>(full.size()) + 1}) {
            char buffer[200];
            std::memset(buffer, 'x', sizeof buffer);
            EXPECT_NE(fn(buffer, length), 0) << function << ' ' << length;
            EXPECT_EQ(buffer, full.substr(0, static_cast<size_t>(length - 1))) << function << ' ' << length;
            // The longest text has 123 characters, so the guard index is at most 124, inside the
            // 200 bytes.
            EXPECT_EQ(buffer[length], 'x') << function << " wrote past its capacity";
        }
    };
    for (const auto& c : kRegistered)
        check(c.function, c.fn, c.table);
    for (const auto& c : kProject)
        check(c.function, c.fn, c.table);
}

// A folder cut to the working text would name another folder, in which the
// tables would be looked for and saved: the table files of a registered
// folder and every project location are refused instead.
TEST_F(LibraryLocationsTest, TableFilesAndProjectLocationsOfAFolderTooLongForTheWorkingTextAreRefused) {
    // 259 characters is the longest folder accepted and 260 the shortest refused. The prefix
    // "/lib/" takes 5 of them, hence length - 5 below.
    for (const size_t length : {259u, 260u, 300u, 2000u}) {
        const std::string folder = "/lib/" + std::string(length - 5, 'f');
        for (const char* key : {"PIDDrawingsSysDir", "PIDDrawingsDir", "VolModsSysDir", "VolModsDir"})
            Register("Suite", key, folder);
        SetProject(folder);
        auto check = [&](const char* function, LocationFn fn, const char* table) {
            // Larger than the longest folder plus a table name, so a refusal cannot come from the
            // caller's buffer.
            char buffer[4096];
            std::memset(buffer, 'x', sizeof buffer);
            const int result = fn(buffer, sizeof buffer);
            if (length < 260) {
                EXPECT_EQ(result, 1) << function << ' ' << length;
                // The limit applies to the folder, not to the composed text: 259 characters plus
                // "\MASTER.tbl" make 270, and all of them are returned.
                EXPECT_EQ(buffer, Expected(folder, table)) << function << ' ' << length;
            } else {
                EXPECT_EQ(result, 0) << function << ' ' << length;
                EXPECT_STREQ(buffer, "") << function << ' ' << length;
            }
        };
        // Functions that return the bare registered folder are left out; the refusal tested here
        // concerns table files and project locations.
        for (const auto& c : kRegistered)
            if (c.table)
                check(c.function, c.fn, c.table);
        for (const auto& c : kProject)
            check(c.function, c.fn, c.table);
    }
}

TEST_F(LibraryLocationsTest, NullBuffersAndNonPositiveLengthsWriteNothing) {
    for (const char* key : {"PIDDrawingsSysDir", "PIDDrawingsDir", "VolModsSysDir", "VolModsDir"})
        Register("Suite", key, "C:\\Lib");
    // Valid settings are in place, so the zero results below can only come from the buffer
    // arguments.
    SetProject("D:\\P");
    std::vector<std::pair<const char*, LocationFn>> all;
    for (const auto& c : kRegistered)
        all.emplace_back(c.function, c.fn);
    for (const auto& c : kProject)
        all.emplace_back(c.function, c.fn);
    for (const auto& [function, fn] : all) {
        EXPECT_EQ(fn(nullptr, 260), 0) << function;
        for (int length : {0, -1, -260}) {
            char buffer[8];
            std::memset(buffer, 'x', sizeof buffer);
            EXPECT_EQ(fn(buffer, length), 0) << function << ' ' << length;
            // All eight bytes are compared, with the size given because the buffer holds no
            // terminator. Unlike other failures, this one must not even write an empty text.
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x')) << function;
        }
    }
}

// The folder is used as registered, without trimming: "C:\VM\" plus the separator gives two
// backslashes before the table name.
TEST_F(LibraryLocationsTest, FolderEndingInABackslashGivesADoubledSeparator) {
    Register("Suite", "VolModsDir", "C:\\VM\\");
    char buffer[260];
    ASSERT_EQ(HalvoGetUserDefaultVMFile(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "C:\\VM\\\\VMCROS.tbl");
}

// Three outcomes of the shared look-up: a key in the current product gives 1, a key only Trivo has
// gives the non-zero result of the second try, and a key in neither gives 0. The release is
// checked after that last miss.
TEST_F(LibraryLocationsTest, FallbackLookUpPassesOnTheRetrysResult) {
    Register("Suite", "ClipboardDir", "C:\\Clip");
    Register("Trivo", "HelpDir", "C:\\Help");
    char buffer[260];
    EXPECT_EQ(GetInstallDirWithFallback("ClipboardDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "C:\\Clip");
    EXPECT_NE(GetInstallDirWithFallback("HelpDir", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "C:\\Help");
    EXPECT_EQ(GetInstallDirWithFallback("SourceDir", buffer, sizeof buffer), 0);
    ExpectSelectionReleased();
}
