// Pipes, links and temporaries at the file-system boundary: nothing waits on
// a pipe, a save keeps a link, and what a killed save leaves is cleared.
#include "common/bounded_child.h"
#include "common/test_env.h"
#include "component/table_lock.h"
#include "platform/file_system.h"
#include "platform/lock_holder.h"

#include <halvo/component.h>

#include <QFileInfo>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PipesAndLinksTest : public CTestEnv {
protected:
    void MakeFifo(const std::string& relative) const {
        ASSERT_EQ(::mkfifo(Path(relative).c_str(), 0666), 0) << relative;
    }

    // Another program changed the folder: its times are not those this
    // process's own changes left, even within one tick of the clock.
    void MarkForeignChange(const std::string& folder) const { SetModifiedSecondsAgo(folder, 30); }

    // Hidden names in the folder other than the ones given.
    std::vector<std::string> HiddenNames(const std::string& folder) const {
        std::vector<std::string> names;
        for (const CFolderEntry& entry : CFileSystem::ListFolder(Path(folder).c_str()))
            if (!entry.name.empty() && entry.name[0] == '.')
                names.push_back(entry.name);
        return names;
    }
};

TEST_F(PipesAndLinksTest, PipesAreRefusedAtOnce) {
    MakeFolder("lib");
    MakeFifo("lib/pipe.tbl");
    WriteText("lib/real.tbl", "real");
    const std::string pipe = Path("lib/pipe.tbl");
    // Each runs in a child with a time limit: a wait on the pipe fails the test.
    EXPECT_EQ(RunInBoundedChild([&] {
                  bool ok = true;
                  const QByteArray bytes = CFileSystem::ReadFile(pipe.c_str(), &ok);
                  return !ok && bytes.isEmpty() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(RunInBoundedChild([&] { return CFileSystem::WriteFileAtomic(pipe.c_str(), "x") ? 1 : 0; }), 0);
    EXPECT_EQ(RunInBoundedChild([&] {
                  return CFileSystem::CopyFile(pipe.c_str(), Path("lib/copy.tbl").c_str(), true) ? 1 : 0;
              }),
              0);
    EXPECT_EQ(RunInBoundedChild([&] {
                  return CFileSystem::CopyFile(Path("lib/real.tbl").c_str(), pipe.c_str(), false) ? 1 : 0;
              }),
              0);
    EXPECT_FALSE(FileExists("lib/copy.tbl"));
    struct stat st;
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(PipesAndLinksTest, TablesAndTreesThatArePipesLoadAsEmptyAndAreNotSaved) {
    MakeFolder("lib");
    MakeFifo("lib/PNIDCROS.tbl");
    MakeFifo("lib/MASTER.tbl");
    const std::string table = WinPath("lib\\PNIDCROS.tbl");
    const std::string tree = WinPath("lib\\MASTER.tbl");
    EXPECT_EQ(RunInBoundedChild([&] {
                  CDroskDefault whole, one;
                  const int a = whole.OpenDefault(table.c_str());
                  const int b = one.OpenDefault(table.c_str(), "P");
                  CDroskTree t;
                  const int c = t.CreateTree(tree.c_str());
                  return a == 0 && b == 0 && c == 0 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(RunInBoundedChild([&] {
                  CDroskDefault edit;
                  edit.OpenDefaultForEdit(table.c_str());
                  edit.AddComponent("P")->InsertItem("p.xml", "", nullptr);
                  CDroskTree t;
                  CDroskTreeNode root;
                  root.SetNodeType(DroskNodeCategory);
                  t.Insert(root, 0, 0);
                  return edit.SaveDefault(table.c_str()) == 0 && t.SaveTree(tree.c_str()) == 0 ? 0 : 1;
              }),
              0);
}

TEST_F(PipesAndLinksTest, LockFilesThatArePipesOrLinksFailTheEditClearly) {
    MakeFolder("lib");
    MakeFolder("elsewhere");
    const std::string table = WinPath("lib\\PNIDCROS.tbl");
    const auto edit = [&] {
        CDroskDefault d;
        d.OpenDefaultForEdit(table.c_str());
        d.AddComponent("P")->InsertItem("p.xml", "", nullptr);
        return d.SaveDefault(table.c_str());
    };

    // A link as the lock would make the edit create a file outside the library.
    ASSERT_EQ(::symlink(Path("elsewhere/made.lck").c_str(), Path("lib/PNIDCROS.lck").c_str()), 0);
    EXPECT_EQ(RunInBoundedChild([&] { return edit() == 0 ? 0 : 1; }), 0);
    EXPECT_FALSE(FileExists("elsewhere/made.lck"));
    EXPECT_FALSE(FileExists("lib/PNIDCROS.tbl"));

    ASSERT_EQ(::unlink(Path("lib/PNIDCROS.lck").c_str()), 0);
    MakeFifo("lib/PNIDCROS.lck");
    EXPECT_EQ(RunInBoundedChild([&] { return edit() == 0 ? 0 : 1; }), 0);
    EXPECT_FALSE(FileExists("lib/PNIDCROS.tbl"));

    // With a real lock file again the edit goes through.
    ASSERT_EQ(::unlink(Path("lib/PNIDCROS.lck").c_str()), 0);
    EXPECT_EQ(edit(), 1);
    CDroskDefault check;
    ASSERT_EQ(check.OpenDefault(table.c_str()), 1);
    EXPECT_NE(check.GetComponent("P"), nullptr);
}

TEST_F(PipesAndLinksTest, AnEditThroughALinkLocksBesideTheFileItReplaces) {
    WriteText("shared/PNIDCROS.tbl", "");
    MakeFolder("lib");
    ASSERT_EQ(::symlink(Path("shared/PNIDCROS.tbl").c_str(), Path("lib/PNIDCROS.tbl").c_str()), 0);
    CTableLock lock(QString::fromStdString(Path("lib/PNIDCROS.tbl")));
    ASSERT_TRUE(lock.Acquire());
    // An editor of the file itself finds it locked, wherever it runs.
    EXPECT_FALSE(FileExists("lib/PNIDCROS.lck"));
    const int fd = ::open(Path("shared/PNIDCROS.lck").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    lock.Release();
    EXPECT_FALSE(FileExists("shared/PNIDCROS.lck"));
}

TEST_F(PipesAndLinksTest, SavingALinkedFileReplacesItsTargetAndKeepsTheLink) {
    WriteText("shared/PNIDCROS.tbl", "old");
    MakeFolder("lib");
    ASSERT_EQ(::symlink(Path("shared/PNIDCROS.tbl").c_str(), Path("lib/PNIDCROS.tbl").c_str()), 0);
    struct stat before;
    ASSERT_EQ(::stat(Path("shared/PNIDCROS.tbl").c_str(), &before), 0);

    EXPECT_TRUE(CFileSystem::WriteFileAtomic(WinPath("lib\\PNIDCROS.tbl").c_str(), "new"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("lib/PNIDCROS.tbl"))).isSymLink());
    EXPECT_EQ(ReadText("shared/PNIDCROS.tbl"), "new");
    struct stat after;
    ASSERT_EQ(::stat(Path("shared/PNIDCROS.tbl").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced whole, not written in place";
    EXPECT_TRUE(HiddenNames("shared").empty());

    // The same for a replacing copy.
    WriteText("source.tbl", "copied");
    EXPECT_TRUE(CFileSystem::CopyFile(Path("source.tbl").c_str(), Path("lib/PNIDCROS.tbl").c_str(), false));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("lib/PNIDCROS.tbl"))).isSymLink());
    EXPECT_EQ(ReadText("shared/PNIDCROS.tbl"), "copied");

    // A link that leads nowhere is not followed into a new file.
    ASSERT_EQ(::symlink(Path("gone/x.tbl").c_str(), Path("lib/dangling.tbl").c_str()), 0);
    EXPECT_FALSE(CFileSystem::WriteFileAtomic(Path("lib/dangling.tbl").c_str(), "x"));
    EXPECT_FALSE(FileExists("gone"));
}

TEST_F(PipesAndLinksTest, TheNextSaveClearsTemporariesOfDeadWritersOnly) {
    WriteText("lib/MASTER.tbl", "v1");
    // What a save killed between naming its temporary and renaming it leaves.
    WriteText("lib/.MASTER.tbl.0.tmp", "whole copy");
    WriteText("lib/.MASTER.tbl.3.tmp", "another");
    // A writer still at work holds its temporary's lock.
    WriteText("lib/.MASTER.tbl.1.tmp", "in progress");
    const int held = ::open(Path("lib/.MASTER.tbl.1.tmp").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Another file's temporaries are not this save's business.
    WriteText("lib/.OTHER.tbl.0.tmp", "other");

    EXPECT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "v2"));
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), "v2");
    EXPECT_FALSE(FileExists("lib/.MASTER.tbl.0.tmp"));
    EXPECT_FALSE(FileExists("lib/.MASTER.tbl.3.tmp"));
    EXPECT_TRUE(FileExists("lib/.MASTER.tbl.1.tmp"));
    EXPECT_TRUE(FileExists("lib/.OTHER.tbl.0.tmp"));
    ::close(held);

    // A replacing copy clears them the same way.
    WriteText("lib/.work.nbs.0.tmp", "stale");
    WriteText("model.nbs", "model");
    EXPECT_TRUE(CFileSystem::CopyFile(Path("model.nbs").c_str(), Path("lib/work.nbs").c_str(), false));
    EXPECT_TRUE(CFileSystem::CopyFile(Path("model.nbs").c_str(), Path("lib/work.nbs").c_str(), false));
    EXPECT_FALSE(FileExists("lib/.work.nbs.0.tmp"));
}

TEST_F(PipesAndLinksTest, ADeadWritersTemporaryIsClearedWhicheverFileOfTheFolderWasSavedSince) {
    WriteText("lib/MASTER.tbl", "v1");
    WriteText("lib/OTHER.tbl", "o1");
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "v2"));
    // Another program's writer dies leaving its temporary; the folder's
    // times show the change (past the clock tick of the save above).
    WriteText("lib/.MASTER.tbl.0.tmp", "whole copy");
    MarkForeignChange("lib");
    // Another file of the folder is saved first: its look at the folder is
    // one for every file's temporaries.
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/OTHER.tbl").c_str(), "o2"));
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "v3"));
    EXPECT_FALSE(FileExists("lib/.MASTER.tbl.0.tmp"));
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), "v3");
}

