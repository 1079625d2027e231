/*
 * Drives a library tree through its popup menus, keys and double clicks, and checks which commands
 * are offered, which are enabled and what they do. A typical test writes the standard library,
 * loads a tree on it and sends it Qt events, while the recorder in m_modal takes the place of
 * menus, message boxes and dialogs: it counts them, keeps what they showed and hands out prepared
 * answers. Those answers must be queued before the event, because it is handled to its end before
 * the sending call returns. Trees loaded in one test share the recorder unless the test replaces
 * it.
 */
#include "tree/tree_fixture.h"

#include "tree/tree_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QMenu>

#include <map>
#include <memory>

using TreeCommands = CTreeTest;

namespace {

// The point is in viewport coordinates, where the items are drawn and where a scroll area gets its
// mouse events. sendEvent returns after any popup has been answered, so callers can read the
// recorder at once.
void RightClick(CHalvoCtrl* tree, const QPoint& point) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, tree->viewport()->mapToGlobal(point));
    QApplication::sendEvent(tree->viewport(), &event);
}

void RightClick(CHalvoCtrl* tree, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    RightClick(tree, tree->visualItemRect(item).center());
}

// Keys go to the tree itself, not to its viewport, and straight through sendEvent, so neither
// focus nor a visible window is needed; some tests below never call show().
void Key(CHalvoCtrl* tree, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(tree, &event);
}

// Expected states: 1 enabled, 0 grayed, -1 not in the popup.
struct CMenuCase {
    const char* item;
    // newEntry is the New submenu's own entry, newCategory and newFile the two commands inside it.
    // Their states are independent, as a file's row shows with New grayed and both commands
    // enabled. Paste has no column and is not checked by these tables.
    int modify, newEntry, newCategory, newFile, import, duplicate, del, cut, copy, remove, rename, refresh,
        properties;
};

} // namespace

TEST_F(TreeCommands, MenusHoldTheirCommandsInOrder) {
    struct {
        int popup;
        std::vector<int> ids;
        std::vector<QString> texts;
    } const cases[] = {
        {TREE_MENU_GENERAL,
         {32778, 0, -2, 32771, 32779, 32772, 0, 32774, 32773, 32775, 0, 32780, 32776, 0, 32781},
         {"Modify", "", "New", "Import", "Duplicate...", "Delete", "", "Cut", "Copy", "Paste", "", "Remove",
          "Rename...", "", "Refresh"}},
        {TREE_MENU_READ_ONLY, {32773, 0, 32781, 0, 32784}, {"Copy", "", "Refresh", "", "Properties..."}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QMenu> menu(CreateTreeMenu(c.popup, nullptr));
        ASSERT_NE(menu, nullptr);
        std::vector<int> ids;
        std::vector<QString> texts;
        for (QAction* a : menu->actions()) {
            // Folds an entry into one number: 0 for a separator, -2 for a submenu, which has no
            // command of its own, and otherwise the command id.
            ids.push_back(a->isSeparator() ? 0 : a->menu() ? -2 : a->data().toInt());
            texts.push_back(a->text());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(texts, c.texts);
        // The lookup ignores case and counts separators: "REFRESH" finds Refresh at 2, after Copy
        // at 0 and the separator at 1.
        EXPECT_EQ(CHalvoCtrl::GetMenuItemPos(menu.get(), c.popup == TREE_MENU_GENERAL ? "new" : "REFRESH"),
                  c.popup == TREE_MENU_GENERAL ? 2 : 2);
    }
    std::unique_ptr<QMenu> general(CreateTreeMenu(TREE_MENU_GENERAL, nullptr));
    const QList<QAction*> sub = general->actions()[2]->menu()->actions();
    ASSERT_EQ(sub.size(), 2);
    EXPECT_EQ(sub[0]->text() + sub[0]->data().toString(), "Category...32782");
    EXPECT_EQ(sub[1]->text() + sub[1]->data().toString(), "File...32783");
    EXPECT_EQ(CHalvoCtrl::GetMenuItemPos(general.get(), "Paste"), 9);
    // Separators have empty texts, yet an empty name must not match the one at position 1.
    EXPECT_EQ(CHalvoCtrl::GetMenuItemPos(general.get(), ""), -1);
    EXPECT_EQ(CHalvoCtrl::GetMenuItemPos(general.get(), "Properties..."), -1);
    EXPECT_EQ(CHalvoCtrl::GetMenuItemPos(general.get(), nullptr), -1);
    EXPECT_EQ(CHalvoCtrl::GetMenuItemPos(nullptr, "New"), -1);
    EXPECT_EQ(CreateTreeMenu(2, nullptr), nullptr);
}

TEST_F(TreeCommands, MenusShowTheKeysOfTheirCommands) {
    std::unique_ptr<QMenu> general(CreateTreeMenu(TREE_MENU_GENERAL, nullptr));
    std::unique_ptr<QMenu> readOnly(CreateTreeMenu(TREE_MENU_READ_ONLY, nullptr));
    std::map<int, QString> keys;
    for (QMenu* menu : {general.get(), readOnly.get()}) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->menu())
                continue;
            // A command without a key still gets its entry, with an empty text, which is why
            // Import stands in the expected map.
            keys[a->data().toInt()] = a->shortcut().toString();
            // Shown only: the tree takes its keys itself.
            EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut);
        }
    }
    const std::map<int, QString> expected = {{ID_TREE_MODIFY, "Return"},
                                             {ID_TREE_IMPORT, ""},
                                             {ID_TREE_DUPLICATE, "Ctrl+D"},
                                             {ID_TREE_DELETE, "Shift+Del"},
                                             {ID_TREE_CUT, "Ctrl+X"},
                                             {ID_TREE_COPY, "Ctrl+C"},
                                             {ID_TREE_PASTE, "Ctrl+V"},
                                             {ID_TREE_REMOVE, "Del"},
                                             {ID_TREE_RENAME, "F2"},
                                             {ID_TREE_REFRESH, "F5"},
                                             {ID_TREE_PROPERTIES, "Alt+Return"}};
    EXPECT_EQ(keys, expected);
    // Undo and Redo are in neither menu, and New Category sits in the skipped submenu, so their
    // keys are asked for directly.
    EXPECT_EQ(CHalvoCtrl::GetCommandKey(ID_EDIT_UNDO).toString(), "Ctrl+Z");
    EXPECT_EQ(CHalvoCtrl::GetCommandKey(ID_EDIT_REDO).toString(), "Ctrl+Shift+Z");
    EXPECT_TRUE(CHalvoCtrl::GetCommandKey(ID_TREE_NEW_CATEGORY).isEmpty());
}

