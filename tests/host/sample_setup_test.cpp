/*
 * Checks how the host picks its settings at start: registered settings win, otherwise a private
 * copy of the built sample is made and HALVO_SETTINGS_DIR is pointed at it. The fixture writes a
 * small built sample and redirects the XDG variables, so that both the search for settings and the
 * copy stay in the test's folder. A test calls Prepare as one start of the host, then looks at the
 * returned CSampleSetup, the environment and the files on disk. Because a successful Prepare sets
 * HALVO_SETTINGS_DIR, that variable must be unset before the next start, or it would count as
 * registered settings.
 */
#include "common/test_env.h"
#include "sample_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <string>

namespace {

// The host's sample setup with every XDG folder inside the test's own folder.
class SampleSetupTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        // qgetenv gives a null array for an unset variable but a non-null empty one for a variable
        // set to nothing. TearDown relies on that difference to restore each one exactly.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            m_saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(Path("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(Path("config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(QString::fromStdString(Path("xdg"))));
        qunsetenv("HALVO_SETTINGS_DIR");
        m_built = Path("build/examples/sample");
        const QByteArray root = QByteArray::fromStdString(m_built);
        QByteArray back = root;
        // The literal is two backslashes, the escaped form inside a quoted ini value: /a/b becomes
        // \\a\\b.
        back.replace('/', "\\\\");
        // Three kinds of path: the sample's root with slashes, the same root with escaped
        // backslashes, and one outside the sample. A copy must rewrite the first two and keep the
        // third.
        WriteText("build/examples/sample/settings/Suite.ini", "[InstallDirs]\nPIDDrawingsDir=\"" + root +
                                                                  "/user/Drawings\"\nSourceDir=\"" + back +
                                                                  "\\\\bin\"\nHelpDir=\"/elsewhere/help\"\n");
        WriteText("build/examples/sample/settings/user.ini", "[Settings/WindowStates]\nSaveWindowStates=1\n");
        WriteText("build/examples/sample/user/Drawings/MASTER.tbl", "tree");
        WriteText("build/examples/sample/bin/zaPIDEditor.exe", "#!/bin/sh\n");
        // The execute bit is set by hand so that the copy test can see whether it survives
        // copying.
        QFile::setPermissions(QString::fromStdString(m_built + "/bin/zaPIDEditor.exe"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_builtIni = ReadText("build/examples/sample/settings/Suite.ini");
    }
    void TearDown() override {
        for (const auto& s : m_saved) {
            if (s.second.isNull())
                qunsetenv(s.first);
            else
                qputenv(s.first, s.second);
        }
        CTestEnv::TearDown();
    }
    // Only build/host is passed, so the sample in build/examples has to be found from its place
    // relative to that folder.
    CSampleSetup Prepare(bool reset = false) {
        return PrepareSampleSettings(QString::fromStdString(Path("build/host")), reset);
    }
    // Asked of Qt on each call, since the answer follows the redirected XDG_DATA_HOME.
    QString CopyRoot() const {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sample");
    }

    std::vector<std::pair<const char*, QByteArray>> m_saved;
    std::string m_built;
    QByteArray m_builtIni;
};

// An unreadable or missing file reads as empty, which fails the comparisons below because they
// expect some text.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(SampleSetupTest, RegisteredSettingsAreLeftAlone) {
    const struct {
        const char* file; // a settings file that registers the product, or none
        bool viaEnvironment;
    } cases[] = {{nullptr, true}, {"config/halvo/Suite.ini", false}, {"xdg/halvo/Suite.ini", false}};
    for (const auto& c : cases) {
        // Removes the value the first case sets; otherwise the file cases would pass without their
        // file being looked at.
        qunsetenv("HALVO_SETTINGS_DIR");
        if (c.viaEnvironment)
            qputenv("HALVO_SETTINGS_DIR", "/somewhere/settings");
        if (c.file)
            WriteText(c.file, "[InstallDirs]\n");
        const CSampleSetup setup = Prepare();
        EXPECT_FALSE(setup.usingSample) << (c.file ? c.file : "environment");
        // In the file cases the variable must stay unset; QByteArray compares null and empty as
        // equal.
        EXPECT_EQ(qgetenv("HALVO_SETTINGS_DIR"),
                  c.viaEnvironment ? QByteArray("/somewhere/settings") : QByteArray());
        EXPECT_FALSE(QFileInfo::exists(CopyRoot()));
        // Removed so that the next case is decided by its own file alone.
        if (c.file)
            QFile::remove(QString::fromStdString(Path(c.file)));
    }
}

TEST_F(SampleSetupTest, CopyIsMadeOnceAndNamesItself) {
    const CSampleSetup setup = Prepare();
    ASSERT_TRUE(setup.usingSample) << setup.message.toStdString();
    const QString root = CopyRoot();
    EXPECT_EQ(setup.sampleRoot, root);
    EXPECT_EQ(QFile::decodeName(qgetenv("HALVO_SETTINGS_DIR")), root + "/settings");

    QString back = root;
    back.replace('/', "\\\\");
    // Both spellings of the build root now name the copy, while HelpDir is unchanged.
    EXPECT_EQ(Read(root + "/settings/Suite.ini"), "[InstallDirs]\nPIDDrawingsDir=\"" + root.toUtf8() +
                                                      "/user/Drawings\"\nSourceDir=\"" + back.toUtf8() +
                                                      "\\\\bin\"\nHelpDir=\"/elsewhere/help\"\n");
    EXPECT_EQ(Read(root + "/user/Drawings/MASTER.tbl"), "tree");
    EXPECT_TRUE(QFileInfo(root + "/bin/zaPIDEditor.exe").isExecutable());
    // The build's sample stays as built.
    EXPECT_EQ(ReadText("build/examples/sample/settings/Suite.ini"), m_builtIni);

    // Later starts work on the same copy, changes and all, unless reset.
    QFile changed(root + "/user/Drawings/MASTER.tbl");
    // WriteOnly truncates, so the file then holds exactly "edited".
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write("edited");
    changed.close();
    qunsetenv("HALVO_SETTINGS_DIR"); // a new start of the host
    ASSERT_TRUE(Prepare().usingSample);
    EXPECT_EQ(Read(root + "/user/Drawings/MASTER.tbl"), "edited");
    qunsetenv("HALVO_SETTINGS_DIR");
    // With reset, the edited copy is replaced from the build's sample, so "tree" comes back.
    ASSERT_TRUE(Prepare(true).usingSample);
    EXPECT_EQ(Read(root + "/user/Drawings/MASTER.tbl"), "tree");
}

TEST_F(SampleSetupTest, MissingSampleIsReported) {
    QDir(QString::fromStdString(m_built)).removeRecursively();
    const CSampleSetup setup = Prepare();
    EXPECT_FALSE(setup.usingSample);
    EXPECT_FALSE(setup.message.isEmpty());
    // The variable must not be left pointing at a copy that was never made.
    EXPECT_TRUE(qgetenv("HALVO_SETTINGS_DIR").isEmpty());
}
