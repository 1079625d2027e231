#include "common/test_env.h"
#include "platform/file_system.h"

#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using FileSystemTest = CTestEnv;

TEST_F(FileSystemTest, BackslashesAndLetterCaseResolveToTheStoredName) {
    WriteText("Lib/Sub/Drawing.XML", "x");
    const std::string asComposed = WinPath("lib\\SUB\\drawing.xml");
    EXPECT_EQ(CFileSystem::NativePath(asComposed).toStdString(), Path("Lib/Sub/Drawing.XML"));
    EXPECT_TRUE(CFileSystem::IsFile(asComposed.c_str()));
    // A missing name keeps its own letters after the resolved folders.
    EXPECT_EQ(CFileSystem::NativePath(WinPath("LIB\\New.xml")).toStdString(), Path("Lib/New.xml"));
}

TEST_F(FileSystemTest, KeysAreConfinedToTheirFolder) {
    for (const char* bad : {"", ".", "..", "../x", "/etc/passwd", "a/b", "a\\b"})
        EXPECT_FALSE(CFileSystem::IsSafeKey(bad)) << bad;
    EXPECT_FALSE(CFileSystem::IsSafeKey(nullptr));
    EXPECT_TRUE(CFileSystem::IsSafeKey("P-101 pump.xml"));

    WriteText("outside.txt", "keep");
    MakeFolder("lib");
    EXPECT_FALSE(CFileSystem::RemoveFile((Path("lib") + "/../outside.txt").c_str()));
    EXPECT_FALSE(
        CFileSystem::CopyFile(Path("outside.txt").c_str(), (Path("lib") + "\\..\\copy.txt").c_str(), true));
    EXPECT_EQ(ReadText("outside.txt"), "keep");
    EXPECT_FALSE(FileExists("copy.txt"));
}

TEST_F(FileSystemTest, CopyRefusesToOverwriteAndRenameRefusesTakenNames) {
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
    // A name taken under other letters is taken too: no second spelling appears.
    EXPECT_FALSE(CFileSystem::RenameFile(Path("d.txt").c_str(), Path("B.TXT").c_str()));
    EXPECT_FALSE(FileExists("B.TXT"));
    EXPECT_EQ(ReadText("b.txt"), "B");
    EXPECT_TRUE(CFileSystem::RenameFile(Path("d.txt").c_str(), Path("D.TXT").c_str()));
    EXPECT_EQ(ReadText("D.TXT"), "A");
    EXPECT_FALSE(FileExists("d.txt"));
}

