#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "component_test_util.h"
#include "crash_content.h"
#include "platform/file_system.h"

#include <halvo/component.h>
#include <halvo/tree.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class CrashSafetyTest : public CTestEnv {};

// Reads the child's lines until one starts with the prefix; its rest.
std::string WaitForLine(QProcess& child, const std::string& prefix) {
    // Lines with another prefix are dropped, so callers must wait for lines in the order the child
    // writes them. Leftover "saved" lines of a killed worker disappear this way while "reaped " is
    // awaited.
    for (;;) {
        // Buffered lines are used up before waiting, since one read may have brought several lines
        // and no further data need follow. A wait that fails returns a text in brackets instead of
        // a line's rest, which the callers' checks then report.
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(30000))
                return "(no line: " + child.readAllStandardError().toStdString() + ")";
        }
        const std::string line = child.readLine().trimmed().toStdString();
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    }
}

// Each round starts a worker, kills it after a random delay and compares both files with the
// versions last seen. A file may stay as it was or move forward, but it must not go back or become
// unreadable.
TEST_F(CrashSafetyTest, KilledSavesLeaveWholeOldOrNewFiles) {
    const std::string tree = Path("MASTER.tbl");
    const std::string table = Path("PNIDCROS.tbl");
    // Version 0 of both files must exist before the first kill, as a worker may die before it has
    // saved anything.
    ASSERT_EQ(crash_content::SaveTreeVersion(tree, 0), 1);
    ASSERT_EQ(crash_content::SaveDefaultsVersion(table, 0), 1);

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(
        QStringLiteral(HALVO_COMPONENT_CHILD),
        {QStringLiteral("crash-server"), QString::fromStdString(tree), QString::fromStdString(table)});
    ASSERT_TRUE(server.waitForStarted(30000));

    // Kills fall anywhere within a worker's first or second round of saves.
    std::mt19937 random(20261223);
    // Zero means not measured yet. The first round sets it, and it then bounds the delays of all
    // rounds.
    std::chrono::microseconds round{0};
    int lastTree = 0;
    int lastTable = 0;
    int broken = 0;
    const int kills = 200;
    for (int i = 0; i < kills; ++i) {
        // The tree is saved before the table, so a kill between the two leaves the tree one
        // version ahead. With the tree at 8 and the table at 7 the next worker starts at 9, so
        // neither file is written with an older version than it holds.
        server.write(QByteArray("go ") + QByteArray::number(std::max(lastTree, lastTable) + 1) + "\n");
        const std::string pidText = WaitForLine(server, "pid ");
        const pid_t pid = static_cast<pid_t>(std::atol(pidText.c_str()));
        // If no line came, the text starts with a bracket and converts to 0. Stopping here also
        // keeps kill from being called with 0, which would signal the test's own process group.
        ASSERT_GT(pid, 0) << pidText;
        if (round.count() == 0) {
            // The first worker measures how long a round of saves takes.
            const auto start = std::chrono::steady_clock::now();
            WaitForLine(server, "saved ");
            round = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                          start);
        } else if (random() % 2) {
            WaitForLine(server, "saved ");
        }
        std::uniform_int_distribution<long> delay(0, round.count());
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(pid, SIGKILL);
        // The server writes this line after waitpid has returned, so the worker is gone and
        // nothing writes to the files while they are read below.
        ASSERT_EQ(WaitForLine(server, "reaped "), pidText);

        const int treeVersion = crash_content::TreeVersion(tree);
        const int tableVersion = crash_content::DefaultsVersion(table);
        // The last versions start at 0 and do not fall, so the -1 of a missing, broken or mixed
        // file is caught by the same comparison as a return to an older version.
        if (treeVersion < lastTree || tableVersion < lastTable) {
            ++broken;
            ADD_FAILURE() << "after kill " << i << ": tree " << treeVersion << " (was " << lastTree
                          << "), table " << tableVersion << " (was " << lastTable << ")";
            continue;
        }
        lastTree = treeVersion;
        lastTable = tableVersion;
    }
    // The end of its input ends the server's read loop, after which it returns 0. Without this it
    // would wait for another "go" line.
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_EQ(broken, 0);
    // The workers got on with their work between the kills.
    EXPECT_GT(lastTree, kills / 4);
    // 200 / 4 is 50, so the last version must be above 50 after 200 rounds. Otherwise most kills
    // would have come before a save was done, and the test would have shown little.
    EXPECT_GT(lastTable, kills / 4);
    // A killed save leaves no half-written temporary that a library listing
    // would show: at most the lock file and hidden names stay beside the files.
    for (const CFolderEntry& entry : CFileSystem::ListFolder(Path("").c_str())) {
        if (entry.name.empty() || entry.name[0] == '.' || entry.isFolder)
            continue;
        const bool known =
            entry.name == "MASTER.tbl" || entry.name == "PNIDCROS.tbl" || entry.name == "PNIDCROS.lck";
        EXPECT_TRUE(known) << "left behind: " << entry.name;
    }
    // The lock file of the table may stay behind a killed save; the next
    // save takes the lock all the same.
    ASSERT_EQ(crash_content::SaveDefaultsVersion(table, lastTable + 1), 1);
    EXPECT_EQ(crash_content::DefaultsVersion(table), lastTable + 1);
}

