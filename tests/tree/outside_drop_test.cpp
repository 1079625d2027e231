// Files dropped from a file manager onto a library tree: which come, where
// they go and under what names, and the undo of the drop.
#include "tree/clipboard_block.h"
#include "tree/outside_files.h"
#include "tree/paste_namer.h"
#include "tree_fixture.h"

#include <gmock/gmock.h>

#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QUndoStack>
#include <QUrl>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Sets up the standard library next to an "outside" folder whose entries each bring out one case:
// Pump.xml clashes with a library file, New.xml does not, Model.nbs is of the other kind,
// Upper.XML has its extension in capitals, and Folder.xml is a folder despite its name.
class OutsideDropTest : public CTreeTest {
protected:
    void SetUp() override {
        CTreeTest::SetUp();
        MakeStandardLibrary();
        WriteText("outside/Pump.xml", "the outside pump");
        WriteText("outside/New.xml", "a new drawing");
        WriteText("outside/Model.nbs", "a model");
        WriteText("outside/Upper.XML", "upper");
        MakeFolder("outside/Folder.xml");
    }
    // A name containing "://" goes in as the URL it is; any other is taken relative to the test's
    // folder and becomes a file URL. Nothing checks that the file exists, so "outside/Gone.xml"
    // gives a well-formed URL to a file that was never written.
    std::unique_ptr<QMimeData> Drag(const std::vector<std::string>& relative) const {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& name : relative)
            urls << (name.find("://") != std::string::npos
                         ? QUrl(QString::fromStdString(name))
                         : QUrl::fromLocalFile(QString::fromStdString(Path(name))));
        data->setUrls(urls);
        return data;
    }
    // Drags the data over the item and drops it there, as a file manager would.
    int DropOn(CHalvoCtrl* tree, const QMimeData& data, const std::string& item) {
        const QPoint point = tree->visualItemRect(Item(item)).center();
        const int entered = tree->OnDragEnter(&data, 0, point);
        // Shift held over a target is the customary request for a move; passing it here is what
        // gives the copy check below its force.
        const int over = tree->OnDragOver(&data, MK_SHIFT, point);
        if (entered == DROPEFFECT_NONE || over == DROPEFFECT_NONE)
            return over;
        EXPECT_EQ(over, DROPEFFECT_COPY); // never a move of the user's files
        // DROPEFFECT_NONE is 0, so -1 keeps apart a target that welcomed the drag but did nothing
        // in OnDrop from one that refused it while hovering.
        return tree->OnDrop(&data, over, point) ? over : -1;
    }
};

