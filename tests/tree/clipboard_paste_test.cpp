// Cut, copy, paste and duplicate between two library trees.
#include "common/scripted_modal.h"
#include "platform/tick_count.h"
#include "tree/clipboard_block.h"
#include "tree/clipboard_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMimeData>
#include <QProgressDialog>
#include <QtTest/QTest>

using Names = std::vector<std::string>;

// The original counts as the first of its name, so the copies made beside it in libA start at 2.
// The clipboard is filled once and pasted from twice: the second paste finds "# (2) of pump.xml"
// taken and goes on to 3.
TEST_F(CClipboardTest, CopyPastedTwiceIntoAnotherCategoryGetsNumberedCopies) {
    QTreeWidgetItem* catB = Find(*a, {"Drawings", "B"});
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A", "pump"}), 0), 1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(a->CanPaste(catB));
        EXPECT_EQ(a->DoPaste(catB), 1);
    }

    // Files() returns sorted names, and '#' sorts before letters, so the numbered copies lead the
    // list.
    EXPECT_EQ(Files("libA"), (Names{"# (2) of pump.xml", "# (3) of pump.xml", "orphan.xml", "pump.xml",
                                    "tank.xml", "valve.xml"}));
    EXPECT_EQ(ReadText("libA/# (3) of pump.xml"), "content of pump.xml");
    EXPECT_EQ(Children(catB), (QStringList{"# (2) of pump", "# (3) of pump"}));
    for (const char* copy : {"# (2) of pump", "# (3) of pump"})
        EXPECT_EQ(Image(Listed(*a, copy)), 8) << copy << " is listed and used";
    EXPECT_EQ(Children(Find(*a, {"Drawings", "A"})), (QStringList{"pump", "valve"}));
    // A block that holds one item is 24 bytes long. The size check shows that pasting a copy,
    // unlike pasting a cut, leaves the clipboard filled.
    EXPECT_EQ(a->GetGlobalCopyData().size(), 24) << "a copied block stays for more pastes";

    // A second control on the same folder reads the tree file from disk, so this fails if a paste
    // changes the items on screen without saving them.
    auto reloaded = MakeControl("libA");
    EXPECT_EQ(Children(Find(*reloaded, {"Drawings", "B"})), Children(catB));
}

// libB has neither pump.xml nor tank.xml, so nothing clashes and the names stay unnumbered. The
// second case copies a category, which must bring the nested C1 and the file below it.
TEST_F(CClipboardTest, CopyIntoAnotherLibraryKeepsFreeNames) {
    QTreeWidgetItem* catX = Find(*b, {"Other", "X"});
    struct Case {
        // The brace lists must stay inside the initializer of the array: that ties the life of
        // their backing arrays to it. A list assigned to this member later would dangle after its
        // statement.
        std::initializer_list<const char*> source;
        const char* file;
    } cases[] = {
        {{"Drawings", "A", "pump"}, "pump.xml"},
        {{"Drawings", "C"}, "tank.xml"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(a->DoCopy(Find(*a, c.source), 0), 1);
        ASSERT_TRUE(b->CanPaste(catX));
        EXPECT_EQ(b->DoPaste(catX), 1);
        // The expected text names its own file, "content of tank.xml" for tank.xml, so a copy
        // taken from the wrong file fails even when its name is right.
        EXPECT_EQ(ReadText(std::string("libB/") + c.file), QByteArray("content of ") + c.file);
        EXPECT_TRUE(FileExists(std::string("libA/") + c.file)) << "the source keeps its file";
    }
    EXPECT_EQ(Files("libB"), (Names{"other.xml", "pump.xml", "tank.xml"}));
    EXPECT_EQ(Children(catX), (QStringList{"pump", "C"}));
    EXPECT_EQ(Children(Find(*b, {"Other", "X", "C", "C1"})), QStringList{"tank"});
    // One file shows up twice in the tree with different images: 8 on its entry in the list of
    // files, 2 on the item in the category.
    EXPECT_EQ(Image(Listed(*b, "pump")), 8);
    EXPECT_EQ(Image(Find(*b, {"Other", "X", "pump"})), 2);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "C", "C1"})), QStringList{"tank"});

    auto reloaded = MakeControl("libB");
    EXPECT_TRUE(Find(*reloaded, {"Other", "X", "C", "C1", "tank"}));
}

