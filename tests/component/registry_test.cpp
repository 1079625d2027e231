/*
 * Checks the registry-style calls, which are answered from ini files. Install folders come from
 * the file named after the selected product, and numeric settings from user.ini, where a key path
 * with backslashes names a group. Most tests write a file, call and compare both the return value
 * and the buffer, since a failed call has rules for what it leaves there. The last two replace the
 * environment variables that decide which folders are searched.
 */
#include "common/test_env.h"

#include <halvo/component.h>

#include <QDir>
#include <QFile>

#include <cstring>

using RegistryTest = CTestEnv;

TEST_F(RegistryTest, InstallFoldersFollowTheSelectedProduct) {
    SetSetting("Suite.ini", "InstallDirs", "SourceDir", "C:\\Suite\\bin");
    SetSetting("Trivo.ini", "InstallDirs", "SourceDir", "C:\\Trivo\\bin");
    SetSetting("Other.ini", "InstallDirs", "SourceDir", "C:\\Other\\bin");
    char buffer[64];
    ASSERT_EQ(ZaRegGetInstallDir("SourceDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "C:\\Suite\\bin");

    qputenv("HALVO_PRODUCT", "Other");
    ASSERT_EQ(ZaRegGetInstallDir("SourceDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "C:\\Other\\bin");

    // A selection wins over the environment until it is released.
    ZaRegInitializeProduct("Trivo", 0);
    ASSERT_EQ(ZaRegGetInstallDir("SourceDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "C:\\Trivo\\bin");
    ZaRegTerminateProduct();
    ASSERT_EQ(ZaRegGetInstallDir("SourceDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "C:\\Other\\bin");
}

// Each case fails for its own reason: SourceDir stands only in another group, HelpDir has an empty
// value, two keys are empty or null, and PIDIconsDir exists but is given a buffer of length 0.
// With room in the buffer a failure writes an empty string; with length 0 not even the terminator
// may be written, so the first byte stays x.
TEST_F(RegistryTest, MissingKeysAndBadArgumentsGiveNothing) {
    SetSetting("Suite.ini", "InstallDirs", "HelpDir", "");
    SetSetting("Suite.ini", "Elsewhere", "SourceDir", "C:\\x");
    SetSetting("Suite.ini", "InstallDirs", "PIDIconsDir", "C:\\Icons");
    struct {
        const char* key;
        int length;
    } const cases[] = {{"SourceDir", 16}, {"HelpDir", 16}, {"", 16}, {nullptr, 16}, {"PIDIconsDir", 0}};
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ZaRegGetInstallDir(c.key, buffer, c.length), 0) << (c.key ? c.key : "(null)");
        if (c.length > 0)
            EXPECT_STREQ(buffer, "");
        else
            EXPECT_EQ(buffer[0], 'x');
    }
    EXPECT_EQ(ZaRegGetInstallDir("PIDIconsDir", nullptr, 16), 0);
    // A product name is a file name; one that names another folder reads nothing.
    SetSetting("Suite.ini", "InstallDirs", "SourceDir", "C:\\x");
    // SourceDir has a value by now, so a 0 can only come from the product name. Joined to the
    // settings folder as a path, the first name would lead straight back to Suite.ini.
    for (const char* product : {"../settings/Suite", "sub/Suite"}) {
        ZaRegInitializeProduct(product, 0);
        char buffer[16];
        EXPECT_EQ(ZaRegGetInstallDir("SourceDir", buffer, sizeof buffer), 0) << product;
        ZaRegTerminateProduct();
    }
}

TEST_F(RegistryTest, EveryCallReadsTheFileAfresh) {
    char buffer[64];
    EXPECT_EQ(ZaRegGetInstallDir("ClipboardDir", buffer, sizeof buffer), 0);
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", "/tmp/one");
    ASSERT_EQ(ZaRegGetInstallDir("ClipboardDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/tmp/one");
    // The new value is exactly as long as the old one, so a check of the file's size alone would
    // miss the change.
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", "/tmp/two");
    ASSERT_EQ(ZaRegGetInstallDir("ClipboardDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/tmp/two");
}

TEST_F(RegistryTest, HandWrittenValuesReadAsTheAdministratorMeantThem) {
    // One level of backslashes belongs to C++: the file holds C:\\Users\\Lib, which reads as
    // C:\Users\Lib. A comma must not cut a value or turn it into a list, whether the value is
    // quoted or not.
    WriteText("settings/Suite.ini", "[InstallDirs]\n"
                                    "PIDDrawingsDir=C:\\\\Users\\\\Lib\n"
                                    "VolModsDir=/home/lib, shared\n"
                                    "HelpDir=\"/opt/help, en\"\n"
                                    "[InstalledComponents]\nKolmen=/opt/kolmen\n");
    char buffer[64];
    ASSERT_EQ(ZaRegGetInstallDir("PIDDrawingsDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "C:\\Users\\Lib");
    ASSERT_EQ(ZaRegGetInstallDir("VolModsDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/home/lib, shared");
    ASSERT_EQ(ZaRegGetInstallDir("HelpDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/opt/help, en");
    ASSERT_EQ(ZaRegGetInstalledKolmen(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/opt/kolmen");
    // A length of 5 leaves room for four characters and the terminator, so /opt/kolmen is cut to
    // /opt, and the call still reports success.
    ASSERT_EQ(ZaRegGetInstalledKolmen(buffer, 5), 1);
    EXPECT_STREQ(buffer, "/opt");
}

TEST_F(RegistryTest, KolmenIsEmptyWhenNotInstalled) {
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ZaRegGetInstalledKolmen(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(RegistryTest, NumericSettingsRoundTripUnderTheirKeyPath) {
    const char* states = "Settings\\WindowStates";
    const char* pane = "Settings\\WindowStates\\PIDWnd";
    // The value -7 is a marker: a read that finds nothing returns 0 and must leave the caller's
    // variable alone, so a default set beforehand survives.
    int value = -7;
    EXPECT_EQ(ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, pane, "LeftPane", &value), 0);
    EXPECT_EQ(value, -7);
    ASSERT_NE(ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, pane, "LeftPane", 312), 0);
    ASSERT_NE(ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, states, "SaveWindowStates", 1), 0);
    ASSERT_EQ(ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, pane, "LeftPane", &value), 1);
    EXPECT_EQ(value, 312);
    ASSERT_EQ(ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, states, "SaveWindowStates", &value), 1);
    EXPECT_EQ(value, 1);
    // The two values live in their own groups: one does not shadow the other.
    EXPECT_EQ(ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, states, "LeftPane", &value), 0);
}

TEST_F(RegistryTest, NumericSettingsReadHandWrittenGroupsAndRefuseOtherValues) {
    // Groups are written with slashes here and asked for with backslashes. The blanks around 240
    // are ignored, whereas the word in Broken is no number and counts as not found.
    WriteText("settings/user.ini", "[Settings/WindowStates]\nSaveWindowStates=1\nBroken=wide\n"
                                   "[Settings/WindowStates/PIDWnd]\nLeftPane= 240 \n");
    struct {
        unsigned int root;
        const char* key;
        const char* name;
        int found;
        int value;
    } const cases[] = {
        {ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "SaveWindowStates", 1, 1},
        {ZA_HKEY_CURRENT_USER, "Settings\\WindowStates\\PIDWnd", "LeftPane", 1, 240},
        {ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "Broken", 0, 0},
        {ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "Missing", 0, 0},
        {ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "", 0, 0},
        {ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", nullptr, 0, 0},
        {0x80000002u, "Settings\\WindowStates", "SaveWindowStates", 0, 0},
    };
    // The variable is reset to -1 for each case, so a failed read that wrote to it would show. The
    // last case asks for a setting that exists, but under another root, and must be refused.
    for (const auto& c : cases) {
        int value = -1;
        EXPECT_EQ(ZaRegGetProductInfoNumeric(c.root, c.key, c.name, &value), c.found)
            << (c.name ? c.name : "");
        EXPECT_EQ(value, c.found ? c.value : -1) << (c.name ? c.name : "");
    }
    EXPECT_EQ(ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "SaveWindowStates",
                                         nullptr),
              0);
    EXPECT_EQ(ZaRegSetProductInfoNumeric(0x80000002u, "Settings", "X", 1), 0);
}

namespace {

// Points the user's and the system-wide configuration folders into the
// test's folder and restores them afterwards.
class CXdgFolders {
public:
    // The old values are taken in the initializer list, before the body overwrites them.
    // HALVO_SETTINGS_DIR is removed because a settings folder given there would hide the folders
    // set here.
    CXdgFolders(const std::string& user, const std::string& system)
        : m_hadUser(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), m_user(qgetenv("XDG_CONFIG_HOME")),
          m_hadSystem(qEnvironmentVariableIsSet("XDG_CONFIG_DIRS")), m_system(qgetenv("XDG_CONFIG_DIRS")) {
        qunsetenv("HALVO_SETTINGS_DIR");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(user)));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(QString::fromStdString(system)));
    }
    ~CXdgFolders() {
        Restore("XDG_CONFIG_HOME", m_hadUser, m_user);
        Restore("XDG_CONFIG_DIRS", m_hadSystem, m_system);
    }

private:
    static void Restore(const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // qgetenv returns an empty array both for an unset variable and for one set to nothing, so
    // this flag is needed to restore the right one of the two.
    bool m_hadUser;
    QByteArray m_user;
    bool m_hadSystem;
    QByteArray m_system;
};

} // namespace

TEST_F(RegistryTest, WithoutASettingsFolderTheUsersFilesComeFirstThenTheSystemWideOnes) {
    CXdgFolders folders(Path("home"), Path("etc"));
    WriteText("home/halvo/Suite.ini", "[InstallDirs]\nSourceDir=/home/me/bin\n");
    WriteText("etc/halvo/Suite.ini", "[InstallDirs]\nSourceDir=/opt/suite/bin\nHelpDir=/opt/suite/help\n");
    WriteText("etc/halvo/user.ini", "[Settings/WindowStates]\nSaveWindowStates=1\n");
    char buffer[64];
    // The search falls back key by key, not file by file: SourceDir is in both files and the
    // user's wins, while HelpDir is missing from the user's file and is still found in the
    // system-wide one.
    ASSERT_EQ(ZaRegGetInstallDir("SourceDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/home/me/bin");
    ASSERT_EQ(ZaRegGetInstallDir("HelpDir", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/opt/suite/help");

    // Writes go to the user's file only, and then shadow the system-wide value.
    int value = 0;
    ASSERT_EQ(ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "SaveWindowStates",
                                         &value),
              1);
    EXPECT_EQ(value, 1);
    // Writing 0 over a system-wide 1 shows that a stored zero counts as a value and does not fall
    // through to the other file.
    ASSERT_NE(
        ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "SaveWindowStates", 0), 0);
    ASSERT_EQ(ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, "Settings\\WindowStates", "SaveWindowStates",
                                         &value),
              1);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(FileExists("home/halvo/user.ini"));
    EXPECT_EQ(ReadText("etc/halvo/user.ini"), "[Settings/WindowStates]\nSaveWindowStates=1\n");
}

TEST_F(RegistryTest, ASettingsFolderHidesTheSystemWideFiles) {
    CXdgFolders folders(Path("home"), Path("etc"));
    // This has to follow the construction of folders, whose constructor removes the same variable.
    qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(QString::fromStdString(SettingsDir())));
    WriteText("etc/halvo/Suite.ini", "[InstallDirs]\nHelpDir=/opt/suite/help\n");
    char buffer[64];
    EXPECT_EQ(ZaRegGetInstallDir("HelpDir", buffer, sizeof buffer), 0);
}
