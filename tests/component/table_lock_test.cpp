// The lock file between machines sharing a folder: who holds it, when a lock
// left behind may be taken over, and that one taker wins.
#include "common/full_folder.h"
#include "common/test_env.h"
#include "component/table_lock.h"
#include "platform/lock_holder.h"

#include <QRegularExpression>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Plants PNIDCROS.lck by hand in the test's own folder, so that a test can choose who the lock
// names and how long it has been quiet before CTableLock meets it.
class TableLockTest : public CTestEnv {
protected:
    QString Table() const { return QString::fromStdString(Path("PNIDCROS.tbl")); }

    // A lock file as another holder left it, last changed ageSeconds ago.
    void PlaceLock(const QByteArray& text, long long ageSeconds) const {
        // The text goes in first, because writing changes the modification time and would undo an
        // age set before it.
        WriteText("PNIDCROS.lck", text);
        SetModifiedSecondsAgo("PNIDCROS.lck", ageSeconds);
    }

    // Starts from this process's own holder, so that fields not replaced here, such as since, keep
    // values CLockHolder itself made. The boot id is a parameter, so that a line can come from
    // this machine before a restart.
    static QByteArray Line(const QString& host, long long pid, const QByteArray& boot) {
        CLockHolder holder = CLockHolder::Me();
        holder.user = QStringLiteral("ann");
        holder.host = host;
        holder.pid = pid;
        holder.bootId = boot;
        return holder.Line();
    }
};

TEST_F(TableLockTest, TheLockFileNamesItsHolderAndGoesOnRelease) {
    CTableLock lock(Table());
    ASSERT_TRUE(lock.Acquire());
    CLockHolder holder;
    ASSERT_TRUE(CLockHolder::Parse(ReadText("PNIDCROS.lck"), &holder));
    EXPECT_EQ(holder.pid, ::getpid());
    EXPECT_EQ(holder.host, CLockHolder::HostName());
    EXPECT_EQ(holder.bootId, CLockHolder::BootId());
    EXPECT_LE(std::abs(holder.since - static_cast<long long>(::time(nullptr))), 2);

    // Another editor finds it busy and can name the holder.
    const pid_t child = ::fork();
    // The child answers by its exit status, since a failed expectation in it would not reach the
    // parent's results. _exit runs no destructors, so the child's copies of lock and of the
    // fixture clean up nothing.
    if (child == 0) {
        // (A fresh process holds nothing of its parent's.)
        CTableLock other(QString::fromStdString(Path("PNIDCROS.tbl")));
        ::_exit(other.TryAcquire() == CTableLock::ETry::Busy && other.HolderKnown() &&
                        other.Holder().pid == holder.pid
                    ? 0
                    : 1);
    }
    int status = 0;
    // Waiting comes before Release, or the child could try after the lock has gone and find it
    // free.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    lock.Release();
    EXPECT_FALSE(FileExists("PNIDCROS.lck"));
}

// A disk too full for the holder's line: the lock holds all the same, keeps
// another editor out, and goes on release, so that the save it guards is
// what tells the user the disk is full.
TEST_F(TableLockTest, OnAFullDiskTheLockHoldsWithoutItsLineAndGoesOnRelease) {
    MakeFolder("full");
    const std::string table = Path("full/PNIDCROS.tbl");
    // The last callable returns 0 or the number of the step that failed, which the message at the
    // end explains.
    const int status = RunWithFullFolder(
        Path("full"), [] {},
        [&] {
            CTableLock lock(QString::fromStdString(table));
            if (!lock.Acquire())
                return 1;
            if (!FileExists("full/PNIDCROS.lck"))
                return 2;
            const pid_t other = ::fork();
            if (other == 0) {
                CTableLock second(QString::fromStdString(table));
                ::_exit(second.TryAcquire() == CTableLock::ETry::Busy ? 0 : 1);
            }
            int otherStatus = 0;
            ::waitpid(other, &otherStatus, 0);
            if (!WIFEXITED(otherStatus) || WEXITSTATUS(otherStatus) != 0)
                return 3;
            lock.Release();
            return FileExists("full/PNIDCROS.lck") ? 4 : 0;
        });
    if (status == kNoFullFolder)
        GTEST_SKIP() << "no full file system can be made here";
    EXPECT_EQ(status, 0) << "1: not taken, 2: no lock file, 3: another editor got in, 4: left behind";
}

TEST_F(TableLockTest, TheBusyTextNamesUserHostAndTime) {
    // Another host and age 0: within the limit, so the answer is Busy whatever process 4242 is
    // here.
    PlaceLock(Line(QStringLiteral("drafting-7"), 4242, "b00t"), 0);
    CTableLock lock(Table());
    ASSERT_EQ(lock.TryAcquire(), CTableLock::ETry::Busy);
    EXPECT_TRUE(lock.BusyText().contains(QRegularExpression(
        QStringLiteral("PNIDCROS\\.tbl\" is being changed by ann on drafting-7 since \\d\\d:\\d\\d:\\d\\d"))))
        << lock.BusyText().toStdString();
}

