/*
 * Runs four worker processes that set defaults in one project table at the same time, then checks
 * that the finished table holds the entries from all four. The workers block on standard input
 * once started, so the test first launches them, then releases them one after the other, and only
 * then waits for them to end.
 */
#include "common/test_env.h"
#include "default_tables.h"

#include <QProcess>

#include <memory>
#include <string>
#include <vector>

namespace {

using DefaultConcurrency = CTestEnv;

TEST_F(DefaultConcurrency, FourProcessesSettingAtOnceLoseNoEntry) {
    const int kProcesses = 4;
    const int kEach = 100;
    CTableComponent system{"M", {}, {}};
    // The condition K<n> ties a system entry to the project entry a worker writes for it. Worker 1
    // takes n = 1, 5, 9 and so on up to 397, so neighbouring entries come from different
    // processes.
    for (int n = 0; n < kProcesses * kEach; ++n)
        system.entries.push_back({"s" + std::to_string(n) + ".pid", ClassIs("K" + std::to_string(n))});
    WriteDefaultTable(Path("sys/PNIDCROS.tbl"), {system, {"Other", {{"o.pid", ""}}}});
    MakeFolder("proj");
    const std::string project = WinPath("proj/PNIDCROS.tbl");

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kProcesses; ++i) {
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker->start(QStringLiteral(HALVO_EDIT_WORKER),
                      {QString::fromStdString(project), QString::fromStdString(Path("sys/PNIDCROS.tbl")),
                       QStringLiteral("M"), QString::number(i), QString::number(kProcesses),
                       QString::number(kEach)});
        ASSERT_TRUE(worker->waitForStarted());
        workers.push_back(std::move(worker));
    }
    for (auto& worker : workers) {
        // Written now, not when the first wait runs the event loop.
        worker->write("go\n");
        ASSERT_TRUE(worker->waitForBytesWritten());
        worker->closeWriteChannel();
    }
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(300000));
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
    }

    // Every entry is there, in the system table's order.
    const auto entries = ReadDefaultComponent(Path("proj/PNIDCROS.tbl"), "M");
    ASSERT_TRUE(entries.has_value());
    std::vector<CTableEntry> expected;
    for (int n = 0; n < kProcesses * kEach; ++n)
        expected.push_back({"f" + std::to_string(n) + ".pid", ClassIs("K" + std::to_string(n))});
    EXPECT_EQ(entries->size(), expected.size());
    EXPECT_EQ(*entries, expected);
    // The lock file must be gone once the last editor has finished.
    EXPECT_FALSE(FileExists("proj/PNIDCROS.lck"));
}

} // namespace
