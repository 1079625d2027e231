// The host's Edit menu, its last session and the details of its properties
// pane, on a small user and system library.
#include "details_pane.h"
#include "edit_menu.h"
#include "host_files.h"
#include "host_fixture.h"
#include "host_window.h"
#include "properties_preview.h"
#include "tree/show_in_folder.h"
#include "tree/tree_filter_bar.h"
#include "tree/tree_menu.h"

#include <halvo/document.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUndoStack>

#include <functional>
#include <map>

namespace {

// One branch of a library tree as a nested literal, the fields in the order type, name, key,
// equip, children. The strings are borrowed pointers, so whatever they point to must outlive the
// node. String literals do, and a std::string behind c_str() has to stay alive and unchanged.
struct CNode {
    // An enumDroskNodeType value held as a plain int; Insert casts it back.
    int type;
    const char* name;
    // The file name within the library's Drawings folder, empty for a category. The tests find a
    // file's item by this name without its extension ("pump" for pump.xml), not by its display
    // name.
    const char* key;
    // The part before the underscore is shown as the symbol and the part after it as the type, so
    // "PMP_CENT" gives the rows "PMP" and "CENT".
    const char* equip;
    std::vector<CNode> children;
};

// Adds the node and then everything below it, depth first. The node has to go in before its
// children, because the handle that the tree returns for it is the parent they are inserted under.
// The outermost call passes 0 as the parent.
void Insert(CDroskTree& tree, unsigned long long parent, const CNode& spec) {
    CDroskTreeNode node;
    node.SetNodeType(static_cast<enumDroskNodeType>(spec.type));
    node.SetDisplayName(spec.name);
    node.SetKey(spec.key);
    node.SetEquipCode(spec.equip);
    const unsigned long long handle = tree.Insert(node, parent, 0);
    for (const CNode& child : spec.children)
        Insert(tree, handle, child);
}

// Gives each test fresh user and system libraries on disk. The trees built in SetUp serve just to
// write the two tables; the host windows read those tables when they open a library, so a test
// that needs other contents has to save its own table before it opens one.
class HostEditTest : public CHostTest {
protected:
    // The base class is set up first, before Path and WriteText are used. A failed assertion in
    // here makes GoogleTest skip the test's body.
    void SetUp() override {
        CHostTest::SetUp();
        CDroskTree user;
        // The entries are chosen for the cases below: pump.xml is listed in two categories, so
        // that counting each file once differs from counting entries; "Valves & fittings" has an
        // ampersand, which menus treat specially; and lost.xml lies one category deeper and gets
        // no file on disk.
        Insert(user, 0,
               {DroskNodeCategory,
                "User",
                "",
                "",
                {{DroskNodeCategory,
                  "Pumps",
                  "",
                  "",
                  {{DroskNodeFile, "Feed pump", "pump.xml", "PMP_CENT", {}}}},
                 {DroskNodeCategory,
                  "Valves & fittings",
                  "",
                  "",
                  {{DroskNodeFile, "Feed pump", "pump.xml", "PMP_CENT", {}},
                   {DroskNodeCategory, "Sub", "", "", {{DroskNodeFile, "Lost", "lost.xml", "L_X", {}}}}}}}});
        ASSERT_TRUE(user.SaveTree(Path("user/Drawings/MASTER.tbl").c_str()));
        CDroskTree system;
        Insert(system, 0,
               {DroskNodeCategory,
                "System",
                "",
                "",
                {{DroskNodeCategory,
                  "Standard",
                  "",
                  "",
                  {{DroskNodeFile, "Standard pump", "std.xml", "P_STD", {}}}}}});
        ASSERT_TRUE(system.SaveTree(Path("sys/Drawings/MASTER.tbl").c_str()));
        // The lengths matter: this text has 14 characters, which the properties pane reports as
        // "14 bytes". No lost.xml is written, as tests rely on it being missing.
        WriteText("user/Drawings/pump.xml", "a pump drawing");
        WriteText("sys/Drawings/std.xml", "a standard drawing");
    }