TEST_F(PipesAndLinksTest, AListingOfTheFolderIsALookForDeadWritersTemporaries) {
    WriteText("lib/MASTER.tbl", "v1");
    WriteText("lib/.MASTER.tbl.0.tmp", "whole copy");
    WriteText("lib/.MASTER.tbl.1.tmp", "in progress");
    const int held = ::open(Path("lib/.MASTER.tbl.1.tmp").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A tree load lists its folder; the saves after it judge what it found.
    ASSERT_FALSE(HiddenNames("lib").empty());
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "v2"));
    EXPECT_FALSE(FileExists("lib/.MASTER.tbl.0.tmp"));
    EXPECT_TRUE(FileExists("lib/.MASTER.tbl.1.tmp"));
    // The live writer is at work still: its temporary stays, save after save.
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "v3"));
    EXPECT_TRUE(FileExists("lib/.MASTER.tbl.1.tmp"));
    // Once it is gone, with the folder untouched since, the next save clears it.
    ::close(held);
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "v4"));
    EXPECT_FALSE(FileExists("lib/.MASTER.tbl.1.tmp"));
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), "v4");
}

TEST_F(PipesAndLinksTest, TemporariesOfOtherMachinesAreJudgedAsLocksAre) {
    WriteText("lib/MASTER.tbl", "v1");
    const std::string here = CLockHolder::HostName().toStdString();
    const std::string boot = CLockHolder::BootId().left(8).toStdString();
    const long long dead = EndedPid();
    const long long stale = CLockHolder::StaleSeconds();
    struct Case {
        const char* what;
        std::string name;
        long long age;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"this machine, writer gone", here + "." + std::to_string(dead) + "." + boot + ".0", 0, true},
        {"this machine, writer alive", here + "." + std::to_string(::getppid()) + "." + boot + ".1",
         stale * 2, false},
        {"this machine, before a restart", here + "." + std::to_string(::getppid()) + ".0ddb00t0.2", 0, true},
        {"another machine, at work", "drafting-7.4242." + boot + ".0", stale - 5, false},
        {"another machine, quiet too long", "drafting-7.4242." + boot + ".1", stale + 5, true},
        {"another form of name", "drafting-7.notapid." + boot + ".1", stale * 10, false},
    };
    for (const Case& c : cases) {
        const std::string name = "lib/.MASTER.tbl." + c.name + ".tmp";
        WriteText(name, "a copy");
        ASSERT_NO_FATAL_FAILURE(SetModifiedSecondsAgo(name, c.age));
    }
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "v2"));
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), "v2");
    for (const Case& c : cases)
        EXPECT_EQ(FileExists("lib/.MASTER.tbl." + c.name + ".tmp"), !c.removed) << c.what;
}

TEST_F(PipesAndLinksTest, AKilledReplacingCopyLeavesNoPartialTemporary) {
    // A large model, so that kills fall in the middle of the copy.
    std::string block(1 << 20, 'm');
    QByteArray big;
    for (int i = 0; i < 48; ++i)
        big += QByteArray::fromStdString(block);
    WriteText("model.nbs", big);
    WriteText("work/model.nbs", "old working copy");
    const std::string from = Path("model.nbs");
    const std::string to = Path("work/model.nbs");
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;)
                dir_copy_file(from.c_str(), to.c_str());
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 1500));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The working copy is the old one or the new one, whole.
        const QByteArray now = ReadText("work/model.nbs");
        EXPECT_TRUE(now == big || now == "old working copy") << "round " << round << ": " << now.size();
        // At most a whole temporary waits in a slot, never a partial one.
        for (const std::string& name : HiddenNames("work")) {
            EXPECT_EQ(ReadText("work/" + name).size(), big.size()) << name;
        }
    }
    ASSERT_EQ(dir_copy_file(from.c_str(), to.c_str()), 1);
    EXPECT_TRUE(HiddenNames("work").empty());
}

} // namespace