// Two processes edit under the lock and two merge, all adding to the same table. Their name
// prefixes P0_ to P3_ keep the components apart, so a missing name points to the process whose
// save was lost.
TEST_F(CrashSafetyTest, ConcurrentEditorsLoseNoComponent) {
    const std::string table = Path("PNIDCROS.tbl");
    const int kPerProcess = 25;
    const char* modes[] = {"edit", "merge", "edit", "merge"};
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < 4; ++p) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->start(QStringLiteral(HALVO_COMPONENT_CHILD),
                               {QStringLiteral("add"), QString::fromStdString(table),
                                QStringLiteral("P%1_").arg(p), QString::number(kPerProcess), modes[p]});
    }
    // All four are started before the first wait, which is what makes them overlap. Exit code 1
    // means that at least one save of that child failed.
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
    }
    CDroskDefault d;
    ASSERT_EQ(d.OpenDefault(table.c_str()), 1);
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < kPerProcess; ++i) {
            const std::string name = "P" + std::to_string(p) + "_" + std::to_string(i);
            EXPECT_NE(d.GetComponent(name.c_str()), nullptr) << name;
        }
    }
    // Four processes with 25 components each make 100, and the shared "Counter" makes 101.
    EXPECT_EQ(d.GetComponentCount(), 4 * kPerProcess + 1);
    CDroskComponent* counter = d.GetComponent("Counter");
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(counter->GetItemCount(), 1);
    // Just the two "edit" processes raise the counter, once for each of their 25 saves, so it must
    // be 50. A lower number means that two of them read the same old value.
    EXPECT_EQ(counter->GetItem(0)->GetData(), 2 * kPerProcess);
    EXPECT_FALSE(FileExists("PNIDCROS.lck"));
}

// Libraries for the paste kills: libA's category "Big" shows 1,000 files,
// libB has an empty category "Target".
class PasteKillTest : public CTestEnv {
protected:
    static constexpr int kFiles = 1000;

    // Four digits with leading zeros, so 7 gives "f0007.xml". The pattern in CheckFolders relies
    // on this width.
    static std::string FileName(int i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.xml", i);
        return name;
    }
    // The name is part of the content, so a file that is cut short or holds another file's text
    // differs from what is expected. A line for "f0007.xml" has 28 bytes, and 40 of them make
    // 1120.
    static QByteArray Content(const std::string& name) {
        QByteArray line = QByteArray::fromStdString("<drawing name=\"" + name + "\"/>\n");
        return line.repeated(40);
    }

