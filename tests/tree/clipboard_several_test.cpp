// Cut, Copy, Paste, Duplicate and drag-and-drop of several selected items:
// one step with one save per tree touched, undone and redone whole.
#include "tree/clipboard_block.h"
#include "tree/clipboard_fixture.h"
#include "tree/tree_menu.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QUndoStack>

#include <functional>
#include <utility>

namespace {

// Both trees push to one undo stack, so a move between them can be undone as a single step. Tests
// pick items with Select and run the action through OneStep, which compares the disk before,
// after, undone and redone.
class ClipboardSeveral : public CClipboardTest {
protected:
    void SetUp() override {
        CClipboardTest::SetUp();
        // Two panes of one window: one undo stack.
        for (CHalvoCtrl* tree : {a.get(), b.get()}) {
            // Select marks items one at a time. Under single selection each would push out the one
            // before.
            tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
            tree->SetUndoStack(&m_stack);
        }
    }
    // The current item is set first because setting it can replace the selection, which would drop
    // items marked earlier. The front item becomes current, and the checks on the cut item and on
    // the current item rely on that. The list must not be empty or hold a null from a failed Find.
    static void Select(CHalvoCtrl& tree, const std::vector<QTreeWidgetItem*>& items) {
        tree.clearSelection();
        tree.setCurrentItem(items.front());
        for (QTreeWidgetItem* item : items)
            item->setSelected(true);
    }
    // What each tree file holds and what each folder holds, to compare
    // before and after a step.
    std::vector<QByteArray> Disk() const {
        // Takes the bytes of both tree files but just the names in the folders, prefixed by
        // library. A file that appears or vanishes is noticed. A change inside a drawing is not,
        // so tests that care about contents read them separately.
        std::vector<QByteArray> disk{ReadText("libA/MASTER.tbl"), ReadText("libB/MASTER.tbl")};
        for (const char* library : {"libA", "libB"})
            for (const std::string& name : Files(library))
                disk.push_back(QByteArray(library) + "/" + QByteArray::fromStdString(name));
        return disk;
    }
    // Runs the step, then checks that it made one step, saved each tree the
    // number of times given (a change ends with one save), and that undo
    // gives the disk back as it was and redo as the step left it.
    void OneStep(const std::function<void()>& step, const std::string& text, int savesA, int savesB) {
        // The state is taken before the step runs, so whatever a test writes to disk beforehand
        // belongs to the state that undo has to restore. The trees are left redone, and later
        // checks go on from there.
        const std::vector<QByteArray> before = Disk();
        const int steps = m_stack.count();
        QSignalSpy changedA(a.get(), &CHalvoCtrl::TreeChanged);
        QSignalSpy changedB(b.get(), &CHalvoCtrl::TreeChanged);
        step();
        // Checked before the undo and redo below, whose own saves would add to the spies' counts.
        EXPECT_EQ(changedA.count(), savesA);
        EXPECT_EQ(changedB.count(), savesB);
        // Stops here if no step was pushed, as the undo below would otherwise take back an earlier
        // one. It leaves this helper only, and the calling test goes on.
        ASSERT_EQ(m_stack.count(), steps + 1);
        EXPECT_EQ(m_stack.undoText().toStdString(), text);
        const std::vector<QByteArray> after = Disk();
        // Without this, a step that changed nothing would pass the undo and redo comparisons.
        EXPECT_NE(after, before);
        m_stack.undo();
        EXPECT_EQ(Disk(), before);
        m_stack.redo();
        EXPECT_EQ(Disk(), after);
    }
    QTreeWidgetItem* A(std::initializer_list<const char*> texts) const { return Find(*a, texts); }
    QTreeWidgetItem* B(std::initializer_list<const char*> texts) const { return Find(*b, texts); }

    QUndoStack m_stack;
};

// The second half starts from the result of the first: B now holds pump and C1, so moving valve
// and B takes three files to libB though two items were cut. The source is saved as well this
// time, because it loses the items.
TEST_F(ClipboardSeveral, CutOfSeveralPastedMovesThemAllWithinATreeAndIntoAnother) {
    // Within a tree: nodes only, one save.
    Select(*a, {A({"Drawings", "A", "pump"}), A({"Drawings", "C", "C1"})});
    a->OnCommand(ID_TREE_CUT);
    // With several items cut, this returns the first, which Select made current.
    EXPECT_EQ(a->GetCutItem(), A({"Drawings", "A", "pump"}));
    OneStep([&] { ASSERT_EQ(a->DoPaste(A({"Drawings", "B"})), 1); }, "Move 2 items to 'B'", 1, 0);
    EXPECT_EQ(Children(A({"Drawings", "B"})), (QStringList{"pump", "C1"}));
    EXPECT_EQ(Children(A({"Drawings", "A"})), QStringList{"valve"});
    EXPECT_EQ(Children(A({"Drawings", "C"})), QStringList{});
    EXPECT_EQ(Children(A({"Drawings", "B", "C1"})), QStringList{"tank"});
    EXPECT_EQ(Files("libA"), (std::vector<std::string>{"orphan.xml", "pump.xml", "tank.xml", "valve.xml"}));
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty());