// Within one library a move touches the tree alone. The folder listing taken before the cut must
// match the one after the paste, with no numbered copies, because the moved items go on naming the
// same files.
TEST_F(CClipboardTest, CutCategoryMovesItsSubtreeWithoutCopyingFiles) {
    const Names before = Files("libA");
    ASSERT_EQ(a->DoCut(Find(*a, {"Drawings", "A"})), 1);
    QTreeWidgetItem* catC = Find(*a, {"Drawings", "C"});
    ASSERT_TRUE(a->CanPaste(catC));
    EXPECT_EQ(a->DoPaste(catC), 1);

    EXPECT_FALSE(Find(*a, {"Drawings", "A"}));
    EXPECT_EQ(Children(Find(*a, {"Drawings", "C", "A"})), (QStringList{"pump", "valve"}));
    EXPECT_EQ(Files("libA"), before);
    // A cut is used up by its paste. With the clipboard empty, B, which would otherwise be a
    // fitting target, has nothing to take.
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty());
    EXPECT_FALSE(a->CanPaste(Find(*a, {"Drawings", "B"})));
    for (const char* file : {"pump", "valve"})
        EXPECT_EQ(Image(Listed(*a, file)), 8) << file;

    auto reloaded = MakeControl("libA");
    EXPECT_FALSE(Find(*reloaded, {"Drawings", "A"}));
    EXPECT_TRUE(Find(*reloaded, {"Drawings", "C", "A", "valve"}));
}

// Across libraries the item leaves the source tree, but its file is copied and not moved. The
// source folder keeps pump.xml because taking an item out of a tree does not delete what it names.
TEST_F(CClipboardTest, CutFromAnotherLibraryCopiesTheFilesItNames) {
    ASSERT_EQ(a->DoCut(Find(*a, {"Drawings", "A", "pump"})), 1);
    EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 1);
    EXPECT_EQ(ReadText("libB/pump.xml"), "content of pump.xml");
    EXPECT_EQ(Image(Find(*b, {"Other", "X", "pump"})), 2) << "the moved item finds its file";
    EXPECT_FALSE(Find(*a, {"Drawings", "A", "pump"}));
    EXPECT_TRUE(FileExists("libA/pump.xml")) << "a removal leaves the disk alone";
}

// The folder that lists the files takes a file into the library without putting it in a category.
// Its own tree has nothing to gain from that, so the loop expects a refusal there for all four
// sources, while the other library decides by whether the source is a file that exists.
TEST_F(CClipboardTest, AllFilesFolderTakesOnlyAnotherLibrarysExistingFile) {
    QTreeWidgetItem* ownFiles = Find(*a, {kFilesFolder});
    QTreeWidgetItem* otherFiles = Find(*b, {kFilesFolder});
    struct Case {
        std::initializer_list<const char*> source;
        bool accepted;
    } cases[] = {
        {{"Drawings", "A", "pump"}, true},
        {{kFilesFolder, "orphan"}, true},
        {{"Drawings", "D", "ghost"}, false}, // its file is missing
        {{"Drawings", "A"}, false},          // not a file
    };
    for (const Case& c : cases) {
        ASSERT_EQ(a->DoCopy(Find(*a, c.source), 0), 1);
        EXPECT_FALSE(a->CanPaste(ownFiles));
        // CanPaste returns an int, so it is compared with 0 before it meets the bool. The last
        // text of the path names the failing case.
        EXPECT_EQ(b->CanPaste(otherFiles) != 0, c.accepted) << *(c.source.end() - 1);
    }

    // The loop ended with category A on the clipboard, which this folder refuses, so pump has to
    // be copied again before the paste.
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A", "pump"}), 0), 1);
    EXPECT_EQ(b->DoPaste(otherFiles), 1);
    EXPECT_EQ(ReadText("libB/pump.xml"), "content of pump.xml");
    // Counting the entries catches a file listed twice, which a plain lookup by text would miss.
    EXPECT_EQ(Children(otherFiles).count("pump"), 1);
    EXPECT_EQ(Image(Listed(*b, "pump")), 10) << "listed, but no category shows it";
}

