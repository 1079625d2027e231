#include "common/own_file_system.h"
#include "common/test_env.h"
#include "platform/file_system.h"
#include "platform/folder_cache.h"

#include <QFile>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderCacheTest : public CTestEnv {
protected:
    // What a name in the folder resolves to, as the boundary finds it.
    std::string Resolved(const std::string& relative) const {
        return CFileSystem::NativePath(WinPath(relative)).toStdString();
    }
    // Creates and removes files the way another program does, behind the boundary.
    void Create(const std::string& relative) const {
        const int fd = ::open(Path(relative).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << relative;
        ::close(fd);
    }
    void Remove(const std::string& relative) const { ASSERT_EQ(::unlink(Path(relative).c_str()), 0); }
    bool KeptByNotices(const std::string& relative) const {
        return CFolderCache::IsKeptByNotices(QString::fromStdString(Path(relative)));
    }
};

TEST_F(FolderCacheTest, ChangesByOthersAreSeenAtOnceWhateverTheClock) {
    MakeFolder("lib");
    // The folder is listed for a name that is not there.
    EXPECT_EQ(Resolved("lib\\pump.xml"), Path("lib/pump.xml"));
    // Within the same clock tick as the listing, another program adds,
    // renames and removes files under other letters.
    Create("lib/PUMP.xml");
    EXPECT_EQ(Resolved("lib\\pump.xml"), Path("lib/PUMP.xml"));
    ASSERT_EQ(::rename(Path("lib/PUMP.xml").c_str(), Path("lib/Valve.XML").c_str()), 0);
    EXPECT_EQ(Resolved("lib\\pump.xml"), Path("lib/pump.xml"));
    EXPECT_EQ(Resolved("lib\\valve.xml"), Path("lib/Valve.XML"));
    Remove("lib/Valve.XML");
    EXPECT_EQ(Resolved("lib\\valve.xml"), Path("lib/valve.xml"));
    EXPECT_FALSE(CFileSystem::Exists(WinPath("lib\\VALVE.xml").c_str()));
}

TEST_F(FolderCacheTest, OfNamesThatDifferInCaseTheFirstStandsForAllUntilItGoes) {
    MakeFolder("lib");
    Create("lib/Valve.xml");
    EXPECT_EQ(Resolved("lib\\valve.XML"), Path("lib/Valve.xml"));
    // Another spelling that sorts first takes over, and the one left when
    // it goes stands for the name again.
    Create("lib/VALVE.xml");
    EXPECT_EQ(Resolved("lib\\valve.XML"), Path("lib/VALVE.xml"));
    Remove("lib/VALVE.xml");
    EXPECT_EQ(Resolved("lib\\valve.XML"), Path("lib/Valve.xml"));
    Remove("lib/Valve.xml");
    EXPECT_EQ(Resolved("lib\\valve.XML"), Path("lib/valve.XML"));
}

TEST_F(FolderCacheTest, AFolderPutInThePlaceOfAnotherIsListedAnew) {
    MakeFolder("lib");
    Create("lib/Pump.xml");
    EXPECT_EQ(Resolved("lib\\pump.xml"), Path("lib/Pump.xml"));
    ASSERT_EQ(::rename(Path("lib").c_str(), Path("old").c_str()), 0);
    MakeFolder("lib");
    Create("lib/PUMP.xml");
    EXPECT_EQ(Resolved("lib\\pump.xml"), Path("lib/PUMP.xml"));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("lib/PUMP.xml"))));
    ASSERT_EQ(::rmdir(Path("lib").c_str()), 0);
    EXPECT_FALSE(CFileSystem::Exists(WinPath("lib\\pump.xml").c_str()));
}

TEST_F(FolderCacheTest, ThisProcesssOwnChangesNeedNoNewListing) {
    MakeFolder("lib");
    for (int i = 0; i < 20; ++i)
        WriteText("lib/Drawing-" + std::to_string(i) + ".xml", "x");
    WriteText("lib/MASTER.tbl", "{}");
    EXPECT_EQ(Resolved("lib\\new.xml"), Path("lib/new.xml"));
    if (!KeptByNotices("lib"))
        GTEST_SKIP() << "the test folder's file system sends no change notices";
    const unsigned long long listings = CFolderCache::GetListingCount();

    // Saves (through a temporary beside the file), a lock file made and
    // removed, copies, renames and removals.
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(WinPath("lib\\MASTER.tbl").c_str(), "{ }"));
    Create("lib/MASTER.lck");
    Remove("lib/MASTER.lck");
    ASSERT_TRUE(
        CFileSystem::CopyFile(Path("lib/Drawing-1.xml").c_str(), WinPath("lib\\Copy.xml").c_str(), true));
    ASSERT_TRUE(
        CFileSystem::RenameFile(WinPath("lib\\drawing-2.XML").c_str(), WinPath("lib\\Moved.xml").c_str()));
    ASSERT_TRUE(CFileSystem::RemoveFile(WinPath("lib\\drawing-3.xml").c_str()));

    EXPECT_EQ(Resolved("lib\\copy.XML"), Path("lib/Copy.xml"));
    EXPECT_EQ(Resolved("lib\\moved.xml"), Path("lib/Moved.xml"));
    EXPECT_EQ(Resolved("lib\\drawing-2.xml"), Path("lib/drawing-2.xml"));
    EXPECT_FALSE(CFileSystem::Exists(WinPath("lib\\DRAWING-3.xml").c_str()));
    EXPECT_FALSE(CFileSystem::Exists(WinPath("lib\\other.xml").c_str()));
    EXPECT_EQ(CFolderCache::GetListingCount(), listings);
}

TEST_F(FolderCacheTest, WithoutNoticesAFolderChangedWithItsTimePutBackIsListedAnew) {
    // A file system whose changes no notice tells (as a network folder's),
    // where files come as tar, rsync -a and cp -a bring them: each change
    // followed by the folder's old modification time put back.
    MakeFolder("net");
    const int status = RunOnOwnFileSystem(Path("net"), "ramfs", "", [&] {
        const std::string folder = Path("net/lib");
        if (::mkdir(folder.c_str(), 0755) != 0)
            return 100;
        const auto putTimeBack = [&](const struct stat& before) {
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            return ::utimensat(AT_FDCWD, folder.c_str(), times, 0) == 0;
        };
        // Listed when its last change is past a clock tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (Resolved("net/lib\\pump.xml") != Path("net/lib/pump.xml") || KeptByNotices("net/lib"))
            return 101;
        int failures = 0;
        struct stat before;
        ::stat(folder.c_str(), &before);
        const int fd = ::open(Path("net/lib/PUMP.xml").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ::close(fd);
        failures |= !putTimeBack(before) << 0;
        failures |= (Resolved("net/lib\\pump.xml") != Path("net/lib/PUMP.xml")) << 1;
        // At once again, within the same clock tick as that listing.
        ::rename(Path("net/lib/PUMP.xml").c_str(), Path("net/lib/Pump.XML").c_str());
        failures |= !putTimeBack(before) << 2;
        failures |= (Resolved("net/lib\\pump.xml") != Path("net/lib/Pump.XML")) << 3;
        return failures;
    });
    if (status == kNoOwnFileSystem)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(status, 0);
}

} // namespace