    // Into another library: the files are copied there, and the source's
    // tree is saved once after the target's.
    Select(*a, {A({"Drawings", "A", "valve"}), A({"Drawings", "B"})});
    a->OnCommand(ID_TREE_CUT);
    OneStep([&] { ASSERT_EQ(b->DoPaste(B({"Other", "X"})), 1); }, "Move 2 items to 'X'", 1, 1);
    EXPECT_EQ(Children(B({"Other", "X"})), (QStringList{"valve", "B"}));
    EXPECT_EQ(Children(B({"Other", "X", "B"})), (QStringList{"pump", "C1"}));
    // A stays although it is empty now. B is gone because it was itself among the items moved.
    EXPECT_EQ(Children(A({"Drawings"})), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(Files("libB"), (std::vector<std::string>{"other.xml", "pump.xml", "tank.xml", "valve.xml"}));
}

TEST_F(ClipboardSeveral, CopyOfSeveralNamesEachClashAsAPasteDoesAndStaysForMorePastes) {
    // Puts a file of the same name but other content into libB, so that pump clashes there while
    // valve and tank do not. It is written before OneStep and so belongs to the state that undo
    // restores.
    WriteText("libB/pump.xml", "another pump");
    Select(*a, {A({"Drawings", "A", "pump"}), A({"Drawings", "A", "valve"}), A({"Drawings", "C"})});
    a->OnCommand(ID_TREE_COPY);
    OneStep([&] { ASSERT_EQ(b->DoPaste(B({"Other", "X"})), 1); }, "Paste 3 items into 'X'", 0, 1);
    EXPECT_EQ(Children(B({"Other", "X"})), (QStringList{"# (2) of pump", "valve", "C"}));
    EXPECT_EQ(Files("libB"), (std::vector<std::string>{"# (2) of pump.xml", "other.xml", "pump.xml",
                                                       "tank.xml", "valve.xml"}));
    EXPECT_EQ(ReadText("libB/# (2) of pump.xml"), "content of pump.xml");
    // The file already there keeps its content: a clash renames the newcomer and overwrites
    // nothing.
    EXPECT_EQ(ReadText("libB/pump.xml"), "another pump");
    EXPECT_NE(Listed(*b, "valve"), nullptr);
    // The clipboard still holds all three.
    OneStep([&] { ASSERT_EQ(a->DoPaste(A({"Drawings", "B"})), 1); }, "Paste 3 items into 'B'", 1, 0);
    // Back in libA the three files meet their own originals and get numbers, tank inside C
    // included. Category C keeps its name, since it names no file.
    EXPECT_EQ(Children(A({"Drawings", "B"})), (QStringList{"# (2) of pump", "# (2) of valve", "C"}));
    EXPECT_EQ(Children(A({"Drawings", "B", "C", "C1"})), QStringList{"# (2) of tank"});
    EXPECT_EQ(Children(A({"Drawings", "A"})), (QStringList{"pump", "valve"}));
}

// Covers three places at once: a file in a category, one in a nested category, and one that
// appears just in the list of files. Each copy lands where its original is.
TEST_F(ClipboardSeveral, DuplicateOfSeveralCopiesEachBesideItselfAndSelectsTheCopies) {
    QTreeWidgetItem* pump = A({"Drawings", "A", "pump"});
    Select(*a, {pump, A({"Drawings", "C", "C1", "tank"}), Listed(*a, "orphan")});
    OneStep(
        [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
            QCoreApplication::sendEvent(a.get(), &key);
            // No rename dialog for each: the copies are selected.
            EXPECT_EQ(a->GetSelectedCount(), 3);
            EXPECT_TRUE(A({"Drawings", "A", "# (2) of pump"})->isSelected());
            EXPECT_TRUE(Listed(*a, "# (2) of orphan")->isSelected());
            EXPECT_EQ(a->currentItem(), A({"Drawings", "A", "# (2) of pump"}));
        },
        "Duplicate 3 items", 1, 0);
    EXPECT_EQ(Children(A({"Drawings", "A"})), (QStringList{"pump", "valve", "# (2) of pump"}));
    EXPECT_EQ(Children(A({"Drawings", "C", "C1"})), (QStringList{"tank", "# (2) of tank"}));
    EXPECT_TRUE(FileExists("libA/# (2) of orphan.xml"));
    EXPECT_NE(Listed(*a, "# (2) of orphan"), nullptr);
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty());
}