TEST_F(FileSystemTest, AtomicWriteReplacesWholeAndListingReportsFailure) {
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

// A name as long as the file system allows is replaced like any other: the
// new version's temporary name beside it must not be longer than that.
TEST_F(FileSystemTest, FilesWithTheLongestNamesAreReplacedToo) {
    for (const size_t length : {240u, 249u, 250u, 255u}) {
        const std::string name = "long/" + std::string(length - 4, 'n') + ".xml";
        WriteText(name, "old");
        EXPECT_TRUE(CFileSystem::WriteFileAtomic(Path(name).c_str(), "new contents")) << length;
        EXPECT_EQ(ReadText(name), "new contents") << length;
        WriteText("source.xml", "copied");
        EXPECT_TRUE(CFileSystem::CopyFile(Path("source.xml").c_str(), Path(name).c_str(), false)) << length;
        EXPECT_EQ(ReadText(name), "copied") << length;
        QFile::remove(QString::fromStdString(Path(name)));
    }
    EXPECT_EQ(CFileSystem::ListFolder(Path("long").c_str()).size(), 0u);
}

TEST_F(FileSystemTest, NamesAddedByOthersAreSeenRightAway) {
    MakeFolder("lib");
    // Resolve a missing name, so the folder has been listed once.
    EXPECT_EQ(CFileSystem::NativePath(Path("lib/pump.xml")).toStdString(), Path("lib/pump.xml"));
    // Another program adds the file under other letters straight away.
    WriteText("lib/PUMP.xml", "theirs");
    EXPECT_EQ(CFileSystem::NativePath(Path("lib/pump.xml")).toStdString(), Path("lib/PUMP.xml"));
    EXPECT_FALSE(CFileSystem::CopyFile(Path("lib/PUMP.xml").c_str(), Path("lib/Pump.XML").c_str(), true));
    EXPECT_EQ(ReadText("lib/PUMP.xml"), "theirs");
}

TEST_F(FileSystemTest, CopiesIntoOneFolderKeepTheirNamesAndLeaveNoTemporaries) {
    WriteText("src/a.xml", "A");
    MakeFolder("dst");
    for (int i = 0; i < 50; ++i) {
        const std::string to = WinPath("dst\\copy " + std::to_string(i) + ".xml");
        ASSERT_TRUE(CFileSystem::CopyFile(Path("src/a.xml").c_str(), to.c_str(), true)) << i;
        // The same name in other letters is taken now.
        const std::string again = WinPath("dst\\COPY " + std::to_string(i) + ".XML");
        EXPECT_FALSE(CFileSystem::CopyFile(Path("src/a.xml").c_str(), again.c_str(), true)) << i;
    }
    bool ok = false;
    const auto entries = CFileSystem::ListFolder(Path("dst").c_str(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(entries.size(), 50u);
    for (const auto& e : entries)
        EXPECT_NE(e.name[0], '.') << e.name;
    // Overwriting is allowed when asked for, and the result is whole.
    WriteText("src/b.xml", "BBBB");
    EXPECT_TRUE(CFileSystem::CopyFile(Path("src/b.xml").c_str(), Path("dst/copy 0.xml").c_str(), false));
    EXPECT_EQ(ReadText("dst/copy 0.xml"), "BBBB");
}

TEST_F(FileSystemTest, ListingIsSortedByNameAndTellsFoldersThroughLinks) {
    // UTF-16 order: capitals first, then U+00E9, then U+1F600 (a surrogate
    // pair) before U+FF21, although its UTF-8 bytes sort after.
    for (const char* name :
         {"b.xml", "a.xml", "A.xml", "\xEF\xBC\xA1.xml", "\xF0\x9F\x98\x80.xml", "\xC3\xA9.xml"})
        WriteText(std::string("lib/") + name, "x");
    MakeFolder("lib/sub");
    const std::string lib = Path("lib");
    ASSERT_EQ(::symlink((lib + "/sub").c_str(), (lib + "/ln").c_str()), 0);
    ASSERT_EQ(::symlink((lib + "/gone").c_str(), (lib + "/dead").c_str()), 0);
    // A name that is no UTF-8 comes with its bytes, to be acted on by them.
    const int fd = ::open((lib + "/z\xFF").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    bool ok = false;
    const auto entries = CFileSystem::ListFolder(lib.c_str(), &ok);
    ASSERT_TRUE(ok);
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& e : entries)
        got.emplace_back(e.name, e.isFolder);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"A.xml", false},
        {"a.xml", false},
        {"b.xml", false},
        {"dead", false},
        {"ln", true},
        {"sub", true},
        {"z\xFF", false},
        {"\xC3\xA9.xml", false},
        {"\xF0\x9F\x98\x80.xml", false},
        {"\xEF\xBC\xA1.xml", false},
    };
    EXPECT_EQ(got, expected);

    // A file is no folder to list.
    EXPECT_TRUE(CFileSystem::ListFolder((lib + "/a.xml").c_str(), &ok).empty());
    EXPECT_FALSE(ok);
}

TEST_F(FileSystemTest, ParentReferencesAreFoundOnlyAsWholeParts) {
    const struct {
        const char* text;
        bool refers;
    } cases[] = {{"..", true},     {"..\\x", true},      {"a/..", true},    {"a\\..\\b", true},
                 {"a/../b", true}, {"a\\b/..", true},    {"", false},       {"a..b", false},
                 {"...", false},   {"a\\...\\b", false}, {".a\\b.", false}, {"a\\.\\b", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CFileSystem::HasParentReference(c.text), c.refers) << c.text;
    EXPECT_FALSE(CFileSystem::HasParentReference(nullptr));
}

TEST_F(FileSystemTest, CopiesFindTheSourceInOtherLettersAndReplaceTheExactName) {
    QByteArray big(300 * 1024, 'x');
    for (int i = 0; i < big.size(); i += 97)
        big[i] = static_cast<char>('a' + i % 26);
    WriteText("src/Big.XML", big);
    MakeFolder("dst");
    EXPECT_TRUE(CFileSystem::CopyFile(WinPath("SRC\\big.xml").c_str(), Path("dst/big.xml").c_str(), true));
    EXPECT_EQ(ReadText("dst/big.xml"), big);
    EXPECT_FALSE(CFileSystem::CopyFile(Path("src/none.xml").c_str(), Path("dst/none.xml").c_str(), true));
    EXPECT_FALSE(FileExists("dst/none.xml"));

    // Two names differing in case only: a replacing copy takes the one named.
    WriteText("dst/Pump.xml", "upper");
    WriteText("dst/pump.xml", "lower");
    WriteText("src/new.xml", "new");
    EXPECT_TRUE(CFileSystem::CopyFile(Path("src/new.xml").c_str(), Path("dst/pump.xml").c_str(), false));
    EXPECT_EQ(ReadText("dst/pump.xml"), "new");
    EXPECT_EQ(ReadText("dst/Pump.xml"), "upper");
    EXPECT_TRUE(CFileSystem::CopyFile(Path("src/new.xml").c_str(), Path("dst/Pump.xml").c_str(), false));
    EXPECT_EQ(ReadText("dst/Pump.xml"), "new");
}

TEST_F(FileSystemTest, ASavesOwnStampTellsAnyLaterWriteWithoutTheContent) {
    WriteText("lib/MASTER.tbl", "old");
    CFileStamp written;
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "0123456789", &written));
    EXPECT_EQ(written, CFileStamp::Of(Path("lib/MASTER.tbl").c_str()));
    if (written.mtimeNsec == 0 && written.ctimeNsec == 0)
        GTEST_SKIP() << "the test folder's file system keeps whole seconds only";
    EXPECT_FALSE(written.racy);
    // A stamp taken of it afterwards, as a load takes one, is settled too.
    EXPECT_FALSE(CFileStamp::Of(Path("lib/MASTER.tbl").c_str()).racy);
    // Another program writes the file in place at once, as long as before:
    // within the same clock tick, still its time moves.
    {
        QFile file(QString::fromStdString(Path("lib/MASTER.tbl")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("abcdefghij"), 10);
    }
    const CFileStamp now = CFileStamp::Of(Path("lib/MASTER.tbl").c_str());
    EXPECT_NE(now, written);
    EXPECT_TRUE(now.racy);
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), "abcdefghij");
}