// Each case asks CanPaste and then calls DoPaste regardless of the answer, since a paste has to
// refuse by itself and not lean on the caller having asked first. The targets N and B start empty,
// so any child found there came from the paste.
TEST_F(CClipboardTest, FilesOfTheWrongKindAreNeitherOfferedNorPasted) {
    auto models = MakeModelLibrary();
    const std::vector<std::string> drawings = Files("libA");
    const std::vector<std::string> modelFiles = Files("libV");
    // A drawing (alone or in its category, copied or cut) never lands among the models, nor a model
    // among the drawings.
    const struct {
        CHalvoCtrl* source;
        std::initializer_list<const char*> item;
        // 0 copies and 1 cuts, as in the second argument of DoCopy.
        int operation;
        CHalvoCtrl* target;
        std::initializer_list<const char*> onto;
    } cases[] = {
        {a.get(), {"Drawings", "A", "pump"}, 0, models.get(), {"Models", "N"}},
        {a.get(), {"Drawings", "C"}, 1, models.get(), {"Models", "N"}},
        {models.get(), {"Models", "M", "pump"}, 0, a.get(), {"Drawings", "B"}},
        {models.get(), {"Models", "M"}, 1, a.get(), {"Drawings", "B"}},
    };
    for (const auto& c : cases) {
        QTreeWidgetItem* onto = Find(*c.target, c.onto);
        ASSERT_EQ(c.source->DoCopy(Find(*c.source, c.item), c.operation), 1);
        EXPECT_EQ(c.target->CanPaste(onto), 0);
        EXPECT_EQ(c.target->DoPaste(onto), 0);
        EXPECT_TRUE(Children(onto).isEmpty());
    }
    EXPECT_EQ(Files("libA"), drawings);
    EXPECT_EQ(Files("libV"), modelFiles);
    // The refused cut of C must leave its subtree in place: the source may lose its items only
    // once the target has taken them.
    EXPECT_NE(Find(*a, {"Drawings", "C", "C1", "tank"}), nullptr);

    // Files of the right kind from another library are welcome.
    ASSERT_EQ(b->DoCopy(Find(*b, {"Other", "Y", "other"}), 0), 1);
    // B refused the models above, so accepting a drawing from libB shows that the kind of file
    // decided and not the target or the foreign library.
    EXPECT_NE(a->CanPaste(Find(*a, {"Drawings", "B"})), 0);
}

// The same rules hold for a copy and a cut, so the table runs once for each. A category pasted
// into itself or below itself is refused in both modes.
TEST_F(CClipboardTest, TargetsMustBeCategoriesOutsideTheSource) {
    struct Case {
        std::initializer_list<const char*> target;
        bool accepted;
    } cases[] = {
        {{"Drawings", "C"}, false},               // itself
        {{"Drawings", "C", "C1"}, false},         // its descendant
        {{"Drawings", "C", "C1", "tank"}, false}, // a file
        {{"Drawings", "B"}, true},
        {{"Drawings"}, true}, // the root is a category here
    };
    for (int operation : {0, 1}) {
        ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "C"}), operation), 1);
        for (const Case& c : cases)
            EXPECT_EQ(a->CanPaste(Find(*a, c.target)) != 0, c.accepted)
                << *(c.target.end() - 1) << " op " << operation;
    }
    // The loop ended with operation 1, so the clipboard holds C as a cut. Pasting it into its own
    // child would detach the branch from the tree, hence the refusal, and the block stays for a
    // better target.
    EXPECT_EQ(a->DoPaste(Find(*a, {"Drawings", "C", "C1"})), 0);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "C", "C1"})), QStringList{"tank"});
    EXPECT_EQ(a->GetGlobalCopyData().size(), 24) << "a refused paste keeps the cut";

    // The cut of C is still on the clipboard and X is a category of another library, so the
    // read-only flag is what remains to refuse it.
    auto readOnly = MakeControl("libB", 1);
    EXPECT_FALSE(readOnly->CanPaste(Find(*readOnly, {"Other", "X"})));
}