    void Lay() {
        QDir(QString::fromStdString(Path("libA"))).removeRecursively();
        QDir(QString::fromStdString(Path("libB"))).removeRecursively();
        QDir(QString::fromStdString(Path("home/.local/share/Trash"))).removeRecursively();
        CDroskTree a;
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName("Drawings");
        const auto root = a.Insert(node, 0, 0);
        node.SetDisplayName("Big");
        const auto big = a.Insert(node, root, 0);
        node.SetDisplayName("Keep");
        a.Insert(node, root, 0);
        node.SetNodeType(DroskNodeFile);
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = FileName(i);
            node.SetDisplayName(name.c_str());
            node.SetKey(name.c_str());
            a.Insert(node, big, 0);
            WriteText("libA/" + name, Content(name));
        }
        ASSERT_EQ(a.SaveTree(Path("libA/MASTER.tbl").c_str()), 1);
        CDroskTree b;
        node.SetNodeType(DroskNodeCategory);
        node.SetKey("");
        node.SetDisplayName("Other");
        const auto rootB = b.Insert(node, 0, 0);
        node.SetDisplayName("Target");
        b.Insert(node, rootB, 0);
        WriteText("libB/other.xml", "other");
        ASSERT_EQ(b.SaveTree(Path("libB/MASTER.tbl").c_str()), 1);
    }

    // Starts the child's paste; it has begun when this returns.
    std::unique_ptr<QProcess> StartPaste(const char* mode) {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QStringLiteral(HALVO_COMPONENT_CHILD),
                     {QStringLiteral("paste"), QString::fromStdString(Path("libA")),
                      QString::fromStdString(Path("libB")), QString::fromLatin1(mode)});
        EXPECT_TRUE(child->waitForStarted(30000));
        // Nothing follows the word on that line, so the rest is empty, and any other text means
        // that the line did not come. Waiting for it keeps process start and tree loading out of
        // the delays that callers count from here.
        EXPECT_EQ(WaitForLine(*child, "pasting"), "");
        return child;
    }

    // The number of "Big" categories in the tree file, at any depth; each
    // must show all files.
    int WholeBigCategories(const std::string& treeFile) {
        // A tree that does not load is reported as a failure and counts as 0, so the caller's sums
        // stay meaningful.
        CDroskTree tree;
        if (!tree.CreateTree(treeFile.c_str())) {
            ADD_FAILURE() << treeFile << " does not load";
            return 0;
        }
        int whole = 0;
        // The walk keeps its own list of nodes still to visit. A node's children are counted and
        // queued in one pass, and its name is looked at only afterwards.
        std::vector<unsigned long long> open{tree.GetRoot()};
        while (!open.empty()) {
            const auto node = open.back();
            open.pop_back();
            int files = 0;
            for (auto c = tree.GetFirstChild(node); c; c = tree.GetNextSibling(c)) {
                open.push_back(c);
                files += tree.GetNodeItem(c).GetNodeType() == DroskNodeFile;
            }
            if (std::string(tree.GetNodeItem(node).GetDisplayName()) == "Big") {
                EXPECT_EQ(files, kFiles) << "a category saved in part in " << treeFile;
                whole += files == kFiles;
            }
        }
        return whole;
    }

    // Every file of libB is whole; after one more save of its tree no hidden
    // temporary is left in either folder.
    void CheckFolders() {
        static const QRegularExpression copyName(QStringLiteral("^(# \\(\\d+\\) of )?(f\\d{4}\\.xml)$"));
        for (const CFolderEntry& entry : CFileSystem::ListFolder(Path("libB").c_str())) {
            // The lock and the journal of the killed paste may stay.
            if (entry.name == "MASTER.tbl" || entry.name == "MASTER.lck" || entry.name == "MASTER.jnl" ||
                entry.name == "other.xml" || entry.name[0] == '.')
                continue;
            const QRegularExpressionMatch m = copyName.match(QString::fromStdString(entry.name));
            ASSERT_TRUE(m.hasMatch()) << "unexpected " << entry.name;
            EXPECT_EQ(ReadText("libB/" + entry.name), Content(m.captured(2).toStdString()))
                << "a partial copy: " << entry.name;
        }
        for (const char* lib : {"libA", "libB"}) {
            CDroskTree tree;
            ASSERT_EQ(tree.CreateTree(Path(std::string(lib) + "/MASTER.tbl").c_str()), 1);
            ASSERT_EQ(tree.SaveTree(Path(std::string(lib) + "/MASTER.tbl").c_str()), 1);
            for (const CFolderEntry& entry : CFileSystem::ListFolder(Path(lib).c_str()))
                EXPECT_NE(entry.name[0], '.') << "left behind in " << lib << ": " << entry.name;
        }
    }

    // After the next change of libB's tree, made in a window: every copy in
    // the folder is one the tree file names, every file the tree file names
    // is there, and no journal is left.
    void CheckAfterNextChange() {
        {
            CScriptedModal modal;
            CHalvoCtrl control;
            control.CreateTree(Path("libB/MASTER.tbl").c_str(), Path("libB").c_str(), "", 0, nullptr, 0);
            ASSERT_EQ(control.DoNewCategory(control.GetRootItem()), 1);
            EXPECT_TRUE(modal.boxes.empty()) << modal.boxes.front().text.toStdString();
        }
        CDroskTree tree;
        ASSERT_EQ(tree.CreateTree(Path("libB/MASTER.tbl").c_str()), 1);
        std::set<std::string> named;
        for (const auto node : AllNodes(tree)) {
            if (tree.GetNodeItem(node).GetNodeType() == DroskNodeFile)
                named.insert(tree.GetNodeItem(node).GetKey());
        }
        for (const std::string& key : named)
            EXPECT_TRUE(FileExists("libB/" + key)) << "an item names a missing copy: " << key;
        int orphans = 0;
        for (const CFolderEntry& entry : CFileSystem::ListFolder(Path("libB").c_str())) {
            if (entry.isFolder || entry.name[0] == '.' || entry.name == "MASTER.tbl" ||
                entry.name == "other.xml")
                continue;
            orphans += named.count(entry.name) == 0;
        }
        EXPECT_EQ(orphans, 0) << "copies no tree names";
    }

    // Kills the child's action of the mode at random moments, rounds times:
    // anywhere in it, in its last third, where the tree files are saved, and
    // the moment the first tree file is replaced. After each kill the files
    // are whole, no category is lost, and the next change of the target's
    // tree leaves no orphan copy and no item naming a missing one.
    void KillRounds(const char* mode, int rounds, std::mt19937& random) {
        SCOPED_TRACE(mode);
        // An undo takes the category away again; a drop, and a paste of
        // several files, file the files into the target itself.
        const bool noBig =
            std::string(mode) == "undo" || std::string(mode) == "drop" || std::string(mode) == "several";
        const long long duration = Measure(mode);
        ASSERT_GT(duration, 0);
        EXPECT_EQ(WholeBigCategories(Path("libB/MASTER.tbl")), noBig ? 0 : 1) << "undisturbed";
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            Lay();
            auto child = StartPaste(mode);
            if (round % 4 == 3) {
                KillOnFirstSave(*child);
            } else {
                std::uniform_int_distribution<long long> delay(round % 2 ? duration * 2 / 3 : 0,
                                                               duration * 21 / 20);
                ::usleep(static_cast<useconds_t>(delay(random)));
            }
            child->kill();
            child->waitForFinished(30000);

            const int inA = WholeBigCategories(Path("libA/MASTER.tbl"));
            const int inB = WholeBigCategories(Path("libB/MASTER.tbl"));
            EXPECT_GE(inA + inB, 1) << "the category is lost";
            if (std::string(mode) != "cut") {
                EXPECT_EQ(inA, 1) << "a copy never touches its source";
            }
            CheckFolders();
            CheckAfterNextChange();
        }
    }

    // Kills the child as soon as either tree file has been replaced.
    void KillOnFirstSave(QProcess& child) {
        // A save that puts a new file in place of the old one changes the inode number, which is
        // quicker to poll than the contents. A file that cannot be examined gives 0 and so counts
        // as changed too.
        const auto inode = [this](const char* lib) {
            struct stat st;
            return ::stat(Path(std::string(lib) + "/MASTER.tbl").c_str(), &st) == 0 ? st.st_ino : 0;
        };
        const ino_t a = inode("libA");
        const ino_t b = inode("libB");
        while (child.state() == QProcess::Running && inode("libA") == a && inode("libB") == b)
            ::usleep(20);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    }

    // How long an undisturbed paste of the mode takes, in microseconds.
    long long Measure(const char* mode) {
        // The pasted libraries are left in place, and the test examines them before the next Lay.
        // The clock starts once "pasting" has arrived, the same moment from which the kill delays
        // run.
        Lay();
        auto child = StartPaste(mode);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForLine(*child, "pasted "), "1");
        const auto took = std::chrono::steady_clock::now() - start;
        child->waitForFinished(30000);
        return std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    }
};

TEST_F(PasteKillTest, KilledPastesLeaveNoPartialFileNoTemporaryNoLostCategoryAndNoOrphanCopy) {
    std::mt19937 random(20261224);
    for (const char* mode : {"copy", "cut", "several"})
        KillRounds(mode, 16, random);
}

TEST_F(PasteKillTest, KilledUndosAndRedosOfAPasteLeaveNoOrphanCopyAndNoItemNamingAMissingOne) {
    std::mt19937 random(20270103);
    for (const char* mode : {"undo", "redo"})
        KillRounds(mode, 16, random);
}

TEST_F(PasteKillTest, KilledDropsOfOutsideFilesLeaveNoOrphanCopy) {
    std::mt19937 random(20270104);
    KillRounds("drop", 16, random);
}

} // namespace