TEST_F(TableLockTest, ALockLeftBehindIsTakenOverOnlyWhenItsHolderIsGone) {
    const int stale = CLockHolder::StaleSeconds();
    const QString here = CLockHolder::HostName();
    const QByteArray boot = CLockHolder::BootId();
    struct Case {
        const char* what;
        QByteArray text;
        long long age;
        bool taken;
    };
    // On this machine the process and the boot id decide, not the age: a live parent keeps its
    // lock at ten times the limit, an ended process loses it at age 0. Under another host the same
    // ended pid stays Busy at age 0, as a pid says nothing across machines. There the age decides,
    // tested five seconds either side of the limit to leave a slow run some room.
    const std::vector<Case> cases = {
        {"this machine, process gone", Line(here, EndedPid(), boot), 0, true},
        {"this machine, process alive", Line(here, ::getppid(), boot), stale * 10, false},
        {"this machine before a restart", Line(here, ::getppid(), "0ther-b00t"), 0, true},
        {"another machine, fresh", Line(QStringLiteral("elsewhere"), EndedPid(), boot), 0, false},
        {"another machine, just inside the limit", Line(QStringLiteral("elsewhere"), 1, boot), stale - 5,
         false},
        {"another machine, quiet too long", Line(QStringLiteral("elsewhere"), 1, boot), stale + 5, true},
        {"an older program's, nobody flocks it", "12345\nghost\n", 0, true},
        {"empty, being made this instant", "", 0, false},
        {"empty, left long ago", "", 10, true},
    };
    for (const Case& c : cases) {
        PlaceLock(c.text, c.age);
        CTableLock lock(Table());
        const CTableLock::ETry result = lock.TryAcquire();
        EXPECT_EQ(result, c.taken ? CTableLock::ETry::Taken : CTableLock::ETry::Busy) << c.what;
        CLockHolder holder;
        // The file is checked as well as the answer: Taken must have put this process's line in
        // it, Busy must not.
        const bool mine = CLockHolder::Parse(ReadText("PNIDCROS.lck"), &holder) && holder.pid == ::getpid();
        EXPECT_EQ(mine, c.taken) << c.what;
        lock.Release();
        ::unlink(Path("PNIDCROS.lck").c_str());
        ::unlink(Path(".PNIDCROS.lck.brk").c_str());
    }

    // Where flock tells, a file someone flocks is never taken, whatever it holds.
    PlaceLock("12345\nghost\n", 0);
    // The text and age are those of the older program's case above, which is taken, so Busy here
    // can come only from the flock.
    const int fd = ::open(Path("PNIDCROS.lck").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        CTableLock lock(QString::fromStdString(Path("PNIDCROS.tbl")));
        ::_exit(lock.TryAcquire() == CTableLock::ETry::Busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(fd);
}

TEST_F(TableLockTest, OfManyTakersOfOneStaleLockOneWins) {
    const long long quiet = CLockHolder::StaleSeconds() + 30;
    // Takers collide only by timing, so a single round could pass by luck.
    for (int round = 0; round < 12; ++round) {
        PlaceLock(Line(QStringLiteral("gone-machine"), 77, "b00t"), quiet);
        // The pipe is the starting gate: nothing is written to it, and the children's reads return
        // when its last write end closes.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> takers;
        for (int i = 0; i < 6; ++i) {
            const pid_t pid = ::fork();
            // The child closes its own write end first, or it would hold the gate shut itself and
            // its read would never end.
            if (pid == 0) {
                ::close(go[1]);
                char c;
                (void)!::read(go[0], &c, 1);
                CTableLock lock(QString::fromStdString(Path("PNIDCROS.tbl")));
                const bool taken = lock.TryAcquire() == CTableLock::ETry::Taken;
                // The winner holds on while the others try.
                if (taken)
                    ::usleep(300 * 1000);
                ::_exit(taken ? 1 : 0);
            }
            takers.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]); // all start at once
        int winners = 0;
        for (const pid_t pid : takers) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            // The exit status is 1 for a taker that won and 0 otherwise, so the sum counts the
            // winners.
            winners += WEXITSTATUS(status);
        }
        EXPECT_EQ(winners, 1) << "round " << round;
        ::unlink(Path("PNIDCROS.lck").c_str());
        EXPECT_FALSE(FileExists(".PNIDCROS.lck.brk")) << "round " << round;
    }
}

TEST_F(TableLockTest, AReleaseLeavesALockItNoLongerHolds) {
    // A holder that stalled past the limit was taken over; its release must
    // not remove the lock of the holder after it.
    CTableLock lock(Table());
    ASSERT_TRUE(lock.Acquire());
    // Unlinking before writing gives the name a new file instead of changing the one lock made, as
    // when another holder has taken over.
    const QByteArray next = Line(QStringLiteral("elsewhere"), 99, "b00t");
    ::unlink(Path("PNIDCROS.lck").c_str());
    WriteText("PNIDCROS.lck", next);
    lock.Release();
    EXPECT_EQ(ReadText("PNIDCROS.lck"), next);
}

} // namespace
