// Files moved into a trash of the freedesktop layout (the user's home trash,
// or the trash at the top of the file's own file system), and back.
#include "common/own_file_system.h"
#include "common/test_env.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class TrashTest : public CTestEnv {
protected:
    // Every entry below the folder, hidden ones too, as paths relative to it.
    std::string Entries(const std::string& relative) const {
        // The result is one string in which a folder comes before what it holds, such as "files,
        // files/Valve.xml, info, info/Valve.xml.trashinfo". An empty folder gives an empty string,
        // so a single comparison shows both missing and unexpected entries.
        QStringList found;
        const QDir top(QString::fromStdString(Path(relative)));
        // A std::function rather than auto, because the lambda calls itself by name.
        const std::function<void(const QString&)> walk = [&](const QString& folder) {
            for (const QFileInfo& entry : QDir(folder).entryInfoList(
                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
                found << top.relativeFilePath(entry.filePath());
                // A link to a folder is listed but not entered, so the walk stays below the top
                // and cannot run in a circle.
                if (entry.isDir() && !entry.isSymLink())
                    walk(entry.filePath());
            }
        };
        walk(top.path());
        return found.join(", ").toStdString();
    }
};

} // namespace

TEST_F(TrashTest, WithoutADataFolderAFileOfTheHomesFileSystemStaysWhereItIs) {
    // No home trash can be made, and the top of the home's file system is
    // no place for one: nothing is moved, least of all into the current folder.
    const struct {
        const char* name;
        const char* dataHome; // nullptr: not set
    } cases[] = {
        {"the data folder named is missing", "absent"},
        {"no data folder named and none in the home folder", nullptr},
        {"a data folder named by a relative path", "relative"},
    };
    MakeFolder("home-without-data");
    // The relative case resolves against the current folder, so the test moves into one whose
    // whole content it can check.
    EnterFolder("started");
    // This folder exists on purpose: the relative value is refused for being relative, not for
    // leading nowhere.
    MakeFolder("started/relative");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("HOME", QFile::encodeName(QString::fromStdString(Path("home-without-data"))));
        if (!c.dataHome)
            qunsetenv("XDG_DATA_HOME");
        else if (std::string(c.dataHome) == "relative")
            qputenv("XDG_DATA_HOME", c.dataHome);
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(Path(c.dataHome))));
        // Written anew in each round, with its own path as content, so that the check below
        // recognises it.
        WriteText("lib/Valve.xml", "lib/Valve.xml");
        EXPECT_FALSE(CFileSystem::MoveToTrash(Path("lib/Valve.xml").c_str()));
        EXPECT_EQ(ReadText("lib/Valve.xml"), "lib/Valve.xml");
        // Entries walks into subfolders, so this also shows that nothing was made inside
        // started/relative.
        EXPECT_EQ(Entries("started"), "relative");
        EXPECT_EQ(Entries("home-without-data"), "");
        // The missing data folder must not be created just to hold a trash.
        EXPECT_FALSE(FileExists("absent"));
    }
}

