// Several machines editing one library on a file server at once: four
// clients, each in its own namespaces with its own sshfs mount of one export,
// edit one tree file and one project default table (the component and the
// command line), and nothing acknowledged may be lost, also when clients are
// killed or drop off the network.
#include "common/test_env.h"

#include "platform/fs_kind.h"
#include "tree/tree_poll.h"

#include <halvo/component.h>
#include <halvo/tree.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sets how many clients are started, which numbers the system table gets and which acknowledgement
// files are read. The kill test depends on the value four: its list of disturbances has one entry
// per client, and it expects c3 and c4 to come through untouched.
constexpr int kClients = 4;
// A short stale time keeps the kill runs short; holders refresh in step.
constexpr int kStaleSeconds = 6;

// An unset variable and one that isn't a number both read as 0, so they give the fallback, as do
// zero and negative values. Setting a variable to 0 therefore can't switch edits off.
int EnvNumber(const char* name, int fallback) {
    const int set = qEnvironmentVariableIntValue(name);
    return set > 0 ? set : fallback;
}

// A file that can't be opened gives no lines, like an empty one, so a client that never wrote an
// acknowledgement counts as having none. Skipping empty parts drops the piece after the last
// newline.
QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Keeps a server, its export and the client processes under one root folder. Clients edit through
// their mounts and note each finished edit in acks; the checks read the export directly, past any
// mount. A test starts clients, lets RunWatching look at the files until they end, and then
// compares ReadAcks with what the files hold. SetUp must have the server listening and the
// settings written before the first client starts, and TearDown ends the clients before the
// server.
class ShareTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        QProcess check;
        check.start(Script("share_env.sh"), {QStringLiteral("check")});
        check.waitForFinished(30000);
        if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0) {
            const std::string why = check.readAllStandardOutput().trimmed().toStdString();
            // In CI a missing share is a failure, so the tests can't drop out unnoticed; elsewhere
            // they are skipped. Both ways leave m_root empty, which TearDown tests before it
            // touches the export or the acknowledgements.
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "the share tests must run in CI: " << why;
            GTEST_SKIP() << "no share on this machine (" << why << ")";
        }
        m_root = QString::fromStdString(Path("share"));
        // The server runs as long as this test (and no longer, however it ends).
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(Script("share_env.sh"), {QStringLiteral("serve"), m_root});
        ASSERT_TRUE(m_server.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // A started process doesn't accept connections yet, so the log is polled until the server
        // says it is listening. The two assertions in the loop end the wait when the server is
        // gone or after 30 seconds.
        while (!QFileInfo(m_root + "/sshd.log").exists() || !ServerListening()) {
            ASSERT_EQ(m_server.state(), QProcess::Running) << "sshd ended";
            ASSERT_LT(waited.elapsed(), 30000) << "sshd did not start";
            QThread::msleep(20);
        }
        // user and proj lie in the export and are reached by clients as mnt/user and mnt/proj. The
        // other three stay outside it and are used straight from the root.
        for (const char* folder : {"export/user", "export/proj", "sys", "acks", "settings"})
            ASSERT_TRUE(QDir().mkpath(m_root + "/" + folder));
        WriteSettings();
        // The system table has an entry for every condition the clients set.
        QStringList numbers;
        // Each client has its own block of numbers: edit 3 of client 2 is 2003. The blocks stay
        // apart up to 1000 edits per client; edit 1001 of client 1 would be 2001, the first of
        // client 2.
        for (int c = 1; c <= kClients; ++c)
            for (int k = 1; k <= CliEdits(); ++k)
                numbers << QString::number(c * 1000 + k);
        ASSERT_EQ(Run(QStringLiteral(HALVO_SHARE_WORKER),
                      QStringList{QStringLiteral("system"), m_root + "/sys/PNIDCROS.tbl"} + numbers),
                  0);
    }

    void TearDown() override {
        // What the clients said, for a failure's sake.
        if (HasFailure() && !m_root.isEmpty()) {
            // The process id in the name keeps test processes running side by side from writing
            // into one folder.
            const QString kept =
                QStringLiteral("/tmp/share-failed-%1").arg(QCoreApplication::applicationPid());
            QDir().mkpath(kept);
            QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-a"), m_root + "/export", m_root + "/acks", kept});
            std::printf("the export and the acknowledgements are kept in %s\n", qPrintable(kept));
        }
        // The editors' counts of refused locks and failed saves, and on a
        // failure all they said.
        if (!m_root.isEmpty())
            for (const QString& name :
                 QDir(m_root + "/acks").entryList({QStringLiteral("*.err")}, QDir::Files))
                for (const QString& line : Lines(m_root + "/acks/" + name))
                    if (HasFailure() || line.startsWith(QLatin1String("stats ")))
                        std::printf("%s: %s\n", qPrintable(name), qPrintable(line));
        // Clients still running here are those RunWatching gave up on or a failed assertion left
        // behind. They end before the server, which their mounts need.
        for (auto& client : m_clients)
            if (client->state() != QProcess::NotRunning) {
                client->kill();
                client->waitForFinished(10000);
            }
        m_clients.clear();
        if (m_server.state() != QProcess::NotRunning) {
            // The server is asked to end first and killed only if it hasn't after ten seconds.
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) {
                m_server.kill();
                m_server.waitForFinished(10000);
            }
        }
        CTestEnv::TearDown();
    }

    static QString Script(const char* name) { return QStringLiteral(HALVO_SHARE_SCRIPTS "/") + name; }
    // Edits per client on each of the two files. With 12, four clients make 48 categories and 48
    // components; the kill test asks for four times as many from each client.
    static int Edits() { return EnvNumber("HALVO_SHARE_EDITS", 12); }
    static int CliEdits() { return EnvNumber("HALVO_SHARE_CLI_EDITS", 4); }
    QString TreeFile() const { return m_root + "/export/user/MASTER.tbl"; }
    QString TableFile() const { return m_root + "/export/proj/PNIDCROS.tbl"; }

    // Returns 0 only for a program that ended by itself with code 0. One that didn't start,
    // crashed or took over two minutes gives -1.
    static int Run(const QString& program, const QStringList& args) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, args);
        if (!process.waitForFinished(120000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The user level and the project folder point into mnt, so clients go over the network for
    // them, while the system level is read locally. Project=Share names the key under
    // [Directories] that holds the project's folder.
    void WriteSettings() const {
        QFile suite(m_root + "/settings/Suite.ini");
        ASSERT_TRUE(suite.open(QIODevice::WriteOnly));
        suite.write(
            ("[InstallDirs]\nPIDDrawingsSysDir=" + m_root + "/sys\nPIDDrawingsDir=" + m_root + "/mnt/user\n")
                .toUtf8());
        QFile projects(m_root + "/settings/projects.ini");
        ASSERT_TRUE(projects.open(QIODevice::WriteOnly));
        projects.write(
            ("[Current]\nProject=Share\nScenario=Base\n[Directories]\nShare=" + m_root + "/mnt/proj\n")
                .toUtf8());
    }

    // The test's environment is kept and two variables are added. The stale time comes from the
    // constant that the kill test also waits by, so the two can't drift apart. Programs started by
    // Run don't get these settings.
    QProcessEnvironment ClientEnv() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVO_SETTINGS_DIR"), m_root + "/settings");
        env.insert(QStringLiteral("HALVO_LOCK_STALE_SECONDS"), QString::number(kStaleSeconds));
        return env;
    }

    // Starts a client machine running the load (or another command).
    QProcess* StartClient(const QString& name, const QStringList& command) {
        auto client = std::make_unique<QProcess>();
        client->setProcessEnvironment(ClientEnv());
        client->setProcessChannelMode(QProcess::ForwardedChannels);
        client->start(Script("share_env.sh"), QStringList{QStringLiteral("client"), m_root, name} + command);
        EXPECT_TRUE(client->waitForStarted());
        // The fixture owns the process. The pointer returned stays good when the vector grows, as
        // only the unique_ptr moves, and ends when TearDown clears the list.
        m_clients.push_back(std::move(client));
        return m_clients.back().get();
    }

    // The order is the script's own: root, name, number, edits, command-line edits, worker,
    // command-line program. The disturbance comes last and is left out when empty, so the script
    // never receives an empty argument for it.
    QStringList Load(int number, const QString& chaos, int edits) const {
        QStringList args{Script("client_load.sh"),
                         m_root,
                         QStringLiteral("c%1").arg(number),
                         QString::number(number),
                         QString::number(edits),
                         QString::number(CliEdits()),
                         QStringLiteral(HALVO_SHARE_WORKER),
                         QStringLiteral(HALVO_SHARE_CLI)};
        if (!chaos.isEmpty())
            args << chaos;
        return args;
    }

    // Runs the clients to their end while checking, from the server's side,
    // that each file is always a whole version. Returns the clients' exit codes.
    std::vector<int> RunWatching(const std::vector<QProcess*>& clients) {
        QElapsedTimer timer;
        timer.start();
        // The states are read before the files. When all clients are found ended, one more look
        // follows before the loop stops, so the final versions are checked too.
        for (;;) {
            bool running = false;
            for (QProcess* client : clients)
                running = running || client->state() != QProcess::NotRunning;
            CheckWhole();
            // Fifteen minutes is the limit for the whole run; a client still running then gets -1
            // below.
            if (!running || timer.elapsed() > 15 * 60 * 1000)
                break;
            // No event loop runs here, so these short waits are also what lets each QProcess
            // notice its end. With four clients running, looks are some 55 ms apart: four waits of
            // 10 ms and the sleep of 15.
            for (QProcess* client : clients)
                client->waitForFinished(10);
            QThread::msleep(15);
        }
        std::vector<int> codes;
        // One code per client, in the order given. A client that was killed by a signal also gives
        // -1, so it can't pass for a clean end.
        for (QProcess* client : clients)
            codes.push_back(client->state() == QProcess::NotRunning &&
                                    client->exitStatus() == QProcess::NormalExit
                                ? client->exitCode()
                                : -1);
        return codes;
    }

    // Opens both files with the library's own readers, as an editor would. A file that doesn't
    // exist or is empty is passed over, since no client may have saved yet. One look can add two
    // to m_broken, one for each file.
    void CheckWhole() {
        ++m_looks;
        const std::string tree = TreeFile().toStdString();
        if (QFileInfo(TreeFile()).size() > 0) {
            CDroskTree read;
            if (read.CreateTree(tree.c_str()) != 1)
                ++m_broken;
        }
        const std::string table = TableFile().toStdString();
        if (QFileInfo(TableFile()).size() > 0) {
            CDroskDefault read;
            if (read.OpenDefault(table.c_str()) != 1)
                ++m_broken;
        }
    }

    // What the acknowledgement files of every client say.
    struct CAcks {
        QStringList tree, defaults;
        std::map<QString, bool> cliSet; // condition value -> set (true) or removed last (false)
        int cliFailures = 0;
        // Only clients with a failure get an entry, so a count of 0 for a number means that it had
        // none.
        std::map<int, int> cliFailuresOf; // by client number
    };
    CAcks ReadAcks() const {
        CAcks acks;
        // Clients beyond kClients are not read, such as the c5 that the kill test starts at its
        // end.
        for (int c = 1; c <= kClients; ++c) {
            const QString base = m_root + QStringLiteral("/acks/c%1").arg(c);
            for (const QString& line : Lines(base + ".tree"))
                acks.tree << line.mid(4);
            for (const QString& line : Lines(base + ".defaults"))
                acks.defaults << line.mid(4);
            // Lines are taken in the order written and the last one wins: "set" followed by
            // "removed" for one value leaves false. A failed command is counted but leaves the
            // value's state as it was.
            for (const QString& line : Lines(base + ".cli")) {
                if (line.startsWith(QLatin1String("fail"))) {
                    ++acks.cliFailures;
                    ++acks.cliFailuresOf[c];
                } else if (line.startsWith(QLatin1String("set ")))
                    acks.cliSet[line.mid(4)] = true;
                else if (line.startsWith(QLatin1String("removed ")))
                    acks.cliSet[line.mid(8)] = false;
            }
        }
        return acks;
    }

    void Summarise(const CAcks& acks) const {
        int removed = 0;
        // The map has one entry per condition, so a condition set and later removed is printed as
        // one edit and one removal, not as two edits.
        for (const auto& entry : acks.cliSet)
            removed += entry.second ? 0 : 1;
        std::printf("acknowledged: %d categories, %d components, %d command-line edits (%d removals), "
                    "%d command-line failures; %d looks at the server's files, %d not whole\n",
                    static_cast<int>(acks.tree.size()), static_cast<int>(acks.defaults.size()),
                    static_cast<int>(acks.cliSet.size()), removed, acks.cliFailures, m_looks, m_broken);
    }

    // Every acknowledged edit is in the files on the server.
    void ExpectNothingLost(const CAcks& acks) const {
        // Loads the files afresh from the export. Only one direction is checked for categories and
        // components: each acknowledged name must be there, while further names are allowed,
        // because an editor can be killed after its save and before its acknowledgement.
        CDroskTree tree;
        ASSERT_EQ(tree.CreateTree(TreeFile().toStdString().c_str()), 1);
        QSet<QString> categories;
        // Walks only the children of the root, so a category that ended up deeper in the tree
        // counts as lost.
        for (auto h = tree.GetFirstChild(tree.GetRoot()); h; h = tree.GetNextSibling(h))
            categories.insert(QString::fromUtf8(tree.GetNodeItem(h).GetDisplayName()));
        int lost = 0;
        for (const QString& name : acks.tree)
            lost += categories.contains(name) ? 0 : 1;
        EXPECT_EQ(lost, 0) << "of " << acks.tree.size() << " acknowledged categories";

        CDroskDefault table;
        ASSERT_EQ(table.OpenDefault(TableFile().toStdString().c_str()), 1);
        lost = 0;
        for (const QString& name : acks.defaults)
            lost += table.GetComponent(name.toUtf8().constData()) ? 0 : 1;
        EXPECT_EQ(lost, 0) << "of " << acks.defaults.size() << " acknowledged components";

        std::map<QString, QString> entries; // condition value -> file
        if (CDroskComponent* m = table.GetComponent("M"))
            for (int e = 0; e < m->GetItemCount(); ++e) {
                const QString condition = QString::fromUtf8(m->GetItem(e)->GetCondition()->GetCondition());
                // Takes what stands between the first quote and the last character: a condition
                // ending in ="x1001" gives x1001. That is the form in which the acknowledgements
                // name it.
                const int open = condition.indexOf('"');
                entries[condition.mid(open + 1).chopped(1)] = QString::fromUtf8(m->GetItem(e)->GetFile());
            }
        lost = 0;
        for (const auto& [value, set] : acks.cliSet) {
            const auto found = entries.find(value);
            // The file must fit the value as well: x1001 belongs with f1001.pid. A set condition
            // that points to another file is therefore reported as missing.
            const bool there = found != entries.end() && found->second == "f" + value.mid(1) + ".pid";
            // Checks both directions, since a removal can be lost too, when another client's save
            // brings the old entry back.
            if (there != set) {
                ++lost;
                ADD_FAILURE() << value.toStdString()
                              << (set ? " was set but is missing" : " was removed but is there");
            }
        }
        EXPECT_EQ(lost, 0) << "of " << acks.cliSet.size() << " acknowledged command-line edits";
    }

    // Lock files, breakers and temporaries left in the export.
    QStringList Leftovers() const {
        // Names beginning with a dot are hidden files on Linux, and the plain listing would leave
        // them out.
        QStringList left;
        for (const char* folder : {"/export/user", "/export/proj"})
            for (const QString& name : QDir(m_root + folder).entryList(QDir::Files | QDir::Hidden))
                if (name.endsWith(QLatin1String(".lck")) || name.endsWith(QLatin1String(".brk")) ||
                    name.endsWith(QLatin1String(".tmp")))
                    left << name;
        return left;
    }

    // Opens the log anew at each call because the server is still writing to it. Until the file
    // can be opened the answer is no.
    bool ServerListening() const {
        QFile log(m_root + "/sshd.log");
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("Server listening");
    }

    // Empty until the check in SetUp has passed, which tells TearDown that there is nothing to
    // collect.
    QString m_root;
    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_clients;
    int m_broken = 0;
    int m_looks = 0;
};

