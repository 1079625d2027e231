// Several selected items of a library window's tree: Remove and Delete on
// all of them as one step, and the commands that work on one item refusing.
#include "tree/tree_menu.h"
#include "tree_fixture.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QUndoStack>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Puts a library tree into a shown main window, so that tests can send it key and context-menu
// events and read its answers from the status bar. A test selects items by path, triggers a
// command by key, menu or direct call, and then compares the shown items, the saved tree, the
// recorded boxes and the undo stack with what it expects. The tree belongs to the base fixture but
// sits in m_window as its central widget, so it has to be taken out of the window before it is
// replaced or torn down.
class TreeSelectionTest : public CTreeTest {
protected:
    void SetUp() override {
        CTreeTest::SetUp();
        MakeStandardLibrary();
        // The standard library with its keys spelled as on disk, as a save writes them.
        SaveTree(Category("PID Library",
                          {Category("Pumps", {File("Pump.xml", "Centrifugal pump", "P_CENT"),
                                              File("Valve.xml", "Gate valve", "V_GATE")}),
                           Category("Valves", {File("Valve.xml", "Gate valve", "V_GATE"),
                                               File("Lost.xml", "Missing drawing", "L_X"), Category("Sub")}),
                           Category("list of all p&id library files")}));
        CHalvoCtrl* tree = Load();
        // Set on the tree and not on the window, so a test that loads another tree has to set it
        // again.
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->SetUndoStack(&m_stack);
        // The first call to statusBar() creates the bar, so it is there before any command has
        // something to say.
        m_window.statusBar();
        m_window.setCentralWidget(tree);
        m_window.show();
    }
    void TearDown() override {
        // QMainWindow deletes its central widget, and m_tree owns the same tree. Taking it out
        // leaves m_tree as the one owner; otherwise the tree could be deleted twice.
        m_window.takeCentralWidget();
        CTreeTest::TearDown();
    }
    // Needs at least one path, and each must name an existing item. The first becomes the current
    // item, before the loop, because setCurrentItem can itself change the selection.
    void SelectOnly(const std::vector<std::string>& paths) {
        m_tree->clearSelection();
        m_tree->setCurrentItem(Item(paths.front()));
        for (const std::string& path : paths)
            Item(path)->setSelected(true);
    }
    // sendEvent delivers the key directly and returns once it is handled, so the window needs no
    // keyboard focus and the result can be checked on the next line.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(m_tree.get(), &event);
    }
    void RightClick(const std::string& path) {
        // visualItemRect gives viewport coordinates, so the event goes to the viewport and not to
        // the tree itself. No mouse press is sent, only the request for the menu.
        const QPoint point = m_tree->visualItemRect(Item(path)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, m_tree->viewport()->mapToGlobal(point));
        QApplication::sendEvent(m_tree->viewport(), &event);
    }
    std::string Status() const { return m_window.statusBar()->currentMessage().toStdString(); }

    QUndoStack m_stack;
    QMainWindow m_window;
};