// Shift asks for a move. Within one tree the items are moved, but into another tree the same key
// copies: the step reads "Paste", libA is not saved, and valve stays in A.
TEST_F(ClipboardSeveral, DragOfSeveralMovesWithinATreeAndCopiesIntoAnother) {
    Select(*a, {A({"Drawings", "A", "pump"}), A({"Drawings", "C", "C1"})});
    OneStep(
        [&] {
            // One item is grabbed, and the other selected one comes along.
            const CDragOutcome move =
                Drag(*a, A({"Drawings", "A", "pump"}), *a, A({"Drawings", "B"}), Qt::ShiftModifier);
            EXPECT_EQ(move.action, Qt::MoveAction);
            // What was dropped is what is selected.
            EXPECT_EQ(a->GetSelectedCount(), 2);
            EXPECT_TRUE(A({"Drawings", "B", "pump"})->isSelected());
            EXPECT_TRUE(A({"Drawings", "B", "C1"})->isSelected());
            EXPECT_EQ(a->currentItem(), A({"Drawings", "B", "pump"}));
        },
        "Move 2 items to 'B'", 1, 0);
    EXPECT_EQ(Children(A({"Drawings", "B"})), (QStringList{"pump", "C1"}));
    EXPECT_EQ(Children(A({"Drawings", "C"})), QStringList{});
    // The drag carries its block by itself and leaves none behind for a later paste.
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty());

    Select(*a, {A({"Drawings", "A", "valve"}), A({"Drawings", "B"})});
    OneStep(
        [&] {
            const CDragOutcome copy =
                Drag(*a, A({"Drawings", "A", "valve"}), *b, B({"Other", "X"}), Qt::ShiftModifier);
            EXPECT_TRUE(copy.accepted);
        },
        "Paste 2 items into 'X'", 0, 1);
    EXPECT_EQ(Children(B({"Other", "X"})), (QStringList{"valve", "B"}));
    EXPECT_EQ(Children(B({"Other", "X", "B", "C1"})), QStringList{"tank"});
    EXPECT_EQ(Children(A({"Drawings", "A"})), QStringList{"valve"});
    EXPECT_EQ(Files("libB"), (std::vector<std::string>{"other.xml", "pump.xml", "tank.xml", "valve.xml"}));
}

// D is removed between the cut and the paste, so two of three items move and the step's text
// counts two. The later part copies an item together with the category that holds it, naming the
// inner one first.
TEST_F(ClipboardSeveral, ItemsGoneSinceTheyWereCutAreLeftOutAndOneBelowAnotherComesWithIt) {
    ASSERT_EQ(a->DoCopyItems({A({"Drawings", "A", "pump"}), A({"Drawings", "B"}), A({"Drawings", "D"})},
                             HALVO_CLIP_CUT),
              1);
    ASSERT_EQ(a->DoRemove(A({"Drawings", "D"})), 1);
    OneStep([&] { ASSERT_EQ(a->DoPaste(A({"Drawings", "C"})), 1); }, "Move 2 items to 'C'", 1, 0);
    EXPECT_EQ(Children(A({"Drawings", "C"})), (QStringList{"C1", "pump", "B"}));

    // An item below another of them comes with that one, once.
    ASSERT_EQ(a->DoCopyItems({A({"Drawings", "A", "valve"}), A({"Drawings", "C", "C1"})}, HALVO_CLIP_COPY),
              1);
    // Preparation for the next copy: it puts "# (2) of valve" and a copy of C1 into C's B, so that
    // B has something to name along with itself.
    ASSERT_EQ(a->DoPaste(A({"Drawings", "C", "B"})), 1);
    ASSERT_EQ(a->DoCopyItems({A({"Drawings", "C", "B", "# (2) of valve"}), A({"Drawings", "C", "B"})},
                             HALVO_CLIP_COPY),
              1);
    ASSERT_EQ(a->DoPaste(A({"Drawings", "A"})), 1);
    EXPECT_EQ(Children(A({"Drawings", "A"})), (QStringList{"valve", "B"}));
    // The file copied is already called "# (2) of valve.xml", and the prefix goes before that
    // whole name. It appears once, inside B, and not a second time directly in A.
    EXPECT_EQ(Children(A({"Drawings", "A", "B"})), (QStringList{"# (2) of # (2) of valve", "C1"}));
    // Two items were given, but one was inside the other, so the text names a single item.
    EXPECT_EQ(m_stack.undoText().toStdString(), "Paste 'B' into 'A'");
}