TEST_F(TreeCommands, EnablingRulesOnEveryKindOfItem) {
    MakeStandardLibrary();
    // The rows set similar items against each other. A category named like the all-files folder,
    // but in small letters and inside the library, keeps Cut and Remove, which are grayed on the
    // real folder. Pump in its category can be removed but not deleted; Spare in the all-files
    // folder can be deleted but not removed.
    const CMenuCase writable[] = {
        // item                                       mod new cat fil imp dup del cut cpy rem ren ref prp
        {"PID Library", 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, -1},
        {"PID Library/Pumps", 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, -1},
        {"PID Library/list of all p&id library files", 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, -1},
        {"PID Library/Pumps/Pump", 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, -1},
        {"PID Library/Valves/Lost", 1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, -1},
        {"List of All P&ID Library Files", 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, -1},
        {"List of All P&ID Library Files/Spare", 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, -1},
    };
    // Copy, Refresh and Properties are the commands present here. Copy is grayed for the two
    // top-level items, and Properties is enabled for files alone, as the rows for Pump, Lost and
    // Spare show.
    const CMenuCase readOnly[] = {
        {"PID Library", -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, 1, 0},
        {"PID Library/Pumps", -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, -1, 1, 0},
        {"PID Library/Pumps/Pump", -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, -1, 1, 1},
        {"PID Library/Valves/Lost", -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, -1, 1, 1},
        {"List of All P&ID Library Files", -1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, 1, 0},
        {"List of All P&ID Library Files/Spare", -1, -1, -1, -1, -1, -1, -1, -1, 1, -1, -1, 1, 1},
    };
    for (int ro = 0; ro < 2; ++ro) {
        CHalvoCtrl* tree = Load(ro);
        tree->show();
        // The two tables are arrays of different lengths, which the conditional operator cannot
        // join; copying each to a vector gives both sides one type.
        for (const CMenuCase& c : ro ? std::vector<CMenuCase>(std::begin(readOnly), std::end(readOnly))
                                     : std::vector<CMenuCase>(std::begin(writable), std::end(writable))) {
            SCOPED_TRACE(std::string(ro ? "read-only " : "writable ") + c.item);
            QTreeWidgetItem* item = Item(c.item);
            RightClick(tree, item);
            EXPECT_EQ(tree->currentItem(), item);
            const std::map<int, bool>& got = m_modal->lastEnabled;
            const std::pair<int, int> expected[] = {{ID_TREE_MODIFY, c.modify},
                                                    {-2, c.newEntry},
                                                    {ID_TREE_NEW_CATEGORY, c.newCategory},
                                                    {ID_TREE_NEW_FILE, c.newFile},
                                                    {ID_TREE_IMPORT, c.import},
                                                    {ID_TREE_DUPLICATE, c.duplicate},
                                                    {ID_TREE_DELETE, c.del},
                                                    {ID_TREE_CUT, c.cut},
                                                    {ID_TREE_COPY, c.copy},
                                                    {ID_TREE_REMOVE, c.remove},
                                                    {ID_TREE_RENAME, c.rename},
                                                    {ID_TREE_REFRESH, c.refresh},
                                                    {ID_TREE_PROPERTIES, c.properties}};
            // Absent and grayed are different results: -1 demands that the id is missing from the
            // popup, 0 that it is there and disabled.
            for (const auto& [id, state] : expected) {
                const auto it = got.find(id);
                if (state < 0)
                    EXPECT_EQ(it, got.end()) << id;
                else if (it == got.end())
                    ADD_FAILURE() << "missing " << id;
                else
                    EXPECT_EQ(it->second, state == 1) << id;
            }
            // The commands a read-only tree does not offer are refused by their rules too.
            if (ro) {
                // Leaving a command out of the popup does not stop a key or a direct call, so the
                // rules themselves have to answer 0 as well.
                for (auto rule :
                     {&CHalvoCtrl::CanCut, &CHalvoCtrl::CanRemove, &CHalvoCtrl::CanDelete,
                      &CHalvoCtrl::CanModify, &CHalvoCtrl::CanNewCategory, &CHalvoCtrl::CanNewFile,
                      &CHalvoCtrl::CanRename, &CHalvoCtrl::CanDuplicate, &CHalvoCtrl::CanImport})
                    EXPECT_EQ((tree->*rule)(item), 0);
            }
        }
    }
}

