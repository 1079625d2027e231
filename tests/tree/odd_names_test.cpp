// Files whose names are no valid UTF-8 are shown with replacement characters
// and acted on by their own bytes: listed, deleted, copied and kept in the
// tree file, never confused with a file really named with U+FFFD.
#include "tree/clipboard_fixture.h"

#include "common/scripted_modal.h"
#include "platform/file_system.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// "été.xml" in Latin-1, and the name its replacement-character form gives.
const std::string kRaw = "\xE9t\xE9.xml";
const std::string kReplaced = "\xEF\xBF\xBDt\xEF\xBF\xBD.xml";

class COddNamesTest : public CClipboardTest {
protected:
    // Writes a file by its bytes, past Qt's name conversion.
    void WriteRaw(const std::string& folder, const std::string& name, const std::string& text) {
        const std::string path = Path(folder) + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    bool ExistsRaw(const std::string& folder, const std::string& name) const {
        return ::access((Path(folder) + "/" + name).c_str(), F_OK) == 0;
    }
    std::string ReadRaw(const std::string& folder, const std::string& name) const {
        bool ok = false;
        return CFileSystem::ReadFile((Path(folder) + "/" + name).c_str(), &ok).toStdString();
    }
    // The listed item whose key is the bytes.
    static QTreeWidgetItem* ListedByKey(const CHalvoCtrl& control, const std::string& key) {
        QTreeWidgetItem* folder = control.GetFilesFolder();
        for (int i = 0; folder && i < folder->childCount(); ++i) {
            CDroskTreeNode node;
            if (control.GetNodeItem(folder->child(i), node) && node.GetKey() == key)
                return folder->child(i);
        }
        return nullptr;
    }

    // Qt cannot name these files to remove them with the folder: by bytes.
    void TearDown() override {
        for (const char* folder : {"libA", "libB"}) {
            for (const CFolderEntry& entry : CFileSystem::ListFolder(Path(folder).c_str()))
                if (!entry.isFolder &&
                    QString::fromUtf8(entry.name.c_str()).toUtf8().toStdString() != entry.name)
                    ::unlink((Path(folder) + "/" + entry.name).c_str());
        }
        CClipboardTest::TearDown();
    }

    void SetUp() override {
        CClipboardTest::SetUp();
        WriteRaw("libA", kRaw, "raw bytes");
        WriteRaw("libA", kReplaced, "really named with U+FFFD");
        a->DoRefresh(nullptr);
        b->DoRefresh(nullptr);
    }
};

TEST_F(COddNamesTest, ListingKeepsTheBytesAndShowsReplacementCharacters) {
    bool rawListed = false;
    for (const CFolderEntry& entry : CFileSystem::ListFolder(Path("libA").c_str()))
        rawListed = rawListed || entry.name == kRaw;
    EXPECT_TRUE(rawListed);
    EXPECT_EQ(
        CFileSystem::EncodeNative(CFileSystem::DecodeNative(QByteArray::fromStdString(kRaw))).toStdString(),
        kRaw);
    QTreeWidgetItem* raw = ListedByKey(*a, kRaw);
    QTreeWidgetItem* replaced = ListedByKey(*a, kReplaced);
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(raw, replaced);
    EXPECT_EQ(raw->text(0), QString::fromUtf8("\xEF\xBF\xBDt\xEF\xBF\xBD"));
    EXPECT_EQ(Image(raw), Image(replaced));
    EXPECT_TRUE(CFileSystem::IsFile(a->GetFilePath(kRaw.c_str()).c_str()));
}

TEST_F(COddNamesTest, DeleteRemovesTheFileOfItsOwnBytes) {
    CScriptedModal modal;
    modal.boxAnswers = {QMessageBox::Yes};
    EXPECT_EQ(a->DoDelete(ListedByKey(*a, kRaw)), 1);
    EXPECT_FALSE(ExistsRaw("libA", kRaw));
    EXPECT_EQ(ReadRaw("libA", kReplaced), "really named with U+FFFD");
    EXPECT_EQ(ListedByKey(*a, kRaw), nullptr);
    EXPECT_NE(ListedByKey(*a, kReplaced), nullptr);
}

TEST_F(COddNamesTest, CopiesTakeTheBytesAlongAndTheTreeFileKeepsThem) {
    ASSERT_EQ(a->DoCopy(ListedByKey(*a, kRaw), 0), 1);
    ASSERT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 1);
    EXPECT_EQ(ReadRaw("libB", kRaw), "raw bytes");
    EXPECT_FALSE(ExistsRaw("libB", kReplaced));
    // A second copy gets the next free name of its own bytes.
    ASSERT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 1);
    EXPECT_EQ(ReadRaw("libB", "# (2) of " + kRaw), "raw bytes");

    // The tree file names the file by its bytes after a reload.
    auto reloaded = MakeControl("libB");
    QTreeWidgetItem* copy = Find(*reloaded, {"Other", "X"});
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->childCount(), 2);
    CDroskTreeNode node;
    ASSERT_TRUE(reloaded->GetNodeItem(copy->child(0), node));
    EXPECT_EQ(node.GetKey(), kRaw);
    EXPECT_EQ(Image(copy->child(0)), 2) << "the file is found";
}

} // namespace