// A selection is taken whole or not at all. In the first case pump alone would fit into C1, but C
// cannot go below itself, so neither moves. The case with a second window has different item
// objects for the same categories, so comparing item pointers would not reveal that the target
// lies inside C.
TEST_F(ClipboardSeveral, APasteOrDropThatDoesNotSuitEveryItemTakesNone) {
    std::unique_ptr<CHalvoCtrl> models = MakeModelLibrary();
    std::unique_ptr<CHalvoCtrl> readOnly = MakeControl("libB", 1);
    // Another window on the same tree file.
    std::unique_ptr<CHalvoCtrl> sameFile = MakeControl("libA");
    const struct {
        const char* name;
        std::vector<QTreeWidgetItem*> items;
        CHalvoCtrl* target;
        // Null stands for category X of the target, which the loop looks up. The read-only case
        // relies on this.
        QTreeWidgetItem* onto;
    } cases[] = {
        {"into a category that is dragged",
         {A({"Drawings", "A", "pump"}), A({"Drawings", "C"})},
         a.get(),
         A({"Drawings", "C", "C1"})},
        {"into a category that is dragged, shown in another window",
         {A({"Drawings", "A", "pump"}), A({"Drawings", "C"})},
         sameFile.get(),
         Find(*sameFile, {"Drawings", "C", "C1"})},
        {"drawings into a model library",
         {A({"Drawings", "B"}), A({"Drawings", "A", "pump"})},
         models.get(),
         Find(*models, {"Models", "N"})},
        {"into a read-only tree", {A({"Drawings", "A"}), A({"Drawings", "B"})}, readOnly.get(), nullptr},
        {"a missing file onto another tree's list of all files",
         {A({"Drawings", "A", "pump"}), A({"Drawings", "D", "ghost"})},
         b.get(),
         Listed(*b, "other")->parent()},
        {"a category onto another tree's list of all files",
         {A({"Drawings", "A", "pump"}), A({"Drawings", "B"})},
         b.get(),
         Listed(*b, "other")->parent()},
        {"onto its own list of all files",
         {A({"Drawings", "A", "pump"}), A({"Drawings", "A", "valve"})},
         a.get(),
         Listed(*a, "orphan")->parent()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* onto = c.onto ? c.onto : Find(*c.target, {"Other", "X"});
        const std::vector<QByteArray> before = Disk();
        // Disk() covers libA and libB only, so the model library's tree file is compared on its
        // own. This local hides the control of the same name inside the loop.
        const QByteArray models = ReadText("libV/MASTER.tbl");
        const int steps = m_stack.count();
        Select(*a, c.items);
        // The paste is judged by the block made here and the drag by the selection made above, so
        // both need the same items.
        ASSERT_EQ(a->DoCopyItems(c.items, HALVO_CLIP_COPY), 1);
        EXPECT_EQ(c.target->CanPaste(onto), 0);
        const CDragOutcome drag = Drag(*a, c.items.front(), *c.target, onto, Qt::NoModifier);
        // The drag has to start, or the refusal below would prove nothing about the target.
        EXPECT_TRUE(drag.started);
        EXPECT_FALSE(drag.accepted);
        EXPECT_EQ(Disk(), before);
        EXPECT_EQ(ReadText("libV/MASTER.tbl"), models);
        EXPECT_EQ(m_stack.count(), steps);
    }
    // The same files, all there, may join another tree's list.
    Select(*a, {A({"Drawings", "A", "pump"}), A({"Drawings", "A", "valve"})});
    ASSERT_EQ(a->DoCopyItems({A({"Drawings", "A", "pump"}), A({"Drawings", "A", "valve"})}, HALVO_CLIP_COPY),
              1);
    // The same folder refused a missing file and a category above. Accepting two existing files
    // shows that those items caused the refusals, not their number.
    EXPECT_NE(b->CanPaste(Listed(*b, "other")->parent()), 0);
}

} // namespace