    // The window shown and active, so that the focus moves between panes.
    void Show(CHostMainWnd& window) {
        // A fixed size gives the window layout tests a known frame: the rectangles they set or
        // store are meant to fit in 1200 x 800, or to exceed it.
        window.resize(1200, 800);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // The window shown with the last session reopened in it; its area.
    QMdiArea* Reopen(CHostMainWnd& window) {
        Show(window);
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions can be used only in
        // functions that return void. After a failure the test goes on with whatever the area then
        // holds.
        EXPECT_TRUE(window.RestoreSession());
        return qobject_cast<QMdiArea*>(window.centralWidget());
    }
    // Shown, with a library window on the drawings.
    CPIDChildFrm* ShowWithDrawings(CHostMainWnd& window) {
        // May hand back null, so the tests assert the result before they use it.
        Show(window);
        return window.OpenLibrary(HALVO_LIBRARY_PID);
    }
    // Column 0 is the user library's pane, column 1 the system library's.
    static CHalvoCtrl& Tree(CPIDChildFrm* frame, int column) { return frame->GetPane(column)->GetTreeCtrl(); }
    // Makes an item current as a user would, with the focus in its tree, because the Edit menu
    // acts on the tree that has the focus or had it last. A failed ASSERT returns from this helper
    // only, so the calling test continues with its former selection.
    static void Select(CHalvoCtrl& tree, const char* text) {
        tree.setFocus();
        QTreeWidgetItem* item = FindItemByText(tree.GetRootItem(), QString::fromUtf8(text));
        ASSERT_NE(item, nullptr) << text;
        tree.setCurrentItem(item);
    }
    // Which commands of the Edit menu are enabled, as the menu opens.
    static std::map<int, bool> Enabled(CHostMainWnd& window) {
        // Sends the signal of an opening menu without popping one up, so that whatever listens to
        // it can bring the actions up to date before they are read. Some tests call this function
        // for that effect alone and drop the map.
        emit window.EditMenu()->Menu()->aboutToShow();
        std::map<int, bool> enabled;
        // Separators are left out: they carry no command id, and their empty data would put an
        // entry under 0 in the map.
        for (QAction* action : window.EditMenu()->Menu()->actions())
            if (!action->isSeparator())
                enabled[action->data().toInt()] = action->isEnabled();
        return enabled;
    }
};

} // namespace

TEST_F(HostEditTest, TheEditMenuFollowsTheActiveTreesRules) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    const QList<QAction*> actions = window.EditMenu()->Menu()->actions();
    std::vector<int> ids;
    // A separator is noted as 0, so the comparison covers the grouping of the commands as well as
    // their order.
    for (QAction* action : actions)
        ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_TREE_CUT, ID_TREE_COPY, ID_TREE_PASTE,
                                     ID_TREE_DUPLICATE, 0, ID_TREE_RENAME, ID_TREE_DELETE, ID_TREE_REMOVE, 0,
                                     ID_TREE_REFRESH, ID_TREE_PROPERTIES, 0, ID_EDIT_FIND_IN_LIBRARY,
                                     ID_EDIT_SHOW_IN_FOLDER}));

    // Compares the whole map, so a command that is missing or has been added fails the test just
    // as a wrong state does. The trace names the case in the failure message, since all cases
    // report the same line.
    const auto expect = [&](const char* where, std::map<int, bool> wanted) {
        SCOPED_TRACE(where);
        std::map<int, bool> enabled = Enabled(window);
        EXPECT_EQ(enabled, wanted);
    };
    Select(Tree(frame, 0), "pump");
    ASSERT_EQ(window.EditMenu()->ActiveTree(), &Tree(frame, 0));
    // Nothing has been copied yet, so Paste is off although the library can be changed.
    expect("a file of the user library", {{ID_EDIT_UNDO, false},
                                          {ID_EDIT_REDO, false},
                                          {ID_TREE_CUT, true},
                                          {ID_TREE_COPY, true},
                                          {ID_TREE_PASTE, false},
                                          {ID_TREE_DUPLICATE, true},
                                          {ID_TREE_RENAME, true},
                                          {ID_TREE_DELETE, false},
                                          {ID_TREE_REMOVE, true},
                                          {ID_TREE_REFRESH, true},
                                          {ID_TREE_PROPERTIES, true},
                                          {ID_EDIT_FIND_IN_LIBRARY, true},
                                          {ID_EDIT_SHOW_IN_FOLDER, true}});
    Select(Tree(frame, 0), "Pumps");
    // The item to copy is passed directly, so "Pumps" stays selected while the file goes to the
    // clipboard. Against the first case Paste turns on, and Duplicate and Properties turn off
    // because the selection is now a category.
    Tree(frame, 0).DoCopy(FindItemByText(Tree(frame, 0).GetRootItem(), QStringLiteral("pump")), 0);
    expect("a category, with a file on the clipboard", {{ID_EDIT_UNDO, false},
                                                        {ID_EDIT_REDO, false},
                                                        {ID_TREE_CUT, true},
                                                        {ID_TREE_COPY, true},
                                                        {ID_TREE_PASTE, true},
                                                        {ID_TREE_DUPLICATE, false},
                                                        {ID_TREE_RENAME, true},
                                                        {ID_TREE_DELETE, false},
                                                        {ID_TREE_REMOVE, true},
                                                        {ID_TREE_REFRESH, true},
                                                        {ID_TREE_PROPERTIES, false},
                                                        {ID_EDIT_FIND_IN_LIBRARY, true},
                                                        {ID_EDIT_SHOW_IN_FOLDER, true}});

    // The read-only system library: only what does not change it.
    Select(Tree(frame, 1), "std");
    ASSERT_EQ(window.EditMenu()->ActiveTree(), &Tree(frame, 1));
    // The pump copied above has not been replaced on the clipboard, yet Paste is off: the library
    // being read-only decides, not the clipboard. Copy stays on, as it leaves the library as it
    // is.
    expect("a file of the system library", {{ID_EDIT_UNDO, false},
                                            {ID_EDIT_REDO, false},
                                            {ID_TREE_CUT, false},
                                            {ID_TREE_COPY, true},
                                            {ID_TREE_PASTE, false},
                                            {ID_TREE_DUPLICATE, false},
                                            {ID_TREE_RENAME, false},
                                            {ID_TREE_DELETE, false},
                                            {ID_TREE_REMOVE, false},
                                            {ID_TREE_REFRESH, true},
                                            {ID_TREE_PROPERTIES, true},
                                            {ID_EDIT_FIND_IN_LIBRARY, true},
                                            {ID_EDIT_SHOW_IN_FOLDER, true}});
    // The focus elsewhere (the properties pane): the pane that had it last.
    window.PropertiesPreview()->setFocus();
    EXPECT_EQ(window.EditMenu()->ActiveTree(), &Tree(frame, 1));

    // Without a window nothing applies.
    frame->close();
    // Qt holds back a deferred deletion until control returns to the event loop, which a test does
    // not do by itself. Asking for this event type by name carries it out now, so the menu is
    // checked with the window really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& [id, on] : Enabled(window))
        EXPECT_FALSE(on) << id;
}