TEST_F(TreeCommands, RightClickBelowTheItemsShowsNothing) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    tree->show();
    tree->setCurrentItem(Item("PID Library/Pumps"));
    // Five pixels above the viewport's lower edge, which counts as empty space as long as the
    // standard library's rows end higher up.
    RightClick(tree, QPoint(20, tree->viewport()->height() - 5));
    EXPECT_TRUE(m_modal->menus.empty());
    EXPECT_EQ(tree->currentItem(), Item("PID Library/Pumps"));
}

TEST_F(TreeCommands, ChosenCommandRunsOnTheSelectedItem) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    tree->show();
    // Remove from the menu of a category: gone from the tree and the saved file.
    m_modal->menuChoices.push_back(ID_TREE_REMOVE);
    RightClick(tree, Item("PID Library/Valves"));
    EXPECT_EQ(Item("PID Library/Valves"), nullptr);
    EXPECT_EQ(SavedTree().size(), 5u);
    // A grayed command chosen anyway does nothing.
    m_modal->menuChoices.push_back(ID_TREE_REMOVE);
    // Remove is grayed on the library's root, so the recorder returns an id that the user could
    // not have picked; the rule has to hold after the choice too, not just when the popup is
    // drawn.
    RightClick(tree, Item("PID Library"));
    EXPECT_NE(Item("PID Library"), nullptr);
}