TEST_F(TreeSelectionTest, RemoveTakesEverySelectedItemOutAsOneStepWithOneSave) {
    const std::vector<std::string> saved = SavedTree();
    // Lost lies in Valves, which goes with all it holds.
    SelectOnly({"PID Library/Pumps/Valve", "PID Library/Valves", "PID Library/Valves/Lost"});
    EXPECT_EQ(m_tree->GetSelectedCount(), 3);
    // Created after the setup, so it counts only the signals of the command under test.
    QSignalSpy changed(m_tree.get(), &CHalvoCtrl::TreeChanged);
    const int steps = m_stack.count();
    // The choice is queued first, because the menu opens and is answered within RightClick.
    m_modal->menuChoices = {ID_TREE_REMOVE};
    RightClick("PID Library/Valves");
    // Remove from the menu asks nothing, even for several items; the Delete key does ask, as a
    // later test shows.
    EXPECT_TRUE(m_modal->boxes.empty());
    EXPECT_THAT(ChildTexts(Item("PID Library")), ElementsAre("Pumps", "list of all p&id library files"));
    EXPECT_THAT(ChildTexts(Item("PID Library/Pumps")), ElementsAre("Pump"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_stack.count(), steps + 1);
    // Three items were selected, but the text counts two: Lost goes along with its category Valves
    // and is not an item of its own in the step.
    EXPECT_EQ(m_stack.undoText().toStdString(), "Remove 2 items");
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves")), ElementsAre("Valve", "Lost", "Sub"));
}

TEST_F(TreeSelectionTest, ItemsOfSeveralParentsGoTogetherAndWhatStaysKeepsItsPlaceAndStaysOpen) {
    const std::vector<std::string> saved = SavedTree();
    // Opened explicitly, so that the later check can tell whether the removal closed a category
    // that stays.
    Item("PID Library/Valves")->setExpanded(true);
    SelectOnly({"PID Library/Pumps", "PID Library/Valves/Valve", "PID Library/Valves/Sub"});
    m_tree->OnCommand(ID_TREE_REMOVE);
    EXPECT_THAT(ChildTexts(Item("PID Library")), ElementsAre("Valves", "list of all p&id library files"));
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves")), ElementsAre("Lost"));
    EXPECT_TRUE(Item("PID Library/Valves")->isExpanded());
    // Here none of the selected items lies inside another, so all three count, although they come
    // from two parents.
    EXPECT_EQ(m_stack.undoText().toStdString(), "Remove 3 items");
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    EXPECT_THAT(ChildTexts(Item("PID Library")),
                ElementsAre("Pumps", "Valves", "list of all p&id library files"));
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves")), ElementsAre("Valve", "Lost", "Sub"));
    EXPECT_THAT(ChildTexts(Item("PID Library/Pumps")), ElementsAre("Pump", "Valve"));
    // A second round of redo and undo shows that the step still finds its items after the first
    // undo has put them back.
    ASSERT_EQ(m_tree->Redo(), 1);
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves")), ElementsAre("Lost"));
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
}

TEST_F(TreeSelectionTest, TheDeleteKeyAsksOnceNamingHowMany) {
    const std::vector<std::string> saved = SavedTree();
    SelectOnly({"PID Library/Pumps/Pump", "PID Library/Valves/Sub"});
    // Answers are used in order: the first key press gets No, the second Yes.
    m_modal->boxAnswers = {QMessageBox::No, QMessageBox::Yes};
    Key(Qt::Key_Delete);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text,
              "Do you want to remove the 2 selected items and everything in them from "
              "the library?\nThe files stay in the library folder.");
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    // Nothing is selected anew, so this also needs the selection to have survived the refused
    // question.
    Key(Qt::Key_Delete);
    EXPECT_EQ(m_modal->boxes.size(), 2u);
    EXPECT_EQ(Item("PID Library/Pumps/Pump"), nullptr);
    EXPECT_EQ(Item("PID Library/Valves/Sub"), nullptr);
    // Remove takes the entry out of the tree only; the drawing stays on disk, as the question
    // promises.
    EXPECT_TRUE(FileExists("lib/Pump.xml"));
}