TEST_F(OutsideDropTest, OnlyPlainFilesOfTheLibrarysKindCome) {
    const struct {
        std::vector<std::string> dragged;
        int kind;
        std::vector<std::string> files; // file names accepted
        std::vector<std::string> refused;
    } cases[] = {
        {{"outside/Pump.xml", "outside/Upper.XML"}, 0, {"Pump.xml", "Upper.XML"}, {}},
        {{"outside/Model.nbs", "outside/New.xml"}, 0, {"New.xml"}, {"Model.nbs"}},
        {{"outside/Model.nbs"}, 1, {"Model.nbs"}, {}},
        {{"outside/Folder.xml", "outside/Gone.xml"}, 0, {}, {"Folder.xml", "Gone.xml"}},
        {{"https://example.org/Pump.xml"}, 0, {}, {"https://example.org/Pump.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dragged.front());
        // The mime data is a temporary that dies with this statement, so the result must own its
        // strings: they are read after their source is gone.
        const COutsideFiles read = ReadOutsideFiles(Drag(c.dragged).get(), c.kind);
        std::vector<std::string> names;
        for (const QString& file : read.files)
            names.push_back(QFileInfo(file).fileName().toStdString());
        std::vector<std::string> refused;
        for (const QString& name : read.refused)
            refused.push_back(name.toStdString());
        EXPECT_THAT(names, ElementsAreArray(c.files));
        EXPECT_THAT(refused, ElementsAreArray(c.refused));
        // One wrong file spoils the whole drop: the second case reads New.xml but refuses
        // Model.nbs, so it is not acceptable. The fourth fails on both counts, with no file read
        // and two refused.
        EXPECT_EQ(read.IsAcceptable(), !c.files.empty() && c.refused.empty());
    }
    // The trees' own drags are no outside files, whatever else they carry.
    auto own = Drag({"outside/Pump.xml"});
    own->setData(HalvoClipboardFormat(), QByteArray("x"));
    EXPECT_FALSE(IsOutsideDrop(own.get()));
}

TEST_F(OutsideDropTest, DroppedFilesAreCopiedUnderFreeNamesFiledAndUndoneAsOneStep) {
    const std::vector<std::string> saved = SavedTree();
    CHalvoCtrl* tree = Load();
    QUndoStack stack;
    tree->SetUndoStack(&stack);
    tree->show();
    auto data = Drag({"outside/Pump.xml", "outside/New.xml"});
    EXPECT_EQ(DropOn(tree, *data, "PID Library/Valves/Sub"), DROPEFFECT_COPY);
    // Pump.xml is there already: the copy takes the paste's next name.
    const std::string clash = CPasteNamer::Candidate("Pump.xml", 2);
    EXPECT_EQ(ReadText("lib/" + clash).toStdString(), "the outside pump");
    // The library's Pump.xml holds its own path as text, so this shows that the copy did not
    // overwrite the original.
    EXPECT_EQ(ReadText("lib/Pump.xml").toStdString(), "lib/Pump.xml");
    EXPECT_EQ(ReadText("lib/New.xml").toStdString(), "a new drawing");
    EXPECT_TRUE(FileExists("outside/Pump.xml"));
    const std::string clashTitle = clash.substr(0, clash.size() - 4);
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves/Sub")), ElementsAre(clashTitle, "New"));
    EXPECT_NE(Listed("New"), nullptr);
    EXPECT_NE(Listed(clashTitle), nullptr);
    // Drawn as a file that is there.
    EXPECT_EQ(Image(Item("PID Library/Valves/Sub/New")), Image(Item("PID Library/Pumps/Pump")));
    const std::vector<std::string> after = SavedTree();
    // The tree as it was, bar the added files (saving set the keys' letters as on disk).
    std::vector<std::string> before;
    // The undone tree is compared with these lines, not with the ones saved at the start, since
    // the letter case of keys may differ by now; the two counts below tie the filtered list back
    // to the original.
    for (const std::string& line : after)
        if (line.find("New.xml") == std::string::npos && line.find(clash) == std::string::npos)
            before.push_back(line);
    EXPECT_EQ(before.size(), saved.size());
    EXPECT_EQ(after.size(), saved.size() + 2);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText().toStdString(), "Add 2 files to 'Sub'");

    ASSERT_EQ(tree->Undo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(before));
    EXPECT_FALSE(FileExists("lib/New.xml"));
    EXPECT_FALSE(FileExists("lib/" + clash));
    EXPECT_TRUE(FileExists("lib/Pump.xml"));
    EXPECT_EQ(Listed("New"), nullptr);
    ASSERT_EQ(tree->Redo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(after));
    EXPECT_EQ(ReadText("lib/New.xml").toStdString(), "a new drawing");
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(OutsideDropTest, AWrongKindRefusesTheDropAndTheStatusLineSaysWhy) {
    QMainWindow window;
    // QMainWindow makes its status bar on the first call, so this has one in place before the drop
    // reports to it.
    window.statusBar();
    CHalvoCtrl* tree = Load();
    window.setCentralWidget(tree);
    window.show();
    const std::vector<std::string> saved = SavedTree();
    auto data = Drag({"outside/New.xml", "outside/Model.nbs"});
    // New.xml is of the right kind, but Model.nbs beside it refuses both; the check near the end
    // that lib/New.xml is absent rules out a partial copy.
    EXPECT_EQ(DropOn(tree, *data, "PID Library/Pumps"), DROPEFFECT_NONE);
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
              "Only P&ID drawings (.xml files) can be dropped into this library; \"Model.nbs\" cannot.");
    // Files onto a file, or into a read-only library, are refused as well.
    auto good = Drag({"outside/New.xml"});
    EXPECT_EQ(DropOn(tree, *good, "PID Library/Pumps/Pump"), DROPEFFECT_NONE);
    // The window owns its central widget and would delete it, while the fixture's m_tree owns the
    // same tree. Taking it back leaves one owner before Load replaces it.
    window.takeCentralWidget();
    Load(1)->show();
    EXPECT_EQ(DropOn(m_tree.get(), *good, "PID Library/Pumps"), DROPEFFECT_NONE);
    EXPECT_FALSE(FileExists("lib/New.xml"));
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
}

TEST_F(OutsideDropTest, AFileOfTheLibraryFolderItselfIsFiledNotCopied) {
    CHalvoCtrl* tree = Load();
    QUndoStack stack;
    tree->SetUndoStack(&stack);
    tree->show();
    auto data = Drag({"lib/Spare.xml"});
    // The dragged file already lies in the library folder, so the drop adds just a category entry;
    // the absence of the second candidate name shows that no copy was made.
    EXPECT_EQ(DropOn(tree, *data, "PID Library/Valves/Sub"), DROPEFFECT_COPY);
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves/Sub")), ElementsAre("Spare"));
    EXPECT_FALSE(FileExists("lib/" + CPasteNamer::Candidate("Spare.xml", 2)));
    // Still one listed item, now shown as used.
    EXPECT_EQ(Image(Listed("Spare")), Image(Listed("Pump")));
    int listed = 0;
    for (const std::string& text : ChildTexts(tree->GetFilesFolder()))
        listed += text == "Spare" ? 1 : 0;
    EXPECT_EQ(listed, 1);
    // Its undo takes the item back and leaves the file alone.
    ASSERT_EQ(tree->Undo(), 1);
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves/Sub")), ElementsAre());
    EXPECT_EQ(ReadText("lib/Spare.xml").toStdString(), "lib/Spare.xml");
    // Onto the all-files folder there is nothing to do.
    EXPECT_EQ(DropOn(tree, *data, "List of All P&ID Library Files"), -1);
}

TEST_F(OutsideDropTest, DroppedOnTheAllFilesFolderTheFilesAreOnlyListed) {
    const std::vector<std::string> saved = SavedTree();
    CHalvoCtrl* tree = Load();
    tree->show();
    auto data = Drag({"outside/New.xml"});
    // The same target gave -1 for a file already in the library; a file from outside has to be
    // copied in, so here there is something to do.
    EXPECT_EQ(DropOn(tree, *data, "List of All P&ID Library Files"), DROPEFFECT_COPY);
    EXPECT_EQ(ReadText("lib/New.xml").toStdString(), "a new drawing");
    EXPECT_NE(Listed("New"), nullptr);
    // Drawn as a listed file no category shows.
    EXPECT_EQ(Image(Listed("New")), Image(Listed("Spare")));
    const std::vector<std::string> after = SavedTree();
    // Entries of the all-files folder are not lines of the tree file, so the listing grows while
    // the line count stays.
    EXPECT_EQ(after.size(), saved.size());
    for (const std::string& line : after)
        EXPECT_EQ(line.find("New.xml"), std::string::npos) << line;
}

} // namespace