TEST_F(CClipboardTest, DuplicateOfAnUnusedListedFileStaysInTheAllFilesFolder) {
    // The duplicate below shows a message box and runs a dialog, so the script that records them
    // must exist before the call.
    CScriptedModal modal;
    QTreeWidgetItem* files = Find(*a, {kFilesFolder});
    // Fills the clipboard with an unrelated file, so that finding it empty at the end proves the
    // duplicate cleared it.
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A", "valve"}), 0), 1);
    EXPECT_EQ(a->DoDuplicate(Listed(*a, "orphan")), 1);

    EXPECT_EQ(ReadText("libA/# (2) of orphan.xml"), "content of orphan.xml");
    QTreeWidgetItem* copy = Listed(*a, "# (2) of orphan");
    ASSERT_TRUE(copy);
    EXPECT_EQ(Children(files).count("# (2) of orphan"), 1);
    EXPECT_EQ(Image(copy), 10);
    EXPECT_EQ(a->currentItem(), copy);
    ASSERT_FALSE(modal.boxes.empty());
    EXPECT_EQ(modal.boxes[0].text, "The file \"# (2) of orphan\" is not used in the libray.");
    EXPECT_EQ(modal.dialogsRun, 1) << "the rename dialog follows the warning";
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty()) << "a duplicate takes the clipboard's place";
}

// The copy joins the category of its original but goes to the end, after valve, not directly
// behind pump. As a category shows it, its entry gets image 8 and no warning about an unused file
// appears, while the rename dialog still runs.
TEST_F(CClipboardTest, DuplicateOfACategoryFileAddsTheCopyBesideIt) {
    CScriptedModal modal;
    EXPECT_EQ(a->DoDuplicate(Find(*a, {"Drawings", "A", "pump"})), 1);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "A"})), (QStringList{"pump", "valve", "# (2) of pump"}));
    EXPECT_EQ(Image(Listed(*a, "# (2) of pump")), 8);
    EXPECT_EQ(a->currentItem(), Find(*a, {"Drawings", "A", "# (2) of pump"}));
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(modal.dialogsRun, 1);
}

// A block refers to its source by a control number and an item number, so it can outlive both.
// Three ways to end up with a stale or false block are tried: the item is removed, the control is
// destroyed, and the numbers are made up.
TEST_F(CClipboardTest, BlocksOfDeletedItemsAndDestroyedControlsAreNoBlocks) {
    QTreeWidgetItem* catB = Find(*a, {"Drawings", "B"});
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A", "valve"}), 0), 1);
    a->DoRemove(Find(*a, {"Drawings", "A", "valve"}));
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty());
    EXPECT_FALSE(a->CanPaste(catB));
    EXPECT_EQ(a->DoPaste(catB), 0);
    EXPECT_TRUE(Children(catB).isEmpty());

    auto third = MakeControl("libB");
    ASSERT_EQ(third->DoCopy(Find(*third, {"Other", "Y", "other"}), 0), 1);
    // The mime data keeps its own bytes, which closing the source does not clear as it does the
    // clipboard. The same bytes are valid before the reset and refused after it, so the target has
    // to look the control up at each check.
    QMimeData carried; // as a drag carries it
    carried.setData(HalvoClipboardFormat(), third->GetGlobalCopyData());
    EXPECT_TRUE(a->IsValidDropTarget(catB, &carried));
    third.reset();
    EXPECT_FALSE(a->IsValidDropTarget(catB, &carried));
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty()) << "closing any tree empties the clipboard";

    // Numbers no tree of this process handed out.
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A", "pump"}), 0), 1);
    const auto own = CClipboardBlock::Decode(a->GetGlobalCopyData());
    ASSERT_TRUE(own);
    // Each block spoils one field and keeps the other two valid: flipping the lowest bit of the
    // control number gives a different one, 1000 is added to the item number, and 7 is neither
    // copy nor cut. X would take the genuine block, so the spoiled field is what gets refused.
    for (CClipboardBlock forged : {CClipboardBlock{own->m_sourceControl ^ 1, own->m_sourceItem, 0},
                                   CClipboardBlock{own->m_sourceControl, own->m_sourceItem + 1000, 0},
                                   CClipboardBlock{own->m_sourceControl, own->m_sourceItem, 7}}) {
        QMimeData foreign;
        foreign.setData(HalvoClipboardFormat(), forged.Encode());
        EXPECT_FALSE(b->IsValidDropTarget(Find(*b, {"Other", "X"}), &foreign));
    }
}