TEST_F(HostEditTest, UndoAndRedoInTheMenuSayWhatTheyWouldDo) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    CEditMenu* menu = window.EditMenu();
    Select(Tree(frame, 0), "Valves & fittings");
    // Called for its effect: the actions are brought up to date with the new selection before one
    // of them is triggered.
    Enabled(window);
    menu->Action(ID_TREE_REMOVE)->trigger();
    EXPECT_EQ(FindItemByText(Tree(frame, 0).GetRootItem(), QStringLiteral("Valves & fittings")), nullptr);
    EXPECT_TRUE(m_modal.boxes.empty()) << "the menu's Remove asks nothing, as the tree's menu";
    Enabled(window);
    // In an action's text a single ampersand marks the access key and a doubled one shows as a
    // plain ampersand. The item's name therefore has its ampersand doubled here, while the status
    // bar below shows plain text and keeps the single one.
    EXPECT_EQ(menu->Action(ID_EDIT_UNDO)->text(), "&Undo Remove 'Valves && fittings'");
    EXPECT_TRUE(menu->Action(ID_EDIT_UNDO)->isEnabled());
    EXPECT_EQ(menu->Action(ID_EDIT_REDO)->text(), "&Redo");

    menu->Action(ID_EDIT_UNDO)->trigger();
    EXPECT_NE(FindItemByText(Tree(frame, 0).GetRootItem(), QStringLiteral("Valves & fittings")), nullptr);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Undone: Remove 'Valves & fittings'");
    EXPECT_EQ(menu->Action(ID_EDIT_REDO)->text(), "&Redo Remove 'Valves && fittings'");
    EXPECT_EQ(menu->Action(ID_EDIT_UNDO)->text(), "&Undo");
    menu->Action(ID_EDIT_REDO)->trigger();
    EXPECT_EQ(FindItemByText(Tree(frame, 0).GetRootItem(), QStringLiteral("Valves & fittings")), nullptr);
    // The stack's index goes 1, 0, 1 through remove, undo and redo: the redo applies the same step
    // again.
    EXPECT_EQ(frame->GetUndoStack()->index(), 1);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Redone: Remove 'Valves & fittings'");
    // A later edit, made in the tree itself, leaves nothing of it on the line.
    ASSERT_EQ(Tree(frame, 0).DoRemove(FindItemByText(Tree(frame, 0).GetRootItem(), QStringLiteral("Pumps"))),
              1);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty())
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(window.windowTitle().startsWith("Halvo - P&ID libraries"))
        << window.windowTitle().toStdString();

    // Each window has its own steps.
    CPIDChildFrm* models = window.OpenLibrary(HALVO_LIBRARY_VM);
    ASSERT_NE(models, nullptr);
    // The models window has just become the active one and has no steps yet, so Undo has to be off
    // although the drawings window still has some.
    Enabled(window);
    EXPECT_FALSE(menu->Action(ID_EDIT_UNDO)->isEnabled());
    EXPECT_TRUE(window.windowTitle().startsWith("Halvo - Volumetric model libraries"))
        << window.windowTitle().toStdString();
    // Brings the drawings window back to the front; its earlier steps are still there, which is
    // what turns Undo on again.
    window.OpenLibrary(HALVO_LIBRARY_PID);
    Enabled(window);
    EXPECT_TRUE(menu->Action(ID_EDIT_UNDO)->isEnabled());
}