TEST_F(TreeCommands, DoubleClickOpensOnlyWhereModifyIsAllowed) {
    MakeStandardLibrary();
    WriteText("clip/.keep", "");
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("clip"));
    for (int ro = 0; ro < 2; ++ro) {
        CHalvoCtrl* tree = Load(ro, 1);
        tree->show();
        m_modal->dialogsRun = 0;
        CancelNextDialog();
        // Starts at something other than 0, so that the check below shows the handler writing the
        // result itself.
        long result = 7;
        tree->OnDblclkAt(tree->visualItemRect(Item("PID Library/Pumps/Pump")).center(), &result);
        EXPECT_EQ(result, 0);
        // A writable volumetric-model library opens the configuration dialog, never the editor.
        EXPECT_EQ(m_modal->dialogsRun, ro ? 0 : 1);
        EXPECT_TRUE(m_modal->boxes.empty());
        // The read-only pass opens no dialog and leaves its cancel script unused; left in the
        // queue, it would answer some later dialog.
        m_modal->dialogScripts.clear();
    }
    CHalvoCtrl* tree = Load(0, 1);
    tree->show();
    // A category is no target for Modify, and a null result pointer has to be accepted. The count
    // was 0 after the read-only pass, so 0 here means that no dialog came up.
    tree->OnDblclkAt(tree->visualItemRect(Item("PID Library/Pumps")).center(), nullptr);
    EXPECT_EQ(m_modal->dialogsRun, 0);
}

TEST_F(TreeCommands, KeysRunTheirCommandsWhereTheRulesAllow) {
    struct {
        const char* item;
        int key;
        Qt::KeyboardModifiers modifiers;
        int readOnly;
        // How many message boxes, dialogs and popups the key must bring up. A box is not always a
        // question: for Return on a drawing it is the not-found message.
        int boxes, dialogs, menus;
        bool itemGone; // the questions of Delete and Shift+Delete are answered No
    } const cases[] = {
        // A category that holds items is removed by the key only when the user says so.
        {"PID Library/Valves", Qt::Key_Delete, Qt::NoModifier, 0, 1, 0, 0, false},
        {"PID Library/Valves/Sub", Qt::Key_Delete, Qt::NoModifier, 0, 0, 0, 0, true},
        {"PID Library/Pumps/Pump", Qt::Key_Delete, Qt::NoModifier, 0, 0, 0, 0, true},
        {"PID Library/Valves", Qt::Key_Delete, Qt::NoModifier, 1, 0, 0, 0, false},
        {"List of All P&ID Library Files/Spare", Qt::Key_Delete, Qt::NoModifier, 0, 0, 0, 0, false},
        {"List of All P&ID Library Files/Spare", Qt::Key_Delete, Qt::ShiftModifier, 0, 1, 0, 0, false},
        {"PID Library/Pumps/Pump", Qt::Key_Delete, Qt::ShiftModifier, 0, 0, 0, 0, false},
        {"List of All P&ID Library Files/Spare", Qt::Key_Delete, Qt::ShiftModifier, 1, 0, 0, 0, false},
        {"PID Library/Pumps", Qt::Key_F2, Qt::NoModifier, 0, 0, 1, 0, false},
        {"PID Library", Qt::Key_F2, Qt::NoModifier, 0, 0, 0, 0, false},
        {"PID Library/Pumps", Qt::Key_F2, Qt::NoModifier, 1, 0, 0, 0, false},
        // Modify of a drawing without a registered editor folder: the not-found message.
        {"PID Library/Pumps/Pump", Qt::Key_Return, Qt::NoModifier, 0, 1, 0, 0, false},
        {"PID Library/Pumps/Pump", Qt::Key_Enter, Qt::KeypadModifier, 0, 1, 0, 0, false},
        {"PID Library/Pumps/Pump", Qt::Key_Return, Qt::NoModifier, 1, 0, 0, 0, false},
        {"PID Library/Pumps", Qt::Key_Return, Qt::NoModifier, 0, 0, 0, 0, false},
        {"PID Library/Pumps", Qt::Key_F10, Qt::ShiftModifier, 1, 0, 0, 1, false},
        {"PID Library/Pumps", Qt::Key_Menu, Qt::NoModifier, 0, 0, 0, 1, false},
        {"PID Library/Pumps", Qt::Key_F10, Qt::NoModifier, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " key " + std::to_string(c.key) +
                     (c.readOnly ? " read-only" : ""));
        MakeStandardLibrary();
        m_modal.reset(); // the new recorder must install itself after the old one left
        m_modal = std::make_unique<CMenuRecorder>();
        // Queued for each row, needed or not; an unused answer goes when the next row replaces the
        // recorder. On Valves the Delete key brings up one box, No comes back, and the category
        // must still be there.
        m_modal->boxAnswers.push_back(QMessageBox::No);
        CHalvoCtrl* tree = Load(c.readOnly);
        tree->show();
        tree->setCurrentItem(Item(c.item));
        Key(tree, c.key, c.modifiers);
        EXPECT_EQ(static_cast<int>(m_modal->boxes.size()), c.boxes);
        EXPECT_EQ(m_modal->dialogsRun, c.dialogs);
        EXPECT_EQ(static_cast<int>(m_modal->menus.size()), c.menus);
        EXPECT_EQ(Item(c.item) == nullptr, c.itemGone);
        m_tree.reset();
    }
}