TEST_F(TreeSelectionTest, DeleteOfSeveralFilesAsksOnceSavesOnceAndUndoesAsOneStep) {
    const std::vector<std::string> saved = SavedTree();
    // The trash folder below the test's own home folder, written relative to the test folder like
    // the other paths given to FileExists.
    const std::string trash = "home/.local/share/Trash/files/";
    SelectOnly({"List of All P&ID Library Files/Valve", "List of All P&ID Library Files/Spare"});
    m_modal->boxAnswers = {QMessageBox::No, QMessageBox::Yes};
    // Shift makes the difference: the Delete key alone removes entries from their categories, with
    // Shift it deletes the files.
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text,
              "Do you want to delete the 2 selected files?\nThey are taken out of every category that "
              "uses them.");
    EXPECT_EQ(m_modal->boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    EXPECT_TRUE(FileExists("lib/Valve.xml"));

    // Starts after the question answered No, so the counts below cover only the delete that goes
    // through.
    QSignalSpy changed(m_tree.get(), &CHalvoCtrl::TreeChanged);
    const int steps = m_stack.count();
    m_modal->menuChoices = {ID_TREE_DELETE};
    // Both files are still selected from before, and the click lands on one of them. The Yes left
    // in the queue answers the question this time.
    RightClick("List of All P&ID Library Files/Spare");
    EXPECT_TRUE(m_modal->lastEnabled.at(ID_TREE_DELETE));
    EXPECT_EQ(m_modal->boxes.size(), 2u);
    EXPECT_EQ(Listed("Valve"), nullptr);
    EXPECT_EQ(Listed("Spare"), nullptr);
    EXPECT_NE(Listed("Pump"), nullptr);
    // Valve.xml stands in both Pumps and Valves, so deleting the one file has to take out both
    // entries.
    EXPECT_THAT(ChildTexts(Item("PID Library/Pumps")), ElementsAre("Pump"));
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves")), ElementsAre("Lost", "Sub"));
    EXPECT_FALSE(FileExists("lib/Valve.xml"));
    EXPECT_FALSE(FileExists("lib/Spare.xml"));
    EXPECT_TRUE(FileExists(trash + "Valve.xml"));
    EXPECT_TRUE(FileExists(trash + "Spare.xml"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_stack.count(), steps + 1);
    // Files are counted, not entries: Valve left two categories and the list but counts once,
    // which with Spare makes 2.
    EXPECT_EQ(m_stack.undoText().toStdString(), "Delete 2 files");

    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    EXPECT_TRUE(FileExists("lib/Valve.xml"));
    EXPECT_TRUE(FileExists("lib/Spare.xml"));
    // The files must also be gone from the trash, which shows that undo moves them back and does
    // not copy them.
    EXPECT_FALSE(FileExists(trash + "Valve.xml"));
    EXPECT_FALSE(FileExists(trash + "Spare.xml"));
    EXPECT_THAT(ChildTexts(Item("PID Library/Valves")), ElementsAre("Valve", "Lost", "Sub"));
    EXPECT_NE(Listed("Spare"), nullptr);
}

TEST_F(TreeSelectionTest, DeleteOfASelectionHoldingAnItemThatIsNoListedFileIsRefusedSayingWhy) {
    const std::vector<std::string> saved = SavedTree();
    // The same pair in both orders, so that neither the refusal nor the item it names depends on
    // which one is first or current. Pump is named both times, since it was picked in a category
    // and not in the list of files.
    for (const std::vector<std::string>& paths :
         {std::vector<std::string>{"List of All P&ID Library Files/Spare", "PID Library/Pumps/Pump"},
          std::vector<std::string>{"PID Library/Pumps/Pump", "List of All P&ID Library Files/Spare"}}) {
        SelectOnly(paths);
        Key(Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(Status(), "Delete does not apply to every selected item: not to \"Pump\".");
        m_tree->OnCommand(ID_TREE_DELETE);
        EXPECT_EQ(Status(), "Delete does not apply to every selected item: not to \"Pump\".");
    }
    // Called directly, past the key and the menu, to show that DoDeleteItems itself refuses a
    // mixed list and gives 0 before it asks anything.
    EXPECT_EQ(m_tree->DoDeleteItems({Listed("Spare"), Item("PID Library/Valves")}), 0);
    EXPECT_TRUE(m_modal->boxes.empty());
    EXPECT_TRUE(FileExists("lib/Spare.xml"));
    EXPECT_NE(Listed("Spare"), nullptr);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
}

TEST_F(TreeSelectionTest, CommandsThatDoNotApplyToEverySelectedItemAreGrayedAndSayWhy) {
    const std::vector<std::string> saved = SavedTree();
    // A listed file cannot be removed from a category.
    SelectOnly({"PID Library/Pumps/Pump", "List of All P&ID Library Files/Spare"});
    RightClick("PID Library/Pumps/Pump");
    // The click kept both selected.
    EXPECT_EQ(m_tree->GetSelectedCount(), 2);
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Pumps/Pump"));
    // The lookups below use at(), which throws for an id that is not in the map, so they also
    // require the menu to have reported each of these commands.
    const std::map<int, bool> enabled = m_modal->lastEnabled;
    for (int id :
         {ID_TREE_REMOVE, ID_TREE_CUT, ID_TREE_PASTE, ID_TREE_RENAME, ID_TREE_MODIFY, ID_TREE_IMPORT})
        EXPECT_FALSE(enabled.at(id)) << id;
    // (Delete applies to listed files only, as for one item.)
    EXPECT_FALSE(enabled.at(ID_TREE_DELETE));
    // Both are files on disk: they may be copied and duplicated.
    for (int id : {ID_TREE_COPY, ID_TREE_DUPLICATE, ID_TREE_REFRESH})
        EXPECT_TRUE(enabled.at(id)) << id;
    Key(Qt::Key_Delete);
    EXPECT_EQ(Status(), "Remove does not apply to every selected item: not to \"Spare\".");
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Status(), "Cut does not apply to every selected item: not to \"Spare\".");
    // Nothing was copied earlier in this test, so a refused cut has to leave the copy data empty.
    EXPECT_TRUE(m_tree->GetGlobalCopyData().isEmpty());
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Status(), "Paste works on one item at a time.");
    m_tree->OnCommand(ID_TREE_RENAME);
    EXPECT_EQ(Status(), "Rename works on one item at a time.");
    EXPECT_EQ(m_modal->dialogsRun, 0);
    EXPECT_TRUE(m_modal->boxes.empty());
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    // One selected item works as ever: an empty category goes without a question.
    SelectOnly({"PID Library/Valves/Sub"});
    Key(Qt::Key_Delete);
    EXPECT_EQ(Item("PID Library/Valves/Sub"), nullptr);
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(TreeSelectionTest, CommandsOnSeveralItemsAreRefusedSayingWhichItemTheyDoNotApplyTo) {
    const std::vector<std::string> saved = SavedTree();
    const int steps = m_stack.count();
    // One row for each refused command. A key of 0 stands for a drag, which has no shortcut and is
    // started through OnBegindrag.
    const struct {
        std::vector<std::string> items;
        int key;
        const char* status;
    } cases[] = {
        {{"PID Library", "PID Library/Pumps"},
         Qt::Key_C,
         "Copy does not apply to every selected item: not to \"PID Library\"."},
        {{"PID Library/Pumps", "List of All P&ID Library Files"},
         Qt::Key_C,
         "Copy does not apply to every selected item: not to \"List of All P&ID Library Files\"."},
        {{"PID Library/Pumps/Pump", "List of All P&ID Library Files/Spare"},
         Qt::Key_X,
         "Cut does not apply to every selected item: not to \"Spare\"."},
        // A category, and a file missing on disk, have no copy of a file to make.
        {{"PID Library/Pumps/Pump", "PID Library/Valves"},
         Qt::Key_D,
         "Duplicate does not apply to every selected item: not to \"Valves\"."},
        {{"PID Library/Valves/Lost", "PID Library/Pumps/Pump"},
         Qt::Key_D,
         "Duplicate does not apply to every selected item: not to \"Lost\"."},
        // A paste has one target.
        {{"PID Library/Pumps", "PID Library/Valves"}, Qt::Key_V, "Paste works on one item at a time."},
        {{"PID Library", "PID Library/Valves"},
         0,
         "Drag and drop does not apply to every selected item: not to \"PID Library\"."},
    };
    // Fills the clipboard first, so that a refused command that cleared or replaced it would be
    // noticed.
    m_tree->DoCopy(Item("PID Library/Pumps/Pump"), 0);
    const QByteArray clipboard = m_tree->GetGlobalCopyData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SelectOnly(c.items);
        if (c.key) {
            Key(c.key, Qt::ControlModifier);
        } else {
            long result = 1;
            m_tree->OnBegindrag(Item(c.items.front()), &result);
        }
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(m_tree->GetGlobalCopyData(), clipboard);
    }
    EXPECT_TRUE(m_modal->boxes.empty());
    EXPECT_EQ(m_modal->dialogsRun, 0);
    // The copy above and the refused commands all leave the undo stack as it was.
    EXPECT_EQ(m_stack.count(), steps);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));

    // In a read-only library nothing may be cut, and every item says so.
    m_window.takeCentralWidget();
    // Load puts the new tree into m_tree, which SelectOnly and Key work on. The old tree was taken
    // out of the window first, so the window does not hold on to a tree that is being replaced.
    CHalvoCtrl* readOnly = Load(1);
    readOnly->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_window.setCentralWidget(readOnly);
    SelectOnly({"PID Library/Pumps/Pump", "PID Library/Valves"});
    Key(Qt::Key_X, Qt::ControlModifier);
    // Neither item may be cut here; the message names only the first.
    EXPECT_EQ(Status(), "Cut does not apply to every selected item: not to \"Pump\".");
    Key(Qt::Key_C, Qt::ControlModifier);
    // The clipboard held Pump alone, so a copy of Pump and Valves together must make it differ.
    EXPECT_NE(m_tree->GetGlobalCopyData(), clipboard) << "a read-only library's items may be copied";
}

} // namespace
