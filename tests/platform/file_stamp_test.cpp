#include "common/test_env.h"
#include "platform/file_stamp.h"

#include <QFile>

#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

constexpr long long kSecond = 1000000000LL;

CFileStamp Changed(long long ctimeNs, long long mtimeNs) {
    CFileStamp stamp;
    stamp.exists = true;
    stamp.size = 10;
    stamp.ctimeSec = ctimeNs / kSecond;
    stamp.ctimeNsec = ctimeNs % kSecond;
    stamp.mtimeSec = mtimeNs / kSecond;
    stamp.mtimeNsec = mtimeNs % kSecond;
    return stamp;
}

// A stamp stops being racy once the file system's clock has surely moved on:
// a few milliseconds where files keep nanoseconds, two seconds where they
// keep whole seconds. The status-change time decides, whatever the
// modification time was set to.
TEST(FileStamp, IsRacyUntilTheFileSystemClockMovedOn) {
    const long long now = 1700000000LL * kSecond + 500000000LL;
    struct Case {
        long long ctime, mtime;
        bool racy;
    } cases[] = {
        {now, now, true},
        {now - 10000000LL, now - 10000000LL, true},
        {now - 200000000LL, now - 200000000LL, false},
        {now - 200000000LL, now, false},  // a modification time set ahead
        {now, now - 100 * kSecond, true}, // one set back
        {now - kSecond / 2, now - 3 * kSecond, false},
        {(now / kSecond) * kSecond, (now / kSecond) * kSecond, true}, // whole seconds
        {(now / kSecond - 1) * kSecond, (now / kSecond - 1) * kSecond, true},
        {(now / kSecond - 3) * kSecond, (now / kSecond - 3) * kSecond, false},
        {now + kSecond, now, true}, // a clock ahead of this machine's
    };
    for (const Case& c : cases)
        EXPECT_EQ(Changed(c.ctime, c.mtime).IsRacy(now), c.racy) << c.ctime << " " << c.mtime;
}

class StampedFileTest : public CTestEnv {};

TEST_F(StampedFileTest, FindsRegularFilesOnlyAndReadsWhatTheStampSays) {
    WriteText("Lib/Table.tbl", "0123456789");
    CStampedFile file;
    // Composed with backslashes, and with other letters.
    ASSERT_TRUE(file.Stat(WinPath("lib/TABLE.tbl").c_str()));
    EXPECT_EQ(file.GetNativePath(), Path("Lib/Table.tbl"));
    EXPECT_EQ(file.GetStamp().size, 10);
    ASSERT_TRUE(file.Open());
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    bool complete = false;
    ASSERT_TRUE(file.ReadAll(&data, &size, &complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(std::string(data.get(), size), "0123456789");
    std::string part;
    EXPECT_TRUE(file.ReadAt(3, 4, &part));
    EXPECT_EQ(part, "3456");
    EXPECT_FALSE(file.ReadAt(8, 4, &part));

    // Grown after its stamp was taken: read whole, but not as stamped.
    WriteText("Lib/Table.tbl", "0123456789abcdef");
    ASSERT_TRUE(file.ReadAll(&data, &size, &complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(std::string(data.get(), size), "0123456789abcdef");

    // A replacing save makes another stamp even with the same size.
    const CFileStamp before = file.GetStamp();
    WriteText("Lib/other.tbl", "0123456789");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("Lib/Table.tbl"))));
    ASSERT_TRUE(QFile::rename(QString::fromStdString(Path("Lib/other.tbl")),
                              QString::fromStdString(Path("Lib/Table.tbl"))));
    ASSERT_TRUE(file.Stat(Path("Lib/Table.tbl").c_str()));
    EXPECT_NE(file.GetStamp(), before);

    MakeFolder("Lib/folder.tbl");
    ASSERT_EQ(::mkfifo(Path("Lib/pipe.tbl").c_str(), 0644), 0);
    for (const std::string& other :
         {Path("Lib/folder.tbl"), Path("Lib/pipe.tbl"), Path("Lib/none.tbl"), std::string()}) {
        EXPECT_FALSE(file.Stat(other.c_str())) << other;
        EXPECT_FALSE(file.Open()) << other;
    }
    EXPECT_FALSE(file.Stat(nullptr));
}

} // namespace