TEST_F(ShareTest, FourMachinesEditingAtOnceLoseNoAcknowledgedEdit) {
    std::vector<QProcess*> clients;
    for (int c = 1; c <= kClients; ++c)
        clients.push_back(StartClient(QStringLiteral("c%1").arg(c), Load(c, QString(), Edits())));
    const std::vector<int> codes = RunWatching(clients);
    for (size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], 0) << "client c" << i + 1 << " had an edit fail";
    EXPECT_EQ(m_broken, 0) << "of " << m_looks << " looks at the files on the server";

    const CAcks acks = ReadAcks();
    Summarise(acks);
    // Exact numbers, not just nothing lost: with 12 edits each, 48 lines per kind. An edit that
    // gave up without an acknowledgement would show here and nowhere in ExpectNothingLost.
    EXPECT_EQ(acks.tree.size(), kClients * Edits());
    EXPECT_EQ(acks.defaults.size(), kClients * Edits());
    // A busy lock is waited for: no command fails for it.
    EXPECT_EQ(acks.cliFailures, 0);
    ExpectNothingLost(acks);
    EXPECT_EQ(Leftovers(), QStringList());
}

TEST_F(ShareTest, KilledEditorsAndDroppedMachinesLoseNothingAcknowledged) {
    // c1's tree editors are killed, five times; c2 drops off the network
    // (its editor killed, then its sshfs); c3 and c4 carry on.
    std::vector<QProcess*> clients;
    // One entry per client, picked by c - 1; an empty one means the client is left alone.
    const QStringList chaos{QStringLiteral("kill"), QStringLiteral("drop"), QString(), QString()};
    for (int c = 1; c <= kClients; ++c)
        clients.push_back(StartClient(QStringLiteral("c%1").arg(c), Load(c, chaos[c - 1], Edits() * 4)));
    // The codes of c1 and c2 are not checked, as their editors are killed. Indexes 2 and 3 below
    // are c3 and c4.
    const std::vector<int> codes = RunWatching(clients);
    // The kills fell while the editors were at work.
    const QStringList killed = Lines(m_root + "/acks/c1.chaos");
    // Size and count together mean five kills and no other line, so a kill that found no editor
    // would fail the test instead of weakening it.
    EXPECT_EQ(killed.size(), 5);
    EXPECT_EQ(killed.count(QStringLiteral("killed tree")), 5);
    EXPECT_EQ(Lines(m_root + "/acks/c2.chaos"),
              (QStringList{QStringLiteral("killed tree"), QStringLiteral("dropped")}));
    // The survivors' edits all went through.
    EXPECT_EQ(codes[2], 0);
    EXPECT_EQ(codes[3], 0);
    EXPECT_EQ(m_broken, 0) << "of " << m_looks << " looks at the files on the server";
    const CAcks acks = ReadAcks();
    Summarise(acks);
    // The machines that stayed on the network had no command fail.
    for (const int c : {1, 3, 4})
        EXPECT_EQ(acks.cliFailuresOf.count(c), 0u) << "client c" << c;
    ExpectNothingLost(acks);
    // Only printed: a killed editor may leave its lock or temporary file, and that is no error
    // until the stale time is over.
    std::printf("left when the clients ended: %s\n", qPrintable(Leftovers().join(' ')));

    // Once the stale time has passed, the next edit on each file clears what
    // the killed and the dropped left there.
    QThread::sleep(kStaleSeconds + 2);
    // The shell gets the worker as $0, the tree file as $1 and the table as $2, and makes one edit
    // on each. Because of the && its exit code is 0 only if both succeeded.
    QProcess* last = StartClient(QStringLiteral("c5"),
                                 {QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("\"$0\" tree \"$1\" c5-t 1 && \"$0\" "
                                                 "defaults \"$2\" c5-d 1"),
                                  QStringLiteral(HALVO_SHARE_WORKER), m_root + "/mnt/user/MASTER.tbl",
                                  m_root + "/mnt/proj/PNIDCROS.tbl"});
    ASSERT_TRUE(last->waitForFinished(120000));
    EXPECT_EQ(last->exitCode(), 0);
    EXPECT_EQ(Leftovers(), QStringList());
    // Checked a second time because clearing the leftovers must not cost any of the earlier edits.
    ExpectNothingLost(ReadAcks());
}

} // namespace

