// A save that returned outlasts a power cut: the new version is on the disk
// under its name, whether it made the file, replaced it or took pieces of it.
#include "common/power_cut.h"
#include "common/test_env.h"
#include "platform/file_system.h"

using DurableSaveTest = CTestEnv;

TEST_F(DurableSaveTest, ASaveThatReturnedOutlastsAPowerCut) {
    const struct {
        const char* name;
        bool existed; // a version there before
        bool pieces;  // made of a text and a piece of the version before
    } cases[] = {
        {"a new file", false, false},
        {"a file replaced", true, false},
        {"a file replaced by a text and a piece of itself", true, true},
    };
    MakeFolder("disk");
    const std::string file = Path("disk/lib/MASTER.tbl");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool saved = false;
        const int status = RunWithPowerCut(
            Path("disk"), Path("disk.img"),
            [&] {
                MakeFolder("disk/lib");
                if (c.existed)
                    WriteText("disk/lib/MASTER.tbl", "old version");
            },
            [&] {
                saved = c.pieces ? CFileSystem::WriteFileAtomic(file.c_str(), "new, ",
                                                                {{false, 0, 5}, {true, 0, 11}},
                                                                CFileStamp::Of(file.c_str()), nullptr)
                                 : CFileSystem::WriteFileAtomic(file.c_str(), "new version");
            },
            [&] {
                const QByteArray expected = c.pieces ? "new, old version" : "new version";
                return (!saved << 0) | ((ReadText("disk/lib/MASTER.tbl") != expected) << 1);
            });
        if (status == kNoPowerCut)
            GTEST_SKIP() << "no disk whose power can be cut here";
        EXPECT_EQ(status, 0);
    }
}