// The steps build on one another: the first paste fills B, the refused cut must leave that copied
// block alone, and the move of C then goes into the same B.
TEST_F(CClipboardTest, KeysRunTheCommandsTheirRulesAllow) {
    CScriptedModal modal;
    a->setFocus();
    a->setCurrentItem(Find(*a, {"Drawings", "A", "pump"}));
    QTest::keyClick(a.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(a->GetGlobalCopyData().size(), 24);
    a->setCurrentItem(Find(*a, {"Drawings", "B"}));
    QTest::keyClick(a.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "B"})), QStringList{"# (2) of pump"});

    a->setCurrentItem(Find(*a, {"Drawings"}));
    const QByteArray held = a->GetGlobalCopyData();
    QTest::keyClick(a.get(), Qt::Key_X, Qt::ControlModifier); // the root cannot be cut
    // Comparing the bytes, not just the size, shows that the block still holds pump and was not
    // replaced by one for the root.
    EXPECT_EQ(a->GetGlobalCopyData(), held);

    a->setCurrentItem(Find(*a, {"Drawings", "C"}));
    QTest::keyClick(a.get(), Qt::Key_X, Qt::ControlModifier);
    a->setCurrentItem(Find(*a, {"Drawings", "B"}));
    QTest::keyClick(a.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Find(*a, {"Drawings", "B", "C", "C1", "tank"}));
    EXPECT_FALSE(Find(*a, {"Drawings", "C"}));

    a->setCurrentItem(Find(*a, {"Drawings", "A", "valve"}));
    QTest::keyClick(a.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(Find(*a, {"Drawings", "A", "# (2) of valve"}));
    // The count covers the whole test, so the copy, cut and paste keys ran no dialog and the
    // duplicate ran one.
    EXPECT_EQ(modal.dialogsRun, 1);
}

// Adds a library "big" whose single category holds 30 files, enough for a paste to outlast the
// delay before the progress dialog. Tests replace the tick source, so elapsed time depends on how
// often the clock is read and not on the speed of the machine.
class CPasteProgressTest : public CClipboardTest {
protected:
    void SetUp() override {
        CClipboardTest::SetUp();
        CDroskTree tree;
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName("Big");
        const auto root = tree.Insert(node, 0, 0);
        node.SetNodeType(DroskNodeFile);
        for (int i = 0; i < kFiles; ++i) {
            // Starting at 100 keeps the numbers three digits wide, f100.xml to f129.xml, so
            // sorting by name gives the same order as the tree.
            const std::string key = "f" + std::to_string(100 + i) + ".xml";
            node.SetKey(key.c_str());
            node.SetDisplayName(key.c_str());
            tree.Insert(node, root, 0);
            // The letter changes from file to file, which lets a content check notice a mix-up
            // between neighbours. It repeats after 26 files: f126.xml holds the same bytes as
            // f100.xml.
            WriteText("big/" + key, QByteArray(4096, char('a' + i % 26)));
        }
        ASSERT_TRUE(tree.SaveTree(WinPath("big\\MASTER.tbl").c_str()));
        // The control comes last because it loads the tree file saved just above.
        big = MakeControl("big");
    }
    void TearDown() override {
        // The tick source captures locals of the test body by reference, and these are gone by
        // now. It must be taken out before anything below can read the clock.
        ZaSetTickSource(nullptr);
        big.reset();
        CClipboardTest::TearDown();
    }
    static constexpr int kFiles = 30;
    std::unique_ptr<CHalvoCtrl> big;
};

// The numbers fit one clock reading at the start and one before each file. Starting at 1100, the
// reading before file 5 is 1600, 500 ms in, and the dialog appears. The readings before files 6,
// 7, 8 and 9 see it visible, and the fourth cancels, which leaves 8 files.
TEST_F(CPasteProgressTest, CancelKeepsWhatWasCopiedAndNothingElse) {
    std::uint32_t now = 1000;
    int visibleSteps = 0;
    ZaSetTickSource([&]() {
        now += 100;
        // Looked up anew at each reading, since the dialog exists for part of the paste only. It
        // is a child of the target control b, not of the source.
        auto* dialog = b->findChild<QProgressDialog*>();
        if (dialog && dialog->isVisible() && ++visibleSteps == 4)
            dialog->cancel();
        return now;
    });
    ASSERT_EQ(big->DoCopy(Find(*big, {"Big"}), 0), 1);
    // A cancelled paste still returns 1, because the category and its first files did arrive.
    EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 1);

    const QStringList pasted = Children(Find(*b, {"Other", "X", "Big"}));
    // Shown before the fifth file (half a second in), cancelled before the ninth.
    EXPECT_EQ(pasted.size(), 8);
    Names expected{"other.xml"};
    for (const QString& title : pasted) {
        const std::string name = title.toStdString() + ".xml";
        expected.push_back(name);
        // Compares the full 4096 bytes, so a file cut short by the cancel would show.
        EXPECT_EQ(ReadText("libB/" + name), ReadText("big/" + name));
        EXPECT_EQ(Image(Listed(*b, title.toUtf8().constData())), 8);
    }
    // "other.xml" was put in first but sorts after the f names, and Files() is sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files("libB"), expected) << "no partial or extra files";

    auto reloaded = MakeControl("libB");
    EXPECT_EQ(Children(Find(*reloaded, {"Other", "X", "Big"})), pasted);
}