TEST_F(HostEditTest, OnlyUndoAndRedoTakeKeysInTheWindowTheOthersShowTheTreesKeys) {
    CHostMainWnd window;
    Show(window);
    CEditMenu* menu = window.EditMenu();
    // Whole lists are compared, so an additional key fails as well as a missing one. Redo takes
    // two keys, Undo one.
    EXPECT_EQ(menu->Action(ID_EDIT_UNDO)->shortcuts(),
              QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EXPECT_EQ(menu->Action(ID_EDIT_REDO)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    const std::map<int, QString> keys = {
        {ID_TREE_CUT, "Ctrl+X"},       {ID_TREE_COPY, "Ctrl+C"}, {ID_TREE_PASTE, "Ctrl+V"},
        {ID_TREE_DUPLICATE, "Ctrl+D"}, {ID_TREE_RENAME, "F2"},   {ID_TREE_DELETE, "Shift+Del"},
        {ID_TREE_REMOVE, "Del"},       {ID_TREE_REFRESH, "F5"},  {ID_TREE_PROPERTIES, "Alt+Return"}};
    for (const auto& [id, key] : keys) {
        EXPECT_EQ(menu->Action(id)->shortcut().toString(), key) << id;
        // With this context Qt lets a shortcut act only while the action's parent widget has the
        // focus. The menu can thus show the key while the tree handles it, and Del typed in
        // another pane removes nothing from the library.
        EXPECT_EQ(menu->Action(id)->shortcutContext(), Qt::WidgetShortcut) << id;
    }
    // One action answers each undo key, or the key would do nothing.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
        int answering = 0;
        // Looks at each action below the window, not just those of the Edit menu. With two matches
        // Qt takes the key as ambiguous and triggers neither; with none nobody answers. Actions
        // limited to their widget do not compete and are not counted.
        for (QAction* action : window.findChildren<QAction*>())
            answering += action->shortcuts().contains(key) && action->shortcutContext() != Qt::WidgetShortcut;
        EXPECT_EQ(answering, 1) << key.toString().toStdString();
    }
}

TEST_F(HostEditTest, TheHostReopensTheLastSessionAsItWasLaidOut) {
    // Declared outside the block because it carries the geometry from the first host to the
    // second.
    QRect modelsGeometry;
    {
        // This host is destroyed at the end of the block, so the second one can know the layout
        // only from what was stored when the first closed.
        CHostMainWnd window;
        Show(window);
        CPIDChildFrm* models = window.OpenLibrary(HALVO_LIBRARY_VM);
        CPIDChildFrm* drawings = window.OpenLibrary(HALVO_LIBRARY_PID);
        ASSERT_NE(models, nullptr);
        ASSERT_NE(drawings, nullptr);
        // Taken out of any maximized state first, so that the rectangle set next is that of a
        // normal window.
        models->showNormal();
        models->setGeometry(20, 30, 700, 420);
        // Read back rather than repeated from the line above, so the comparison later is with what
        // the window really took.
        modelsGeometry = models->geometry();
        CHalvoCtrl& user = Tree(drawings, 0);
        // One category closed and others open, so that neither a tree restored fully open nor one
        // restored fully closed can pass.
        FindItemByText(user.GetRootItem(), QStringLiteral("Pumps"))->setExpanded(false);
        FindItemByText(user.GetRootItem(), QStringLiteral("Valves & fittings"))->setExpanded(true);
        FindItemByText(user.GetRootItem(), QStringLiteral("Sub"))->setExpanded(true);
        user.setCurrentItem(FindItemByText(user.GetRootItem(), QStringLiteral("lost")));
        drawings->GetSplitter()->setSizes({333, 600});
        // Made small, the left pane gives way but keeps the width it was given.
        drawings->showNormal();
        drawings->setGeometry(0, 0, 420, 400);
        // Makes sure the case is the intended one: had the pane kept its 333 pixels in the small
        // window, the test could not tell the width it was given from the width it shows.
        ASSERT_LT(drawings->GetSplitter()->sizes().value(0), 333);
        // Activates the drawings window again before closing, as the session is to remember which
        // window was active. It adds no third window; two are counted after the reopening.
        window.OpenLibrary(HALVO_LIBRARY_PID);
        window.close();
    }
    CHostMainWnd window;
    Show(window);
    ASSERT_TRUE(window.RestoreSession());
    auto* area = qobject_cast<QMdiArea*>(window.centralWidget());
    ASSERT_EQ(area->subWindowList().size(), 2);
    auto* active = qobject_cast<CPIDChildFrm*>(area->activeSubWindow());
    ASSERT_NE(active, nullptr);
    CHalvoCtrl& user = Tree(active, 0);
    EXPECT_EQ(user.GetLibraryKind(), HALVO_LIBRARY_PID) << "the window that was active is active again";
    EXPECT_FALSE(FindItemByText(user.GetRootItem(), QStringLiteral("Pumps"))->isExpanded());
    EXPECT_TRUE(FindItemByText(user.GetRootItem(), QStringLiteral("Sub"))->isExpanded());
    EXPECT_EQ(user.currentItem(), FindItemByText(user.GetRootItem(), QStringLiteral("lost")));
    EXPECT_EQ(active->geometry(), QRect(0, 0, 420, 400));
    // The given width survives although the window comes back 420 wide, too narrow to show it.
    // Once the window is widened to 1000 below, the splitter gives the left pane its 333 again.
    EXPECT_EQ(active->GetLeftPaneWidth(), 333);
    active->resize(1000, 600);
    EXPECT_EQ(active->GetSplitter()->sizes().value(0), 333);
    CPIDChildFrm* models = nullptr;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w != active)
            models = qobject_cast<CPIDChildFrm*>(w);
    ASSERT_NE(models, nullptr);
    EXPECT_EQ(Tree(models, 0).GetLibraryKind(), HALVO_LIBRARY_VM);
    EXPECT_FALSE(models->isMaximized());
    EXPECT_EQ(models->geometry(), modelsGeometry);
    EXPECT_TRUE(m_modal.boxes.empty());

    // Nothing opens twice, and a session of documents that are gone opens nothing.
    EXPECT_FALSE(window.RestoreSession());
    EXPECT_EQ(area->subWindowList().size(), 2);
}