namespace {

TEST_F(ShareTest, AShownWindowSeesAnotherMachinesSaveWhenItLooks) {
    // The seed goes straight into the export before anything is mounted. It gives the window a
    // category to show, and its file appearing under the mount point tells the loop below that the
    // mount is ready.
    ASSERT_EQ(Run(QStringLiteral(HALVO_SHARE_WORKER),
                  {QStringLiteral("tree"), TreeFile(), QStringLiteral("seed"), QStringLiteral("1")}),
              0);
    // This machine mounts the share too, and shows the library from it.
    const QString here = m_root + "/here";
    // Not one of m_clients, so TearDown doesn't end it; if an assertion leaves the test early, the
    // destructor of QProcess kills it.
    QProcess mount;
    mount.setProcessChannelMode(QProcess::ForwardedChannels);
    mount.start(Script("share_env.sh"), {QStringLiteral("mount"), m_root, here});
    ASSERT_TRUE(mount.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(here + "/user/MASTER.tbl")) {
        ASSERT_LT(waited.elapsed(), 30000) << "the share was not mounted";
        QThread::msleep(20);
    }
    const std::string file = (here + "/user/MASTER.tbl").toStdString();
    const std::string folder = (here + "/user").toStdString();
    {
        // The inner block destroys both controls before the mount is ended, so no window is still
        // using a file on it.
        CHalvoCtrl shown;
        CHalvoCtrl hidden;
        for (CHalvoCtrl* control : {&shown, &hidden})
            ASSERT_EQ(control->CreateTree(file.c_str(), folder.c_str(), "", 0, nullptr, 0), 1);
        shown.show();
        // Compares the whole text at any depth, so the answer doesn't depend on which categories
        // are open.
        const auto has = [](CHalvoCtrl& control, const char* name) {
            return !control.findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive)
                        .isEmpty();
        };
        ASSERT_TRUE(has(shown, "seed-1"));

        // Another machine adds a category.
        QProcess* other =
            StartClient(QStringLiteral("c1"),
                        {QStringLiteral(HALVO_SHARE_WORKER), QStringLiteral("tree"),
                         m_root + "/mnt/user/MASTER.tbl", QStringLiteral("c1"), QStringLiteral("1")});
        ASSERT_TRUE(other->waitForFinished(60000));
        ASSERT_EQ(other->exitCode(), 0);
        // The save alone changes nothing in the window; without this check the test couldn't tell
        // that the look brought the category in.
        EXPECT_FALSE(has(shown, "c1-1"));

        // The next look shows it in the shown window; the hidden one waits until it is shown.
        CTreePoll::PollNow();
        // Anything the look posted is delivered here, before the windows are examined.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(has(shown, "c1-1"));
        EXPECT_FALSE(has(hidden, "c1-1"));
    }
    mount.terminate();
    mount.waitForFinished(10000);
    // The path needn't exist. With the mount gone, the folder is a plain local one again.
    EXPECT_FALSE(CFsKind::IsNetwork(here + "/x")) << "the share stayed mounted";
}

} // namespace