TEST_F(TreeCommands, DeleteKeyOnAListedFileSaysOnTheStatusLineWhatDeletesIt) {
    const struct {
        const char* item;
        int readOnly;
        const char* status;
    } cases[] = {
        {"List of All P&ID Library Files/Spare", 0,
         "Listed files are deleted with Shift+Del; Del removes items from categories."},
        {"List of All P&ID Library Files/Pump", 0,
         "Listed files are deleted with Shift+Del; Del removes items from categories."},
        {"List of All P&ID Library Files/Spare", 1,
         "Listed files are deleted with Shift+Del, which this library does not allow."},
        // Where Del does something, it says nothing.
        {"PID Library/Valves/Sub", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        MakeStandardLibrary();
        QMainWindow window;
        window.statusBar();
        CHalvoCtrl* tree = Load(c.readOnly);
        window.setCentralWidget(tree);
        window.show();
        tree->setCurrentItem(Item(c.item));
        Key(tree, Qt::Key_Delete);
        EXPECT_EQ(window.statusBar()->currentMessage().toStdString(), c.status);
        EXPECT_TRUE(m_modal->boxes.empty());
        EXPECT_TRUE(FileExists("lib/Spare.xml"));
        // The window would delete its central widget at the end of the row, and m_tree owns the
        // same tree, so it is taken out before either goes.
        window.takeCentralWidget();
        m_tree.reset();
    }
}

TEST_F(TreeCommands, DeleteKeyAsksBeforeRemovingACategoryThatHoldsItems) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    tree->show();
    tree->setCurrentItem(Item("PID Library/Valves"));
    m_modal->boxAnswers = {QMessageBox::Yes};
    Key(tree, Qt::Key_Delete);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text, "Do you want to remove the category \"Valves\" and everything in it "
                                      "from the library?\nThe files stay in the library folder.");
    EXPECT_EQ(m_modal->boxes[0].caption, "Question");
    EXPECT_EQ(m_modal->boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Item("PID Library/Valves"), nullptr);
    EXPECT_TRUE(FileExists("lib/Valve.xml"));

    // The menu's Remove keeps asking nothing.
    m_modal->menuChoices.push_back(ID_TREE_REMOVE);
    // Pumps holds a file as well, so it is the route, not the content, that decides whether to
    // ask; the count stays at the 1 from the key above.
    RightClick(tree, Item("PID Library/Pumps"));
    EXPECT_EQ(Item("PID Library/Pumps"), nullptr);
    EXPECT_EQ(m_modal->boxes.size(), 1u);
}

TEST_F(TreeCommands, AltReturnShowsTheProperties) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    tree->setCurrentItem(Item("PID Library/Pumps/Pump"));
    Key(tree, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(m_modal->dialogsRun, 1);
    tree->setCurrentItem(Item("PID Library/Pumps"));
    Key(tree, Qt::Key_Return, Qt::AltModifier);
    // The count is a running total, so 1 here means that the category added no dialog to the one
    // shown for Pump.
    EXPECT_EQ(m_modal->dialogsRun, 1) << "a category has no properties dialog";
}

TEST_F(TreeCommands, RefreshKeyReloadsTheLibrary) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load(1);
    // Both changes to the folder are made after loading, so the tree can learn of them only
    // through the reload; a read-only library allows Refresh too.
    WriteText("lib/Added.xml", "new");
    QFile::remove(QString::fromStdString(Path("lib/Spare.xml")));
    Key(tree, Qt::Key_F5);
    EXPECT_NE(Listed("Added"), nullptr);
    EXPECT_EQ(Listed("Spare"), nullptr);
}