// The session is first written by a real close, then its rectangles are replaced in the settings
// file, and a second host has to cope with them.
TEST_F(HostEditTest, WindowsLaidOutOnALargerScreenComeBackWithinTheArea) {
    {
        CHostMainWnd window;
        Show(window);
        ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_VM), nullptr);
        ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_PID), nullptr);
        window.close();
    }
    {
        // As a larger screen left them: one beyond this area's right and
        // bottom, one larger than the area.
        QSettings settings(HostSettingsFile(), QSettings::IniFormat);
        // Without a stored layout for the host itself, its own geometry does not come from the
        // session, and the area stays the one that Show's 1200 x 800 leaves.
        settings.remove(QStringLiteral("Session/Geometry"));
        settings.remove(QStringLiteral("Session/State"));
        settings.setValue(QStringLiteral("Session/Documents/1/Maximized"), false);
        // Documents are numbered from 1. This rectangle begins at x 1500, to the right of the
        // whole 1200 wide host, so it would be out of sight unless moved.
        settings.setValue(QStringLiteral("Session/Documents/1/Geometry"), QRect(1500, 900, 600, 400));
        settings.setValue(QStringLiteral("Session/Documents/2/Maximized"), false);
        // At 2400 x 1600 this one is larger than the host both ways, so moving it is not enough;
        // it has to be made smaller too.
        settings.setValue(QStringLiteral("Session/Documents/2/Geometry"), QRect(-40, 10, 2400, 1600));
    }
    CHostMainWnd window;
    QMdiArea* area = Reopen(window);
    // The geometry of an MDI window is relative to the area's viewport, so the visible part starts
    // at 0,0 whatever the position of the area in the host.
    const QRect visible(QPoint(0, 0), area->viewport()->size());
    ASSERT_EQ(area->subWindowList().size(), 2);
    for (QMdiSubWindow* frame : area->subWindowList()) {
        EXPECT_FALSE(frame->isMaximized());
        EXPECT_TRUE(visible.contains(frame->geometry()))
            << frame->windowTitle().toStdString() << " at " << frame->x() << "," << frame->y() << " "
            << frame->width() << "x" << frame->height() << " in " << visible.width() << "x"
            << visible.height();
    }
}

TEST_F(HostEditTest, AWindowMinimizedWhenTheHostClosedComesBackMinimized) {
    {
        CHostMainWnd window;
        Show(window);
        ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_PID), nullptr);
        CPIDChildFrm* models = window.OpenLibrary(HALVO_LIBRARY_VM);
        ASSERT_NE(models, nullptr);
        models->showNormal();
        // A normal rectangle is set before minimizing, so the window has a size of its own that
        // differs from the minimized one.
        models->setGeometry(10, 20, 600, 400);
        models->showMinimized();
        ASSERT_TRUE(models->isMinimized());
        window.close();
    }
    CHostMainWnd window;
    QMdiArea* area = Reopen(window);
    ASSERT_EQ(area->subWindowList().size(), 2);
    for (QMdiSubWindow* frame : area->subWindowList()) {
        // The check is for the models window alone; the drawings window was not minimized.
        if (Tree(qobject_cast<CPIDChildFrm*>(frame), 0).GetLibraryKind() != HALVO_LIBRARY_VM)
            continue;
        // Not a normal window of the minimized one's size, a title bar
        // with nothing to show and no button to bring it back.
        EXPECT_TRUE(frame->isMinimized());
    }
}

TEST_F(HostEditTest, ATreeOpensWithTheCategoriesOpenThatWereOpenWhenItClosed) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    FindItemByText(Tree(frame, 0).GetRootItem(), QStringLiteral("Pumps"))->setExpanded(false);
    FindItemByText(Tree(frame, 1).GetRootItem(), QStringLiteral("Standard"))->setExpanded(true);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The document must be gone before the library is opened again. Otherwise the call could bring
    // back the window still open, and its live tree would pass without anything having been
    // remembered.
    ASSERT_TRUE(window.Template().GetDocuments().empty());

    // The earlier frame has been deleted by now, so the pointer is set anew before it is used.
    frame = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(FindItemByText(Tree(frame, 0).GetRootItem(), QStringLiteral("Pumps"))->isExpanded());
    EXPECT_TRUE(FindItemByText(Tree(frame, 1).GetRootItem(), QStringLiteral("Standard"))->isExpanded());
}