namespace {

std::string Real(const std::string& path) {
    // canonicalFilePath gives an empty string for a path that does not exist, so this has to be
    // called on something still in place.
    return QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
}

int Mode(const std::string& path) {
    struct stat st;
    // lstat reports on a link itself, not on what it leads to. The mask keeps the sticky, setuid
    // and setgid bits, so comparing with 0700 also demands that they are clear. The -1 for a
    // missing path equals no mode.
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

} // namespace

TEST_F(TrashTest, TheHomeTrashIsMadeAsTheLayoutSaysAndEachFileGoesBackWhereItCameFrom) {
    // Two files of one name from two folders, the name one that a record
    // writes escaped.
    WriteText("lib/Pump 100%.xml", "lib");
    WriteText("other/Pump 100%.xml", "other");
    CTrashedFile first, second;
    ASSERT_TRUE(CFileSystem::MoveToTrash(Path("lib/Pump 100%.xml").c_str(), &first));
    ASSERT_TRUE(CFileSystem::MoveToTrash(Path("other/Pump 100%.xml").c_str(), &second));
    const std::string trash = "home/.local/share/Trash";
    for (const std::string folder : {"", "/files", "/info"})
        EXPECT_EQ(Mode(Path(trash + folder)), 0700) << folder;
    EXPECT_EQ(first.path.toStdString(), Path(trash + "/files/Pump 100%.xml"));
    // The name is already taken in the trash, so a number goes in before the extension: "Pump
    // 100%.xml" becomes "Pump 100%.2.xml". The record below carries the same numbered name.
    EXPECT_EQ(second.path.toStdString(), Path(trash + "/files/Pump 100%.2.xml"));
    EXPECT_EQ(ReadText(trash + "/files/Pump 100%.2.xml"), "other");
    const QList<QByteArray> record = ReadText(trash + "/info/Pump 100%.xml.trashinfo").split('\n');
    // Three lines, each ended by a newline, split into four pieces, the last one empty.
    ASSERT_EQ(record.size(), 4);
    EXPECT_EQ(record[0], "[Trash Info]");
    // The file itself has left lib, so Real is asked for the folder and the name is appended.
    // Percent encoding spares the slashes and turns "Pump 100%.xml" into "Pump%20100%25.xml".
    EXPECT_EQ(record[1],
              "Path=" +
                  QByteArray::fromStdString(Real(Path("lib")) + "/Pump 100%.xml").toPercentEncoding("/"));
    EXPECT_TRUE(QRegularExpression("^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromLatin1(record[2]))
                    .hasMatch())
        << record[2].toStdString();
    EXPECT_TRUE(FileExists(trash + "/info/Pump 100%.2.xml.trashinfo"));

    // Each goes back only to its own folder (its name in any letters).
    EXPECT_FALSE(CFileSystem::RestoreFromTrash(first, Path("other/Pump 100%.xml").c_str()));
    EXPECT_TRUE(CFileSystem::RestoreFromTrash(second, Path("other/PUMP 100%.xml").c_str()));
    EXPECT_TRUE(CFileSystem::RestoreFromTrash(first, Path("lib/Pump 100%.xml").c_str()));
    EXPECT_EQ(ReadText("lib/Pump 100%.xml"), "lib");
    EXPECT_EQ(ReadText("other/PUMP 100%.xml"), "other");
    // Both files and both records are gone again, while the two folders stay.
    EXPECT_EQ(Entries(trash), "files, info");
}

TEST_F(TrashTest, ARestoreTakesBackOnlyTheVeryFileTrashedUnderItsOwnRecord) {
    const std::string files = "home/.local/share/Trash/files/", info = "home/.local/share/Trash/info/";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        bool held;     // the trash still holds it
        bool restored; // and it can go back
    } cases[] = {
        {"nothing changed", [&]() {}, true, true},
        {"the trash emptied and another file of that name trashed",
         [&]() {
             // Emptying the trash frees the name, so the second file lands at the very path that
             // the first CTrashedFile holds, with a valid record of its own. Path and record name
             // alone cannot tell the two apart.
             QDir(QString::fromStdString(Path("home/.local/share/Trash"))).removeRecursively();
             WriteText("other/Valve.xml", "other");
             ASSERT_TRUE(CFileSystem::MoveToTrash(Path("other/Valve.xml").c_str()));
         },
         false, false},
        {"another file of that name in its place",
         [&]() {
             // Here the first file's record stays as it was, and only the file beside it is a
             // different one.
             QFile::remove(QString::fromStdString(Path(files + "Valve.xml")));
             WriteText(files + "Valve.xml", "other");
         },
         false, false},
        {"the file written in the trash", [&]() { OverwriteInPlace(files + "Valve.xml", "lix", false); },
         false, false},
        {"its record gone",
         [&]() { QFile::remove(QString::fromStdString(Path(info + "Valve.xml.trashinfo"))); }, false, false},
        {"its record naming another place",
         [&]() {
             // The file is untouched, but its record now names a folder other than the one the
             // restore below asks for.
             QByteArray record = ReadText(info + "Valve.xml.trashinfo");
             record.replace("/lib/Valve.xml", "/other/Valve.xml");
             WriteText(info + "Valve.xml.trashinfo", record);
         },
         false, false},
        {"another file where it was", [&]() { WriteText("lib/VALVE.xml", "new"); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are cleared so that Valve.xml gets its plain name in the trash in every
        // round, and so that no VALVE.xml or changed record is left over from another case.
        QDir(QString::fromStdString(Path("home/.local/share/Trash"))).removeRecursively();
        QDir(QString::fromStdString(Path("lib"))).removeRecursively();
        WriteText("lib/Valve.xml", "lib");
        CTrashedFile trashed;
        ASSERT_TRUE(CFileSystem::MoveToTrash(Path("lib/Valve.xml").c_str(), &trashed));
        c.meanwhile();
        // Taken after the change and before the restore, so that a refused restore can be shown to
        // have added, removed or renamed nothing on either side.
        const std::string inTrash = Entries("home/.local/share/Trash");
        const std::string inLibrary = Entries("lib");
        EXPECT_EQ(CFileSystem::IsInTrash(trashed), c.held);
        EXPECT_EQ(CFileSystem::RestoreFromTrash(trashed, Path("lib/Valve.xml").c_str()), c.restored);
        if (c.restored) {
            EXPECT_EQ(ReadText("lib/Valve.xml"), "lib");
            EXPECT_EQ(Entries("home/.local/share/Trash"), "files, info");
        } else {
            // These compare names only, not contents.
            EXPECT_EQ(Entries("lib"), inLibrary);
            EXPECT_EQ(Entries("home/.local/share/Trash"), inTrash);
        }
    }
}

TEST_F(TrashTest, AFileOfAnotherFileSystemGoesToTheTrashAtItsTop) {
    const std::string user = std::to_string(::getuid());
    const struct {
        const char* name;
        std::function<void()> prepare;
        // The user id is appended to this: for id 1000, ".Trash-" gives mnt/.Trash-1000 and
        // ".Trash/" gives mnt/.Trash/1000.
        const char* trash; // nullptr: none takes it
    } cases[] = {
        {"none there yet", [&]() {}, ".Trash-"},
        {"a shared trash with the sticky bit",
         [&]() {
             // The mode is set by a separate chmod, so that the sticky bit is there whatever mode
             // the folder was made with.
             MakeFolder("mnt/.Trash");
             ::chmod(Path("mnt/.Trash").c_str(), 01777);
         },
         ".Trash/"},
        {"a shared trash without the sticky bit",
         [&]() {
             // Without the sticky bit the shared trash is passed over, and the user's own folder
             // beside it is used instead.
             MakeFolder("mnt/.Trash");
             ::chmod(Path("mnt/.Trash").c_str(), 0777);
         },
         ".Trash-"},
        {"the user's trash a link to another folder",
         [&]() {
             // The link's target is on the same file system, so a move through it would work. The
             // check below looks into this folder to see that nothing arrived there.
             MakeFolder("mnt/elsewhere");
             ::symlink(Path("mnt/elsewhere").c_str(), Path("mnt/.Trash-" + user).c_str());
         },
         nullptr},
        {"the user's trash another user's",
         [&]() {
             MakeFolder("mnt/.Trash-" + user);
             ::chown(Path("mnt/.Trash-" + user).c_str(), ::getuid() + 1, ::getgid());
         },
         nullptr},
    };
    MakeFolder("mnt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback reports through its return value instead of through test assertions, and 0
        // means that every check held.
        const int status = RunOnOwnFileSystem(Path("mnt"), "tmpfs", "size=1m", [&] {
            c.prepare();
            WriteText("mnt/lib/Valve.xml", "lib");
            CTrashedFile trashed;
            const bool moved = CFileSystem::MoveToTrash(Path("mnt/lib/Valve.xml").c_str(), &trashed);
            // With no trash to take it, the move must fail, the file must stay, and the folder
            // behind the link must be empty. The last check also holds in the case that makes no
            // such folder, since Entries then finds nothing.
            if (!c.trash)
                return (moved || !FileExists("mnt/lib/Valve.xml") || !Entries("mnt/elsewhere").empty()) << 0;
            const std::string folder = "mnt/" + std::string(c.trash) + user;
            int failures = 0;
            // Each check has a bit of its own, so one number tells which failed: 8 is a wrong
            // folder mode alone, and 48 is a refused restore with the file therefore not back.
            failures |= !moved << 0;
            failures |= (ReadText(folder + "/files/Valve.xml") != "lib") << 1;
            // Its record names the place from the top of the file system.
            failures |= !ReadText(folder + "/info/Valve.xml.trashinfo").contains("\nPath=lib/Valve.xml\n")
                        << 2;
            failures |= (Mode(Path(folder)) != 0700) << 3;
            failures |= !CFileSystem::RestoreFromTrash(trashed, Path("mnt/lib/Valve.xml").c_str()) << 4;
            failures |= (ReadText("mnt/lib/Valve.xml") != "lib") << 5;
            return failures;
        });
        // Tested before the comparison with 0, so that a machine where the mount is not possible
        // skips the test and does not fail it.
        if (status == kNoOwnFileSystem)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(status, 0);
    }
}