TEST_F(FileSystemTest, ANewVersionTakesRangesOfTheOneItReplacesOnlyAsThatWas) {
    CFileStamp first;
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("t.tbl").c_str(), "0123456789", &first));
    const std::vector<CFilePiece> pieces = {{true, 6, 4}, {false, 0, 3}, {true, 0, 2}};
    CFileStamp second;
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("t.tbl").c_str(), "abc", pieces, first, &second));
    EXPECT_EQ(ReadText("t.tbl"), "6789abc01");
    EXPECT_EQ(second, CFileStamp::Of(Path("t.tbl").c_str()));
    // Against a stamp of another version, or pieces past the text: refused,
    // and the file stays as it was.
    EXPECT_FALSE(CFileSystem::WriteFileAtomic(Path("t.tbl").c_str(), "abc", pieces, first, nullptr));
    EXPECT_FALSE(CFileSystem::WriteFileAtomic(Path("t.tbl").c_str(), "ab", pieces, second, nullptr));
    EXPECT_EQ(ReadText("t.tbl"), "6789abc01");
}

TEST_F(FileSystemTest, ASavesStampIsNeverOneOfAWriteThatCameRightAfterIt) {
    // Another program writes the file in place the moment the new version has
    // its name, as long as before: its time moving, or put back. The new
    // version is one text, or made of ranges of the old one.
    MakeFolder("lib");
    for (const bool fromOld : {false, true}) {
        for (const bool keepTime : {false, true}) {
            SCOPED_TRACE(std::string(fromOld ? "ranges of the old version" : "one text") +
                         (keepTime ? ", their time put back" : ", their time moving"));
            CFileStamp old;
            ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "0123456789", &old));
            bool written = false;
            CFileSystem::SetNamingHook([&](const QByteArray&) {
                if (!written)
                    OverwriteInPlace("lib/MASTER.tbl", "abcdefghij", keepTime);
                written = true;
            });
            CFileStamp stamp;
            const std::vector<CFilePiece> pieces = {{true, 5, 5}, {false, 0, 5}};
            const bool saved =
                fromOld ? CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "vwxyz", pieces, old,
                                                       &stamp)
                        : CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "9876543210", &stamp);
            CFileSystem::SetNamingHook(nullptr);
            ASSERT_TRUE(saved);
            ASSERT_EQ(ReadText("lib/MASTER.tbl"), "abcdefghij");
            // The stamp, whatever it holds, is not the one of what is there now.
            EXPECT_NE(stamp, CFileStamp::Of(Path("lib/MASTER.tbl").c_str()));
        }
    }
}

TEST_F(FileSystemTest, ANewVersionOfLargeRangesHoldsThemExactlyAndIsStampedAsWritten) {
    // Ranges of the old version and texts of the new one crossing every
    // boundary of the blocks a save copies and proves in.
    QByteArray old(700000, '\0');
    for (int i = 0; i < old.size(); ++i)
        old[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
    MakeFolder("lib");
    CFileStamp first;
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), old, &first));
    const QByteArray text = QByteArray(300001, 'X') + "tail";
    const std::vector<CFilePiece> pieces = {
        {true, 1, 262143}, {false, 0, 17}, {true, 400000, 300000}, {false, 17, 299988}, {true, 0, 1}};
    QByteArray expected;
    for (const CFilePiece& piece : pieces)
        expected += (piece.fromOld ? old : text)
                        .mid(static_cast<qsizetype>(piece.at), static_cast<qsizetype>(piece.size));
    CFileStamp second;
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), text, pieces, first, &second));
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), expected);
    EXPECT_TRUE(second.exists);
    EXPECT_EQ(second, CFileStamp::Of(Path("lib/MASTER.tbl").c_str()));
    // The stamp proved lends its ranges to the next save.
    CFileStamp third;
    ASSERT_TRUE(CFileSystem::WriteFileAtomic(Path("lib/MASTER.tbl").c_str(), "!",
                                             {{true, 262100, 100}, {false, 0, 1}}, second, &third));
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), expected.mid(262100, 100) + "!");
}