TEST_F(HostEditTest, ThePropertiesPaneDetailsFilesAndCategories) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    CDetailsPane* details = window.PropertiesPreview()->DetailsPane();
    CHalvoCtrl& user = Tree(frame, 0);

    Select(user, "pump");
    // The title is the display name, while the Name row below holds the file name.
    EXPECT_EQ(details->Title(), "Feed pump");
    EXPECT_EQ(details->RowText(CDetailsPane::Name), "pump.xml");
    EXPECT_EQ(details->RowText(CDetailsPane::Symbol), "PMP");
    EXPECT_EQ(details->RowText(CDetailsPane::Type), "CENT");
    EXPECT_EQ(details->RowText(CDetailsPane::EquipCode), "PMP_CENT");
    EXPECT_EQ(details->RowText(CDetailsPane::Level), "User library");
    EXPECT_EQ(details->RowText(CDetailsPane::Path).toStdString(), Path("user/Drawings/pump.xml"));
    EXPECT_EQ(details->RowText(CDetailsPane::Size), "14 bytes");
    // Checked only for being there, as the time differs with each run.
    EXPECT_FALSE(details->RowText(CDetailsPane::Modified).isEmpty());
    // The file is listed in two categories, which the row gives one to a line, without the
    // library's root.
    EXPECT_EQ(details->RowText(CDetailsPane::Categories), "Pumps\nValves & fittings");
    // Every row shown has room for its lines (none squeezed to nothing).
    QApplication::processEvents();
    for (const QLabel* label : details->findChildren<QLabel*>()) {
        // Asks whether the label is shown relative to the pane, which holds even if the pane
        // itself is covered. Empty labels need no room.
        if (!label->isVisibleTo(details) || label->text().isEmpty())
            continue;
        // Line breaks plus one: "Pumps\nValves & fittings" has one break, so its label has to be
        // at least two font heights tall.
        const int lines = static_cast<int>(label->text().count(QLatin1Char('\n'))) + 1;
        EXPECT_GE(label->height(), lines * label->fontMetrics().height()) << label->text().toStdString();
    }

    Select(user, "lost");
    EXPECT_EQ(details->RowText(CDetailsPane::Size), "The file is missing from the library folder.");
    EXPECT_TRUE(details->RowText(CDetailsPane::Modified).isEmpty());
    EXPECT_EQ(details->RowText(CDetailsPane::Categories), "Valves & fittings > Sub");

    // A category counts the files under it, each once.
    Select(user, "Valves & fittings");
    EXPECT_EQ(details->Title(), "Valves & fittings");
    // The pump directly in the category and the lost file in its subcategory. A file missing on
    // disk still counts here.
    EXPECT_EQ(details->RowText(CDetailsPane::Files), "2 files");
    EXPECT_TRUE(details->RowText(CDetailsPane::Name).isEmpty());
    user.setCurrentItem(user.GetRootItem());
    EXPECT_EQ(details->Title(), "User P&ID Library");
    EXPECT_EQ(details->RowText(CDetailsPane::Files), "2 files");
    user.setCurrentItem(user.GetFilesFolder());
    // This folder goes by what is on disk, so the lost file is not counted, nor is the table
    // itself, and pump.xml alone remains.
    EXPECT_EQ(details->RowText(CDetailsPane::Files), "1 file in the library folder");
    EXPECT_EQ(details->RowText(CDetailsPane::Path).toStdString(), Path("user/Drawings"));
    // A file listed only, and the system library's level.
    user.setCurrentItem(user.GetFilesFolder()->child(0));
    EXPECT_EQ(details->RowText(CDetailsPane::Categories), "Pumps\nValves & fittings");
    Select(Tree(frame, 1), "std");
    EXPECT_EQ(details->RowText(CDetailsPane::Level), "System library");
    EXPECT_EQ(details->RowText(CDetailsPane::Categories), "Standard");
}

TEST_F(HostEditTest, ALongUnbrokenNameStaysWithinThePropertiesPane) {
    // 160 wide letters without a space offer no place to break the line. The string has to outlive
    // the nodes below, which keep its c_str().
    const std::string name(160, 'W');
    const CNode file{DroskNodeFile, name.c_str(), "pump.xml", "P_X", {}};
    const CNode category{DroskNodeCategory, name.c_str(), "", "", {file}};
    CDroskTree user;
    Insert(user, 0, {DroskNodeCategory, "User", "", "", {category}});
    // Replaces the table from SetUp, which works because no host has opened the library yet.
    ASSERT_TRUE(user.SaveTree(Path("user/Drawings/MASTER.tbl").c_str()));
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("PropertiesScroll"));
    ASSERT_NE(scroll, nullptr);
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("PropertiesPane"));
    ASSERT_NE(dock, nullptr);
    // Measured before anything is selected, as the width the long title must not change.
    const int paneWidth = dock->width();
    // The first finds the file by its key, the second the category by its name; both have the long
    // name as their title.
    for (const char* item : {"pump", name.c_str()}) {
        SCOPED_TRACE(item);
        Select(Tree(frame, 0), item);
        QApplication::processEvents();
        EXPECT_EQ(window.PropertiesPreview()->DetailsPane()->Title().toStdString(), name);
        // The pane is not widened past what shows: the details, the preview
        // and the page keep to the pane's width.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        EXPECT_EQ(dock->width(), paneWidth);
    }
}

TEST_F(HostEditTest, ThePropertiesPaneFollowsChangesToTheShownItem) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    CDetailsPane* details = window.PropertiesPreview()->DetailsPane();
    CHalvoCtrl& user = Tree(frame, 0);

    Select(user, "Pumps");
    EXPECT_EQ(details->RowText(CDetailsPane::Files), "1 file");
    // A paste into the shown category, with the selection staying put.
    QTreeWidgetItem* pumps = user.currentItem();
    // Copied by passing the item, so the shown category remains the current one through copy and
    // paste.
    ASSERT_EQ(user.DoCopy(FindItemByText(user.GetRootItem(), QStringLiteral("Sub")), 0), 1);
    ASSERT_EQ(user.DoPaste(pumps), 1);
    ASSERT_EQ(user.currentItem(), pumps);
    // Its own pump and the lost file that came with the pasted "Sub".
    EXPECT_EQ(details->RowText(CDetailsPane::Files), "2 files");
    // Undone from the window's stack: the count goes back.
    ASSERT_EQ(user.Undo(), 1);
    EXPECT_EQ(details->RowText(CDetailsPane::Files), "1 file");

    // An edit of the shown file on disk shows when the tree is read again.
    Select(user, "pump");
    EXPECT_EQ(details->RowText(CDetailsPane::Size), "14 bytes");
    WriteText("user/Drawings/pump.xml", "a longer pump drawing");
    // The text written above has 21 characters. Reading the tree again is what makes the pane look
    // at the file once more, with the selection unchanged.
    ASSERT_EQ(user.DoRefresh(user.currentItem()), 1);
    EXPECT_EQ(details->RowText(CDetailsPane::Size), "21 bytes");
}