// The 30 files are copied as separate items, not through their category. A progress per item would
// have a maximum of 1, so 30 shows that the files are counted over the whole selection before
// copying starts.
TEST_F(CPasteProgressTest, SeveralItemsPastedShowOneProgressOverAllTheirFiles) {
    std::uint32_t now = 1000;
    int visibleSteps = 0, maximum = 0;
    ZaSetTickSource([&]() {
        now += 100;
        auto* dialog = b->findChild<QProgressDialog*>();
        if (dialog && dialog->isVisible()) {
            // Recorded only while the dialog is visible, so a maximum still at 0 would mean that
            // it never appeared.
            maximum = dialog->maximum();
            if (++visibleSteps == 4)
                dialog->cancel();
        }
        return now;
    });
    std::vector<QTreeWidgetItem*> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(Find(*big, {"Big"})->child(i));
    ASSERT_EQ(big->DoCopyItems(files, 0), 1);
    EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 1);
    EXPECT_EQ(maximum, kFiles);
    // Cancelled between two items: those copied stay, whole, and the rest never came.
    const QStringList pasted = Children(Find(*b, {"Other", "X"}));
    EXPECT_EQ(pasted.size(), 8);
    // Eight copies and the library's own other.xml.
    EXPECT_EQ(Files("libB").size(), 9u);
    EXPECT_EQ(Children(Find(*big, {"Big"})).size(), kFiles);
}

// At 100 ms a reading the dialog appears partway and lets events run. If the source reloaded at
// that moment, the items still being read would change under the paste, so the reload has to wait
// for its end.
TEST_F(CPasteProgressTest, ASourceThatAnotherWindowChangedWaitsUntilThePasteHasRead) {
    std::uint32_t now = 1000;
    ZaSetTickSource([&]() { return now += 100; });
    ASSERT_EQ(big->DoCopy(Find(*big, {"Big"}), 0), 1);
    // Another window on the source library saves: the source catches up once
    // events run, which the progress dialog lets them do while files are copied.
    auto other = MakeControl("big");
    ASSERT_EQ(other->DoRemove(Find(*other, {"Big", "f129"})), 1);
    EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 1);
    // All 30 arrive, f129 included, because the paste works from the tree as it was when it began.
    EXPECT_EQ(Children(Find(*b, {"Other", "X", "Big"})).size(), kFiles);
    QCoreApplication::processEvents();
    EXPECT_EQ(Children(Find(*big, {"Big"})).size(), kFiles - 1) << "the source caught up afterwards";
}

// At 10 ms a reading, 30 files take about 300 ms, below the half second after which the dialog
// appears.
TEST_F(CPasteProgressTest, QuickPastesShowNoDialog) {
    bool shown = false;
    int waitingSteps = 0;
    std::uint32_t now = 5000;
    ZaSetTickSource([&]() {
        // Latched, so a dialog that came and went between two readings still counts once seen. It
        // asks whether a dialog exists at all, which is stricter than asking whether it is
        // visible.
        shown = shown || b->findChild<QProgressDialog*>();
        const QCursor* cursor = QApplication::overrideCursor();
        if (cursor && cursor->shape() == Qt::WaitCursor)
            ++waitingSteps;
        return now += 10;
    });
    ASSERT_EQ(big->DoCopy(Find(*big, {"Big"}), 0), 1);
    EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 1);
    EXPECT_EQ(Children(Find(*b, {"Other", "X", "Big"})).size(), kFiles);
    EXPECT_FALSE(shown) << kFiles << " files in 300 ms";
    // The wait cursor is up for every file and gone afterwards.
    EXPECT_GE(waitingSteps, kFiles);
    // Qt keeps override cursors on a stack, so null here means that each one set during the paste
    // was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
