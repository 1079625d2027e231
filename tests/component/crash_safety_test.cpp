#include "common/test_env.h"
#include "platform/file_system.h"
#include "crash_content.h"

#include <halvo/component.h>

#include <QProcess>

#include <chrono>
#include <csignal>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

class CrashSafetyTest : public CTestEnv {};

// Reads the child's lines until one starts with the prefix; its rest.
std::string WaitForLine(QProcess& child, const std::string& prefix) {
    for (;;) {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(30000))
                return "(no line: " + child.readAllStandardError().toStdString() + ")";
        }
        const std::string line = child.readLine().trimmed().toStdString();
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    }
}

TEST_F(CrashSafetyTest, KilledSavesLeaveWholeOldOrNewFiles) {
    const std::string tree = Path("MASTER.tbl");
    const std::string table = Path("PNIDCROS.tbl");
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
    std::chrono::microseconds round{0};
    int lastTree = 0;
    int lastTable = 0;
    int broken = 0;
    const int kills = 200;
    for (int i = 0; i < kills; ++i) {
        server.write(QByteArray("go ") + QByteArray::number(std::max(lastTree, lastTable) + 1) + "\n");
        const std::string pidText = WaitForLine(server, "pid ");
        const pid_t pid = static_cast<pid_t>(std::atol(pidText.c_str()));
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
        ASSERT_EQ(WaitForLine(server, "reaped "), pidText);

        const int treeVersion = crash_content::TreeVersion(tree);
        const int tableVersion = crash_content::DefaultsVersion(table);
        if (treeVersion < lastTree || tableVersion < lastTable) {
            ++broken;
            ADD_FAILURE() << "after kill " << i << ": tree " << treeVersion << " (was " << lastTree
                          << "), table " << tableVersion << " (was " << lastTable << ")";
            continue;
        }
        lastTree = treeVersion;
        lastTable = tableVersion;
    }
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_EQ(broken, 0);
    // The workers got on with their work between the kills.
    EXPECT_GT(lastTree, kills / 4);
    EXPECT_GT(lastTable, kills / 4);
    // A killed save leaves no half-written temporary that a library listing
    // would show: at most the lock file and hidden names stay beside the files.
    for (const CFolderEntry& entry : CFileSystem::ListFolder(Path("").c_str())) {
        if (entry.name.empty() || entry.name[0] == '.' || entry.isFolder)
            continue;
        const bool known = entry.name == "MASTER.tbl" || entry.name == "PNIDCROS.tbl" ||
                           entry.name == "PNIDCROS.lck";
        EXPECT_TRUE(known) << "left behind: " << entry.name;
    }
    // The lock file of the table may stay behind a killed save; the next
    // save takes the lock all the same.
    ASSERT_EQ(crash_content::SaveDefaultsVersion(table, lastTable + 1), 1);
    EXPECT_EQ(crash_content::DefaultsVersion(table), lastTable + 1);
}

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
    EXPECT_EQ(d.GetComponentCount(), 4 * kPerProcess + 1);
    CDroskComponent* counter = d.GetComponent("Counter");
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(counter->GetItemCount(), 1);
    EXPECT_EQ(counter->GetItem(0)->GetData(), 2 * kPerProcess);
    EXPECT_FALSE(FileExists("PNIDCROS.lck"));
}

} // namespace
