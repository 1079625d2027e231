#include "common/test_env.h"
#include "platform/file_system.h"

#include <QFileInfo>

using FileSystemTest = CTestEnv;

TEST_F(FileSystemTest, BackslashesAndLetterCaseResolveToTheStoredName)
{
    WriteText("Lib/Sub/Drawing.XML", "x");
    const std::string asComposed = WinPath("lib\\SUB\\drawing.xml");
    EXPECT_EQ(CFileSystem::NativePath(asComposed).toStdString(), Path("Lib/Sub/Drawing.XML"));
    EXPECT_TRUE(CFileSystem::IsFile(asComposed.c_str()));
    // A missing name keeps its own letters after the resolved folders.
    EXPECT_EQ(CFileSystem::NativePath(WinPath("LIB\\New.xml")).toStdString(), Path("Lib/New.xml"));
}

TEST_F(FileSystemTest, KeysAreConfinedToTheirFolder)
{
    for (const char* bad : {"", ".", "..", "../x", "/etc/passwd", "a/b", "a\\b"})
        EXPECT_FALSE(CFileSystem::IsSafeKey(bad)) << bad;
    EXPECT_FALSE(CFileSystem::IsSafeKey(nullptr));
    EXPECT_TRUE(CFileSystem::IsSafeKey("P-101 pump.xml"));

    WriteText("outside.txt", "keep");
    MakeFolder("lib");
    EXPECT_FALSE(CFileSystem::RemoveFile((Path("lib") + "/../outside.txt").c_str()));
    EXPECT_FALSE(CFileSystem::CopyFile(Path("outside.txt").c_str(), (Path("lib") + "\\..\\copy.txt").c_str(), true));
    EXPECT_EQ(ReadText("outside.txt"), "keep");
    EXPECT_FALSE(FileExists("copy.txt"));
}

TEST_F(FileSystemTest, CopyRefusesToOverwriteAndRenameRefusesTakenNames)
{
    WriteText("a.txt", "A");
    WriteText("b.txt", "B");
    EXPECT_FALSE(CFileSystem::CopyFile(Path("a.txt").c_str(), Path("b.txt").c_str(), true));
    EXPECT_EQ(ReadText("b.txt"), "B");
    EXPECT_TRUE(CFileSystem::CopyFile(Path("a.txt").c_str(), Path("c.txt").c_str(), true));
    EXPECT_EQ(ReadText("c.txt"), "A");
    EXPECT_FALSE(CFileSystem::RenameFile(Path("a.txt").c_str(), Path("b.txt").c_str()));
    EXPECT_TRUE(CFileSystem::RenameFile(Path("a.txt").c_str(), Path("d.txt").c_str()));
    EXPECT_FALSE(FileExists("a.txt"));
    EXPECT_EQ(ReadText("d.txt"), "A");
}

TEST_F(FileSystemTest, AtomicWriteReplacesWholeAndListingReportsFailure)
{
    WriteText("t/file.tbl", "old");
    EXPECT_TRUE(CFileSystem::WriteFileAtomic(Path("t/file.tbl").c_str(), "new contents"));
    EXPECT_EQ(ReadText("t/file.tbl"), "new contents");
    // A folder that does not exist cannot take the file, and nothing appears.
    EXPECT_FALSE(CFileSystem::WriteFileAtomic(Path("missing/file.tbl").c_str(), "x"));
    EXPECT_FALSE(FileExists("missing"));

    bool ok = true;
    EXPECT_TRUE(CFileSystem::ListFolder(Path("nowhere").c_str(), &ok).empty());
    EXPECT_FALSE(ok);
    const auto entries = CFileSystem::ListFolder(Path("t").c_str(), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "file.tbl");
}
