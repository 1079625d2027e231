#include "common/test_env.h"
#include "platform/file_system.h"
#include "platform/folder_cache.h"

#include <QFile>

#include <fcntl.h>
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

} // namespace
