/*
 * Drives CFolderWatch against a real folder and checks which changes in it reach the callback.
 * Every test starts with the folder lib holding pump.xml and already watched. It then changes the
 * folder through system calls and asks Heard, which empties the shared list told, runs the event
 * loop and returns the folders the callback put there. A change has to be made before the call to
 * Heard that is meant to report it.
 */
#include "common/test_env.h"
#include "platform/folder_watch.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel queues an event by the time the call that raised it returns,
// so one round of the event loop hears it: no waiting on a clock.
class FolderWatchTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        MakeFolder("lib");
        // Written before the watch is added, so that making this file is no change the tests have
        // to account for.
        WriteText("lib/pump.xml", "x");
        watch = std::make_unique<CFolderWatch>([this](const QString& folder) { told.push_back(folder); });
        ASSERT_TRUE(watch->Add(Folder()));
    }
    QString Folder() const { return QString::fromStdString(Path("lib")); }
    std::vector<QString> Heard() {
        told.clear();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return told;
    }

    std::unique_ptr<CFolderWatch> watch;
    std::vector<QString> told;
};

TEST_F(FolderWatchTest, EntriesComingAndGoingTellTheFolderOnce) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"made", [&] { WriteText("lib/valve.xml", "x"); }},
        {"renamed",
         [&] { ASSERT_EQ(std::rename(Path("lib/valve.xml").c_str(), Path("lib/gate.xml").c_str()), 0); }},
        {"replaced by a rename",
         [&] {
             // A temporary comes, goes, and takes the place of pump.xml: several changes to the
             // entries, but a single Heard must still return the folder once.
             WriteText("lib/.pump.tmp", "y");
             ASSERT_EQ(std::rename(Path("lib/.pump.tmp").c_str(), Path("lib/pump.xml").c_str()), 0);
         }},
        {"removed", [&] { ASSERT_EQ(::unlink(Path("lib/gate.xml").c_str()), 0); }},
        {"folder made", [&] { MakeFolder("lib/sub"); }},
    };
    // The order matters: valve.xml is made first, then renamed to gate.xml, which a later step
    // removes.
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(Heard(), std::vector<QString>{Folder()}) << what;
    }
}

TEST_F(FolderWatchTest, AnEntrysAttributesAndContentsTellNothing) {
    ASSERT_EQ(::chmod(Path("lib/pump.xml").c_str(), 0444), 0);
    const int fd = ::open(Path("lib/pump.xml").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Write permission has to come back before the open for appending below.
    ASSERT_EQ(::chmod(Path("lib/pump.xml").c_str(), 0644), 0);
    const int out = ::open(Path("lib/pump.xml").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    ASSERT_EQ(::write(out, "more", 4), 4);
    ::close(out);
    EXPECT_TRUE(Heard().empty());
    // The watch is still there for what it does tell.
    WriteText("lib/valve.xml", "x");
    EXPECT_EQ(Heard().size(), 1u);
}

TEST_F(FolderWatchTest, AFolderThatGoesIsToldAndCanBeWatchedAgain) {
    ASSERT_EQ(::unlink(Path("lib/pump.xml").c_str()), 0);
    ASSERT_EQ(::rmdir(Path("lib").c_str()), 0);
    // Only checked for not being empty, since both the unlink and the rmdir lie behind this one
    // call.
    EXPECT_FALSE(Heard().empty());
    EXPECT_FALSE(watch->Contains(Folder()));
    MakeFolder("lib");
    // The watch was dropped along with the old folder, so a new folder at the same path has to be
    // added again.
    ASSERT_TRUE(watch->Add(Folder()));
    WriteText("lib/pump.xml", "x");
    EXPECT_EQ(Heard(), std::vector<QString>{Folder()});
}

TEST_F(FolderWatchTest, ARemovedWatchTellsNothingAndMissingFoldersAreRefused) {
    watch->Remove(Folder());
    EXPECT_FALSE(watch->Contains(Folder()));
    // Also serves below as a path that exists but is not a folder.
    WriteText("lib/valve.xml", "x");
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(watch->Add(QString::fromStdString(Path("nowhere"))));
    EXPECT_FALSE(watch->Add(QString::fromStdString(Path("lib/valve.xml"))));
    EXPECT_FALSE(watch->Add(QString()));
}

} // namespace