TEST_F(HostEditTest, ThePropertiesPaneKeepsToTheLibraryWindowsTrees) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    CDetailsPane* details = window.PropertiesPreview()->DetailsPane();
    Select(Tree(frame, 0), "pump");
    ASSERT_EQ(details->Title(), "Feed pump");
    // A tree in a dialog of its own (the category step of a new model file).
    QDialog dialog(&window);
    auto* other = new CHalvoCtrl(&dialog);
    other->CreateTree(Path("sys/Drawings/MASTER.tbl").c_str(), "", "Other", 1, nullptr, 0);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The other tree gets the focus and a current item in an active window, which would move the
    // pane if it followed just any tree.
    other->setFocus();
    other->setCurrentItem(other->GetRootItem());
    QApplication::processEvents();
    EXPECT_EQ(details->Title(), "Feed pump");
}

TEST_F(HostEditTest, FindInLibraryOpensTheActivePanesFilterAndShowInFolderNamesTheFile) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    std::vector<CFolderTarget> shown;
    // Records the targets in place of showing a folder, and reports success. The function refers
    // to the local vector, so it must not stay set beyond this test.
    SetFolderShower([&](const CFolderTarget& target) {
        shown.push_back(target);
        return true;
    });
    Select(Tree(frame, 1), "std");
    window.EditMenu()->Action(ID_EDIT_FIND_IN_LIBRARY)->trigger();
    EXPECT_FALSE(frame->GetPane(1)->GetFilterBar()->isHidden());
    EXPECT_TRUE(frame->GetPane(0)->GetFilterBar()->isHidden());
    window.EditMenu()->Action(ID_EDIT_SHOW_IN_FOLDER)->trigger();
    Select(Tree(frame, 0), "Pumps");
    window.EditMenu()->Action(ID_EDIT_SHOW_IN_FOLDER)->trigger();
    // A file missing on disk shows its folder only.
    Select(Tree(frame, 0), "lost");
    window.EditMenu()->Action(ID_EDIT_SHOW_IN_FOLDER)->trigger();
    // Reset before the first assertion that could leave the test early. A failing Select above
    // returns only from itself, so this line is still reached.
    SetFolderShower(nullptr);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].file.toStdString(), Path("sys/Drawings/std.xml"));
    EXPECT_EQ(shown[0].folder.toStdString(), Path("sys/Drawings"));
    // The second target came from a category: it has no file to point at, so just the library's
    // folder is given.
    EXPECT_EQ(shown[1].file, "");
    EXPECT_EQ(shown[1].folder.toStdString(), Path("user/Drawings"));
    EXPECT_EQ(shown[2].file, "");
}

TEST_F(HostEditTest, WithSeveralItemsSelectedTheMenuOffersWhatAppliesToAllOfThem) {
    CHostMainWnd window;
    CPIDChildFrm* frame = ShowWithDrawings(window);
    ASSERT_NE(frame, nullptr);
    CHalvoCtrl& tree = Tree(frame, 0);
    Select(tree, "Pumps");
    // Adds to the selection, where another call of Select would have replaced it. The two items
    // have different parents.
    FindItemByText(tree.GetRootItem(), QStringLiteral("Sub"))->setSelected(true);
    ASSERT_EQ(tree.GetSelectedCount(), 2);
    const std::map<int, bool> enabled = Enabled(window);
    for (int id : {ID_TREE_REMOVE, ID_TREE_REFRESH, ID_TREE_CUT, ID_TREE_COPY})
        EXPECT_TRUE(enabled.at(id)) << id;
    // Categories are not duplicated; a paste has one target.
    for (int id : {ID_TREE_PASTE, ID_TREE_DUPLICATE, ID_TREE_RENAME, ID_TREE_DELETE, ID_TREE_PROPERTIES})
        EXPECT_FALSE(enabled.at(id)) << id;
    window.EditMenu()->Action(ID_TREE_REMOVE)->trigger();
    EXPECT_EQ(FindItemByText(tree.GetRootItem(), QStringLiteral("Pumps")), nullptr);
    EXPECT_EQ(FindItemByText(tree.GetRootItem(), QStringLiteral("Sub")), nullptr);
    // Both removals make up one step, so a single undo would cover the two.
    EXPECT_EQ(frame->GetUndoStack()->undoText().toStdString(), "Remove 2 items");
}

namespace {

// A second window on the drawings, as File > New library window and Enter
// open it: the dialog's installed libraries, the document never saved.
CPIDChildFrm* OpenNewWindow(CHostMainWnd& window, CScriptedModal& modal) {
    // Queued before the document is opened, because the dialog comes up within that call. The
    // empty list leaves the fields as they are and just confirms.
    modal.dialogScripts.push_back([](QDialog* dialog) { return FillAndConfirm(dialog, {}); });
    // Opened without a path, which makes a new document and not an existing file.
    CDocument* doc = window.Template().OpenDocumentFile(nullptr);
    if (!doc || doc->GetFrames().empty())
        return nullptr;
    return qobject_cast<CPIDChildFrm*>(doc->GetFrames().front());
}

} // namespace

