// Runs the built halvo program on a copy of the sample library.
#include "cli_run.h"
#include "common/full_folder.h"
#include "common/read_only_folder.h"
#include "common/test_env.h"
#include "platform/lock_holder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn in RunPlain, so that the child sees the HALVO_SETTINGS_DIR set by SetUp.
extern char** environ;

namespace {

// Gives each test its own writable copy of the sample and points the program at it through the
// environment. A test runs the program with Run or Json, names expected paths with {root} through
// Rooted, and may edit the copy, since SetUp copies the sample again for the next test.
class HalvoCli : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        // The whole sample, so that edits never reach the build's own copy,
        // with its settings pointed at the copy.
        const QString from = QStringLiteral(HALVO_SAMPLE);
        m_root = QString::fromStdString(Path("sample"));
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            // The part after the sample's folder is kept: with from as /b/sample,
            // /b/sample/user/a.xml becomes /user/a.xml under m_root.
            const QString target = m_root + source.mid(from.size());
            // QFile::copy makes no folders, so the target's folder has to exist first.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
            ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
        }
        for (const char* ini : {"Suite.ini", "projects.ini"}) {
            QFile file(m_root + "/settings/" + ini);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            text.replace(from.toUtf8(), m_root.toUtf8());
            // A path left over would send the program's edits to the build's sample.
            ASSERT_FALSE(text.contains(from.toUtf8()));
            // Opened anew with Truncate, as the text may have become shorter and old bytes would
            // stay behind it.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(m_root + "/settings"));
        m_buildProjectTable = BuildProjectTable();
        // An unreadable table comes back empty, and two empty ones would compare equal at the end
        // of a test.
        ASSERT_FALSE(m_buildProjectTable.isEmpty());
    }

    static QByteArray BuildProjectTable() {
        QFile file(QStringLiteral(HALVO_SAMPLE "/projects/Refinery/PNIDCROS.tbl"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    CRun Run(const std::vector<std::string>& args) const { return RunHalvo(args); }

    // "{root}" in a text stands for the copy's folder.
    std::string Rooted(std::string text) const {
        const std::string root = m_root.toStdString();
        // 6 is the length of {root}. The search starts at the front again after each replacement,
        // so the folder's own path must not hold that text.
        for (size_t at; (at = text.find("{root}")) != std::string::npos;)
            text.replace(at, 6, root);
        return text;
    }

    QJsonObject Json(const std::vector<std::string>& args) const {
        const CRun run = Run(args);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. Output that is
        // no JSON gives an empty object, on which the caller's checks then fail.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    }

    QString m_root;
    QByteArray m_buildProjectTable;
};

// One run of the program and what it must answer. The steps of a list share one copy of the
// library, so a step sees the edits of those before it.
struct CStep {
    std::vector<std::string> args;
    int exitCode;
    std::string out; // exact, after {root} is replaced
};

// Selects the user's pump default. The list below asks for it first and again last, after three
// refused edits with these same values, to show that they stored nothing.
const char* const kAnsi[] = {"CpEquipmentClass=Centrifugal", "CpEquipmentType=ANSI"};

TEST_F(HalvoCli, EachCommandCallsItsFunction) {
    const std::string sys = "{root}/system/Drawings/";
    const std::string user = "{root}/user/Drawings/";
    const std::string proj = "{root}/projects/Refinery/";
    // The order matters. After new_pump.xml is set for Rotary and Gear, default answers with that
    // name in the project folder, without the C:\Lib it was given with; removing the entry brings
    // back the system's pump_gear.xml. Later --all empties the project's entries of P: the same
    // call again returns 1, and the API pump that came from the project now comes from the system.
    // Exit code 1 stands for nothing found or changed, 2 for wrong usage. The numbers in the
    // conditions list are 1 for system, 2 for user and 3 for project files.
    const std::vector<CStep> steps = {
        {{"default", "P", kAnsi[0], kAnsi[1]}, 0, user + "my_pump_skid.xml\n"},
        {{"default", "P", "CpEquipmentClass=Centrifugal", "CpEquipmentType=API"},
         0,
         proj + "refinery_feed_pump.xml\n"},
        {{"default", "--vm", "Y", "CpEquipmentClass=VSL", "CpEquipmentType=VERT"},
         0,
         "{root}/projects/Refinery/refinery_drum.nbs\n"},
        {{"default", "--composed", "--vm", "Y", "CpEquipmentClass=VSL", "CpEquipmentType=VERT"},
         0,
         "{root}/projects/Refinery\\refinery_drum.nbs\n"},
        {{"default", "EHEX", "CpEquipmentClass=HEX", "CpEquipmentType=PLATE", "ShellDiameter=500"},
         0,
         sys + "hex_air_cooler.xml\n"},
        {{"default", "EHEX", "CpEquipmentClass=HEX", "CpEquipmentType=OTHER"},
         0,
         sys + "hex_shell_tube_tema.xml\n"},
        {{"default", "X", "CpEquipmentClass=VSL", "CpEquipmentType=KO"}, 1, ""},
        {{"conditions", "Y"},
         0,
         "[CpEquipmentClass] == \"VSL\" && [CpEquipmentType] == \"VERT\"\t2\t" + user +
             "my_knockout_drum.xml\n" +
             "[CpEquipmentClass] == \"VSL\" && [CpEquipmentType] == \"HORIZ\"\t1\t" + sys +
             "vessel_horizontal.xml\n" + "[CpEquipmentClass] == \"TNK\" && [CpEquipmentType] == BLANK\t1\t" +
             sys + "tank_cone_roof.xml\n" +
             "[CpEquipmentClass] == \"TNK\" && [CpEquipmentType] == \"AGIT\"\t3\t" + proj +
             "refinery_slop_tank.xml\n"},
        // A component without entries is nothing found.
        {{"conditions", "NOPE"}, 1, ""},
        {{"remove-default", "NOPE", "CpEquipmentClass=X"}, 1, ""},
        {{"remove-default-file", "NOPE", "x.xml"}, 1, ""},
        {{"remove-default-file", "--all", "NOPE"}, 1, ""},
        {{"remove-default", "P", "CpEquipmentClass=Unknown"}, 1, ""},
        {{"remove-default-file", "P", "unknown.xml"}, 1, ""},
        {{"parameters", "D12"}, 0, "CpEquipmentClass\t\nCpEquipmentType\t\nDesignPressure\tkPa\n"},
        {{"parameters", "UPMP"}, 0, "PumpService\ttext\n"},
        {{"parameters", "y"}, 0, "CpEquipmentClass\t\nCpEquipmentType\t\n"},
        {{"parameters", "Q"}, 1, ""},

        // Edits go to the project table of the copy.
        {{"set-default", "P", "C:\\Lib\\new_pump.xml", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"},
         0,
         ""},
        {{"default", "P", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"}, 0, proj + "new_pump.xml\n"},
        {{"remove-default", "P", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"}, 0, ""},
        {{"default", "P", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"}, 0, sys + "pump_gear.xml\n"},
        {{"set-default", "P", "new_pump.xml", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"}, 0, ""},
        {{"remove-default-file", "P", "NEW_PUMP.XML"}, 0, ""},
        {{"default", "P", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"}, 0, sys + "pump_gear.xml\n"},
        {{"set-default", "P", "x.xml", "CpEquipmentClass=Nothing"}, 1, ""},
        {{"remove-default-file", "--all", "P"}, 0, ""},
        {{"remove-default-file", "--all", "P"}, 1, ""},
        {{"default", "P", "CpEquipmentClass=Centrifugal", "CpEquipmentType=API"},
         0,
         sys + "pump_centrifugal_api.xml\n"},

        // Wrong usage.
        {{}, 2, ""},
        {{"frobnicate"}, 2, ""},
        {{"default"}, 2, ""},
        {{"default", "P", "CpEquipmentClass"}, 2, ""},
        {{"default", "P", "1st=x"}, 2, ""},
        {{"conditions", "P", "extra"}, 2, ""},
        {{"locations", "--vm"}, 2, ""},
        {{"remove-default", "--bogus", "P"}, 2, ""},
        {{"remove-default-file", "P"}, 2, ""},
        {{"parameters", "--all", "P"}, 2, ""},
        // A FILE without a file name would store an empty default.
        {{"set-default", "P", "", kAnsi[0], kAnsi[1]}, 2, ""},
        {{"set-default", "P", "C:\\Lib\\", kAnsi[0], kAnsi[1]}, 2, ""},
        {{"set-default", "P", "  ", kAnsi[0], kAnsi[1]}, 2, ""},
        {{"default", "P", kAnsi[0], kAnsi[1]}, 0, user + "my_pump_skid.xml\n"},
    };
    for (const CStep& step : steps) {
        std::string line;
        for (const std::string& a : step.args)
            line += a + " ";
        // The steps fail at the same few lines, so the command line is added to each message.
        SCOPED_TRACE(line);
        const CRun run = Run(step.args);
        EXPECT_EQ(run.exitCode, step.exitCode) << run.err;
        EXPECT_EQ(run.out, Rooted(step.out));
        // Errors, and only errors, are told on standard error.
        EXPECT_EQ(run.err.empty(), step.exitCode == 0) << run.err;
    }
    // The build's own sample is left as it was.
    EXPECT_EQ(BuildProjectTable(), m_buildProjectTable);
}

TEST_F(HalvoCli, JsonOutputCarriesTheSameTexts) {
    const QJsonObject found = Json({"--json", "default", "P", kAnsi[0], kAnsi[1]});
    EXPECT_EQ(found["file"].toString().toStdString(), Rooted("{root}/user/Drawings/my_pump_skid.xml"));

    const QJsonArray entries = Json({"conditions", "P", "--json"})["entries"].toArray();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1].toObject()["level"].toInt(), 3);
    EXPECT_EQ(entries[1].toObject()["file"].toString().toStdString(),
              Rooted("{root}/projects/Refinery/refinery_feed_pump.xml"));

    const QJsonArray parameters = Json({"parameters", "--json", "EHEX"})["parameters"].toArray();
    ASSERT_EQ(parameters.size(), 3);
    EXPECT_EQ(parameters[2].toObject()["name"].toString(), "ShellDiameter");
    EXPECT_EQ(parameters[2].toObject()["units"].toString(), "mm");

    const QJsonObject locations = Json({"locations", "--json"});
    // A location added to the output or taken from it changes this count.
    EXPECT_EQ(locations.size(), 16);
    EXPECT_EQ(locations["SysDefaultVMFile"].toString().toStdString(),
              Rooted("{root}/system/VolMods/VMCROS.tbl"));
    // Composed keeps the backslash between folder and file name; the plain form above has a slash
    // there.
    EXPECT_EQ(Json({"locations", "--json", "--composed"})["SysDefaultVMFile"].toString().toStdString(),
              Rooted("{root}/system/VolMods\\VMCROS.tbl"));
    EXPECT_EQ(locations["ProjectPIDPath"].toString().toStdString(), Rooted("{root}/projects/Refinery"));
}

TEST_F(HalvoCli, HelpNamesEveryCommandAndLocationsTellWhatIsMissing) {
    const CRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command :
         {"locations", "default [--vm] COMPONENT NAME=VALUE", "conditions",
          "set-default [--vm] COMPONENT FILE NAME=VALUE", "remove-default COMPONENT",
          "remove-default-file COMPONENT FILE", "parameters [--vm] COMPONENT", "--json", "--composed"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;

    // Without this file there is no current project: locations still succeeds and marks what is
    // missing, while set-default has no table to edit and fails.
    QFile::remove(m_root + "/settings/projects.ini");
    const CRun locations = Run({"locations"});
    EXPECT_EQ(locations.exitCode, 0);
    EXPECT_NE(locations.out.find("ProjectDefaultPIDFile (not found)"), std::string::npos) << locations.out;
    // Names are padded to 22 columns: SysPIDFile has 10 letters and takes 12 spaces,
    // ProjectDefaultPIDFile has 21 and takes one.
    EXPECT_NE(
        locations.out.find(Rooted("SysPIDFile" + std::string(12, ' ') + "{root}/system/Drawings/MASTER.tbl")),
        std::string::npos)
        << locations.out;
    const CRun set = Run({"set-default", "P", "x.xml", kAnsi[0], kAnsi[1]});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("no current project"), std::string::npos) << set.err;
}

// The program run without Qt (as a forked test child may), standard error
// into a file (and standard output, when outFile is given); its exit status.
int RunPlain(const std::vector<std::string>& args, const std::string& errFile,
             const char* outFile = nullptr) {
    std::vector<std::string> words{HALVO_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only when words is complete; adding to it could move the strings and
    // leave them dangling.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncated on each run, so a test reads the messages of the last run only.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // There is no O_CREAT here, so outFile must exist already, as /dev/full does.
    if (outFile)
        posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, HALVO_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // -1 covers a program that did not start and one ended by a signal, which has no exit status;
    // no real status is negative.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(HalvoCli, EditsThatCannotBeSavedOrChangeNothingFail) {
    const std::string project = m_root.toStdString() + "/projects/Refinery";
    const QByteArray before = ReadText("sample/projects/Refinery/PNIDCROS.tbl");
    const std::vector<std::string> set = {"set-default", "P", "x.xml", kAnsi[0], kAnsi[1]};
    const std::vector<std::string> remove = {"remove-default", "P", "CpEquipmentClass=Centrifugal",
                                             "CpEquipmentType=API"};
    const std::vector<std::string> removeFile = {"remove-default-file", "P", "refinery_feed_pump.xml"};
    const std::vector<std::string> removeAll = {"remove-default-file", "--all", "P"};
    {
        CReadOnlyFolder readOnly(project);
        // The folder can stay writable, for root for example, and the edits would then succeed.
        // The skip ends the whole test, the full disk part too.
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "no read-only folder here";
        // All four would change the table, so their failure comes from saving and not from having
        // nothing to remove.
        for (const auto& args : {set, remove, removeFile, removeAll}) {
            const CRun run = Run(args);
            EXPECT_EQ(run.exitCode, 1) << args[0];
            EXPECT_NE(run.err.find("cannot save the project table"), std::string::npos)
                << args[0] << ": " << run.err;
        }
    }
    EXPECT_EQ(ReadText("sample/projects/Refinery/PNIDCROS.tbl"), before);

    // A full disk: the project folder is a file system of its own, filled up.
    const std::string err = Path("err.txt");
    for (const auto& args : {set, remove, removeFile}) {
        // The first function puts the table into the new file system, the second runs the edit
        // there. One status carries two answers: 1 is the expected failure with the table intact,
        // 101 the same failure with the table changed.
        const int status = RunWithFullFolder(
            project, [&] { WriteText("sample/projects/Refinery/PNIDCROS.tbl", before); },
            [&] {
                // err.txt lies beside the sample and not in the project folder, so the message can
                // be written although that folder is full.
                const int code = RunPlain(args, err);
                // The table is whole and as it was.
                return ReadText("sample/projects/Refinery/PNIDCROS.tbl") == before ? code : 100 + code;
            });
        if (status == kNoFullFolder)
            GTEST_SKIP() << "no full file system can be made here";
        EXPECT_EQ(status, 1) << args[0];
        EXPECT_NE(ReadText("err.txt").indexOf("cannot save the project table"), -1)
            << args[0] << ": " << ReadText("err.txt").data();
    }

    // Nothing to remove is no success either, and says so.
    ASSERT_EQ(Run(removeFile).exitCode, 0);
    const CRun again = Run(removeFile);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("names 'refinery_feed_pump.xml'"), std::string::npos) << again.err;
    const CRun none = Run({"remove-default", "P", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no project entry of 'P'"), std::string::npos) << none.err;
    // Y has a project entry in the sample, the slop tank, so the first call succeeds and the
    // second finds none left.
    EXPECT_EQ(Run({"remove-default-file", "--all", "Y"}).exitCode, 0);
    EXPECT_EQ(Run({"remove-default-file", "--all", "Y"}).exitCode, 1);
}

// Output that cannot be written (a full disk) is a failure, told on
// standard error, never a silent success with a lost list.
TEST_F(HalvoCli, OutputThatCannotBeWrittenFails) {
    // Linux offers this device, on which each write fails as on a full disk; elsewhere there may
    // be none.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    const std::string err = Path("err.txt");
    const std::vector<std::vector<std::string>> commands = {
        {"locations"},
        {"conditions", "P"},
        {"conditions", "--json", "P"},
        {"default", "P", kAnsi[0], kAnsi[1]},
        {"parameters", "D12"},
        {"--help"},
    };
    for (const auto& args : commands) {
        EXPECT_EQ(RunPlain(args, err, "/dev/full"), 1) << args[0];
        EXPECT_NE(ReadText("err.txt").indexOf("cannot write the output"), -1)
            << args[0] << ": " << ReadText("err.txt").data();
    }
    // A failure keeps its own status and message.
    EXPECT_EQ(RunPlain({"frobnicate"}, err, "/dev/full"), 2);
    EXPECT_NE(ReadText("err.txt").indexOf("unknown command"), -1);
}

} // namespace

namespace {

TEST_F(HalvoCli, AWaitForALockSaysWhoHoldsIt) {
    // An editor of this machine holds the project table's lock for a while.
    QProcess holder;
    // A real process, so that the pid in the lock is alive during the wait and gone after about 2
    // seconds.
    holder.start(QStringLiteral("sleep"), {QStringLiteral("2")});
    ASSERT_TRUE(holder.waitForStarted());
    // Starts from this process's own entry and keeps its machine; user and pid are replaced, so
    // the program sees another editor.
    CLockHolder held = CLockHolder::Me();
    held.user = QStringLiteral("ann");
    held.pid = holder.processId();
    QFile lock(m_root + "/projects/Refinery/PNIDCROS.lck");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(held.Line());
    lock.close();

    const CRun run =
        Run({"set-default", "P", "new_pump.xml", "CpEquipmentClass=Rotary", "CpEquipmentType=Gear"});
    // Once the holder is gone the edit goes through.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The host name is escaped, as its dots would match any character. Of the time only the shape
    // is checked: three groups of two digits.
    const QRegularExpression said(QStringLiteral("PNIDCROS\\.tbl\" is being changed by ann on %1 since "
                                                 "\\d\\d:\\d\\d:\\d\\d")
                                      .arg(QRegularExpression::escape(CLockHolder::HostName())));
    EXPECT_TRUE(QString::fromStdString(run.err).contains(said)) << run.err;
    // The holder never knew of the lock file, so it is the program that took it over and removed
    // it.
    EXPECT_FALSE(QFile::exists(lock.fileName()));
    holder.waitForFinished();
}

} // namespace