TEST_F(HostEditTest, ThePropertiesPaneStaysWithTheActiveWindowWhileAnotherCatchesUp) {
    CHostMainWnd window;
    CPIDChildFrm* left = ShowWithDrawings(window);
    ASSERT_NE(left, nullptr);
    CPIDChildFrm* right = OpenNewWindow(window, m_modal);
    ASSERT_NE(right, nullptr);
    qobject_cast<QMdiArea*>(window.centralWidget())->tileSubWindows();
    CDetailsPane* details = window.PropertiesPreview()->DetailsPane();
    // Each window is made active before its item is selected, so the pane moves to "Lost" first
    // and then to "Pumps" in the other window.
    qobject_cast<QMdiArea*>(window.centralWidget())->setActiveSubWindow(left);
    Select(Tree(left, 0), "lost");
    ASSERT_EQ(details->Title(), "Lost");

    qobject_cast<QMdiArea*>(window.centralWidget())->setActiveSubWindow(right);
    Select(Tree(right, 0), "Pumps");
    ASSERT_EQ(details->Title(), "Pumps");
    // The script has to be waiting before DoRename opens its dialog; it puts the new name into the
    // field with id 1000.
    m_modal.dialogScripts.push_back([](QDialog* dialog) {
        return FillAndConfirm(dialog, {{1000, QStringLiteral("Pumps and fans")}});
    });
    ASSERT_EQ(Tree(right, 0).DoRename(Tree(right, 0).currentItem()), 1);
    // Both windows show the same library, and the left one catches up through posted events. They
    // are delivered here so that the check below sees the pane after that, not before.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(details->Title(), "Pumps and fans");
    ASSERT_EQ(right->Undo(), 1);
    // The left window reads the file again now, selecting its own item anew.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(details->Title(), "Pumps");
    // The text view has to agree with the details: it too must show the right window's item and
    // not "Lost".
    EXPECT_EQ(window.Properties()->toPlainText().trimmed(), QStringLiteral("Pumps"));
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(HostEditTest, QuittingAsksToSaveANewWindowAndEachWindowComesBackWithItsOwnTrees) {
    const QString saved = QString::fromStdString(Path("second.hld"));
    {
        CHostMainWnd window;
        CPIDChildFrm* first = ShowWithDrawings(window);
        ASSERT_NE(first, nullptr);
        CPIDChildFrm* second = OpenNewWindow(window, m_modal);
        ASSERT_NE(second, nullptr);
        // The title of a document that has not been saved yet; the question asked on closing is
        // recognized by it below.
        ASSERT_EQ(second->GetActiveDocument()->GetTitle(), "Library1");
        CHalvoCtrl& a = Tree(first, 0);
        FindItemByText(a.GetRootItem(), QStringLiteral("Pumps"))->setExpanded(true);
        FindItemByText(a.GetRootItem(), QStringLiteral("Valves & fittings"))->setExpanded(false);
        a.setCurrentItem(FindItemByText(a.GetRootItem(), QStringLiteral("Pumps")));
        // The second tree gets the opposite of the first, in its open categories and its current
        // item, so windows restored with each other's state would fail.
        CHalvoCtrl& b = Tree(second, 0);
        FindItemByText(b.GetRootItem(), QStringLiteral("Pumps"))->setExpanded(false);
        FindItemByText(b.GetRootItem(), QStringLiteral("Valves & fittings"))->setExpanded(true);
        FindItemByText(b.GetRootItem(), QStringLiteral("Sub"))->setExpanded(true);
        b.setCurrentItem(FindItemByText(b.GetRootItem(), QStringLiteral("lost")));

        // Cancelled, the host stays open with both windows.
        m_modal.boxAnswers.push_back(QMessageBox::Cancel);
        // The host refuses to close when the question is cancelled, and no document is closed on
        // the way.
        EXPECT_FALSE(window.close());
        ASSERT_EQ(m_modal.boxes.size(), 1u);
        EXPECT_TRUE(m_modal.boxes[0].text.contains(QStringLiteral("Library1")));
        EXPECT_EQ(window.Template().GetDocuments().size(), 2u);
        // Saved under a name, it is part of the session.
        m_modal.boxAnswers.push_back(QMessageBox::Yes);
        // The answer to the question for a file name, which follows the Yes. Both answers are
        // queued before the close that uses them.
        m_modal.browseAnswers.push_back(saved);
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(QFileInfo(saved).isFile());
    }
    CHostMainWnd window;
    QMdiArea* area = Reopen(window);
    ASSERT_EQ(area->subWindowList().size(), 2);
    for (QMdiSubWindow* w : area->subWindowList()) {
        auto* frame = qobject_cast<CPIDChildFrm*>(w);
        ASSERT_NE(frame, nullptr);
        // The windows are told apart by their document's path, so the test does not depend on the
        // order in which they are reopened.
        const bool second =
            QFile::decodeName(QByteArray::fromStdString(frame->GetActiveDocument()->GetPathName())) == saved;
        SCOPED_TRACE(second ? "the window saved on quitting" : "the library's own window");
        CHalvoCtrl& tree = Tree(frame, 0);
        // For the window saved on quitting "Pumps" is closed and "Valves & fittings" open, for the
        // other the reverse, so one flag gives both expectations.
        EXPECT_EQ(FindItemByText(tree.GetRootItem(), QStringLiteral("Pumps"))->isExpanded(), !second);
        EXPECT_EQ(FindItemByText(tree.GetRootItem(), QStringLiteral("Valves & fittings"))->isExpanded(),
                  second);
        EXPECT_EQ(tree.currentItem(), FindItemByText(tree.GetRootItem(), second ? QStringLiteral("lost")
                                                                                : QStringLiteral("Pumps")));
    }
}
