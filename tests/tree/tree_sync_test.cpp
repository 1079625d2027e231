// Several windows and programs changing one library's tree file: no change
// is lost, and every window catches up with what the others saved.
#include "tree/tree_fixture.h"

#include "dialogs/library_images.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <set>

using TreeSync = CTreeTest;

namespace {

// Number under which the scripted dialogs take a category's name. A file's dialog takes its name
// under the same 1000 and its description under 1001, as the rename of the valve below shows.
constexpr int kCategoryName = 1000;

// Whole lines are compared, so the leading spaces count too. Each level of the tree adds two: "
// Pumps||" matches a category directly below the root, and the same category one level deeper
// would not match.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A reload gives new items, which the allocator may place where the old ones
// were, so an address tells nothing: a mark on an item does.
constexpr int kMarkRole = Qt::UserRole + 64;

// The mark lives in the item's own data and goes away with the item, so a remade item with the
// same text comes up unmarked. The saved tree and the shown texts are not touched by it.
void Mark(QTreeWidgetItem* item) {
    item->setData(0, kMarkRole, true);
}

// A null item counts as unmarked, so the result of a lookup that found nothing can be passed in
// directly.
bool IsMarked(const QTreeWidgetItem* item) {
    return item && item->data(0, kMarkRole).toBool();
}

// Gives the windows their turn. A window does not follow another window's save until events run,
// so tests that want a stale window leave this call out until they have made their edits.
void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    // A monotonic timer, so a change of the system clock during the wait does not matter.
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds succeeds at once, even
    // with a limit of 0.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        // Waits in 20 ms slices with the event loop running. A plain sleep would hold back the
        // very events that make the condition true.
        QTest::qWait(20);
    }
    return true;
}

// Contents of the pages in the order they were reported, the newest last. It is global because
// RecordPage is a plain function with no object to store into. It outlives a test, so a test
// clears it or looks at the last entry alone.
std::vector<std::string> g_pages;

// Callback given to a window for its properties page. With code 1 the number is the address of a
// UTF-8 path. The page is read during the call, so the record keeps what the file held then, even
// if the same file is written again later.
void RecordPage(long long text, unsigned int code) {
    if (code != 1)
        return;
    // The path may come with backslashes, which QFile would take as part of the file name on this
    // platform.
    QFile page(QString::fromUtf8(reinterpret_cast<const char*>(static_cast<std::intptr_t>(text)))
                   .replace(QLatin1Char('\\'), QLatin1Char('/')));
    // If the file cannot be opened, readAll gives no bytes and an empty page is recorded. A search
    // for text in it then fails, which is how the test notices.
    page.open(QIODevice::ReadOnly);
    g_pages.push_back(page.readAll().toStdString());
}

} // namespace

// Both windows load before the first edit, and no events run between the edits. Each command
// therefore starts from a view that lacks the other window's changes and has to be applied to what
// the file holds by then.
TEST_F(TreeSync, TwoWindowsOnOneLibraryKeepEveryChange) {
    MakeStandardLibrary();
    CHalvoCtrl* a = Load();
    std::unique_ptr<CHalvoCtrl> b = LoadAnother();

    // Each window changes what it read; neither has seen the other's change.
    ConfirmNextDialog({{kCategoryName, "From A"}});
    // Item looks up a path in the fixture's own window, here a. ItemOf looks in the window it is
    // given. Items must not be mixed, as each window has its own.
    ASSERT_EQ(a->DoNewCategory(Item("PID Library")), 1);
    ConfirmNextDialog({{kCategoryName, "From B"}});
    ASSERT_EQ(b->DoNewCategory(ItemOf(*b, "PID Library")), 1);
    ASSERT_EQ(a->DoRemove(Item("PID Library/Pumps")), 1);
    ConfirmNextDialog({{kCategoryName, "Valves and fittings"}});
    ASSERT_EQ(b->DoRename(ItemOf(*b, "PID Library/Valves")), 1);

    const std::vector<std::string> saved = SavedTree();
    // A saved line is the indentation, the shown name and two more fields, split by "|".
    // Categories leave both fields empty, hence the "||" at the end.
    EXPECT_TRUE(Contains(saved, "  From A||"));
    EXPECT_TRUE(Contains(saved, "  From B||"));
    EXPECT_TRUE(Contains(saved, "  Valves and fittings||"));
    EXPECT_FALSE(Contains(saved, "  Pumps||"));
    // None of the four edits was refused, although three of them were made after the other window
    // had saved something.
    EXPECT_TRUE(m_modal->boxes.empty());

    // Both windows show what the file holds once their turn comes.
    ProcessEvents();
    for (const CHalvoCtrl* tree : {a, b.get()}) {
        // The order matters as well. The renamed category keeps its place in front of the list of
        // files, and the new ones follow at the end in the order they were saved.
        EXPECT_EQ(ChildTexts(ItemOf(*tree, "PID Library")),
                  (std::vector<std::string>{"Valves and fittings", "list of all p&id library files", "From A",
                                            "From B"}));
    }
}

TEST_F(TreeSync, AWindowCatchingUpKeepsWhereTheUserWas) {
    MakeStandardLibrary();
    CHalvoCtrl* a = Load();
    std::unique_ptr<CHalvoCtrl> b = LoadAnother(0, &RecordPage);
    // Small enough that the tree does not fit, so the scroll bar has a range to move in.
    b->resize(300, 120);
    b->show();
    ItemOf(*b, "PID Library/Valves")->setExpanded(false);
    ItemOf(*b, "List of All P&ID Library Files")->setExpanded(false);
    b->setCurrentItem(ItemOf(*b, "PID Library/Pumps/Valve"));
    b->verticalScrollBar()->setValue(2);
    // Read back instead of assuming 2, since setValue clamps to the bar's range.
    const int scroll = b->verticalScrollBar()->value();
    // Shows later that b really made its items anew. Without that proof the checks of what stayed
    // open and selected would also pass for a window that never reloaded.
    Mark(ItemOf(*b, "PID Library/Pumps"));
    QSignalSpy changed(b.get(), &CHalvoCtrl::TreeChanged);
    // Selecting the item above may already have reported a page. Clearing here makes sure that the
    // page looked at below comes from catching up.
    g_pages.clear();

    // Another window renames the file b has selected and adds a category.
    ConfirmNextDialog({{1000, "Valve"}, {1001, "Butterfly valve"}});
    ASSERT_EQ(a->DoRename(Item("PID Library/Pumps/Valve")), 1);
    ConfirmNextDialog({{kCategoryName, "Tanks"}});
    ASSERT_EQ(a->DoNewCategory(Item("PID Library")), 1);
    ProcessEvents();

    EXPECT_FALSE(IsMarked(ItemOf(*b, "PID Library/Pumps"))) << "b reloaded";
    // At least one, not exactly two: how many times b catches up with a's two saves is left open.
    EXPECT_GE(changed.count(), 1) << "b told what shows its items to look again";
    ASSERT_NE(ItemOf(*b, "PID Library/Tanks"), nullptr);
    EXPECT_TRUE(ItemOf(*b, "PID Library/Pumps")->isExpanded());
    EXPECT_FALSE(ItemOf(*b, "PID Library/Valves")->isExpanded());
    EXPECT_FALSE(ItemOf(*b, "List of All P&ID Library Files")->isExpanded());
    // Both sides are looked up after the reload. A pointer taken before it would belong to an item
    // that is gone.
    EXPECT_EQ(b->currentItem(), ItemOf(*b, "PID Library/Pumps/Valve"));
    EXPECT_EQ(b->verticalScrollBar()->value(), scroll);
    // The properties page follows the selected item's new description.
    ASSERT_FALSE(g_pages.empty());
    EXPECT_NE(g_pages.back().find("Butterfly valve"), std::string::npos);
}

TEST_F(TreeSync, AnItemThatIsGoneIsRefusedWithAMessage) {
    MakeStandardLibrary();
    CHalvoCtrl* a = Load();
    std::unique_ptr<CHalvoCtrl> b = LoadAnother();
    ASSERT_EQ(a->DoRemove(Item("PID Library/Pumps")), 1);
    // What the file must still hold after b's refused command.
    const std::vector<std::string> afterA = SavedTree();

    // b has not caught up; its commands on the removed category must not
    // land on something else.
    QTreeWidgetItem* stale = ItemOf(*b, "PID Library/Pumps");
    ASSERT_NE(stale, nullptr);
    // No events have run since a's removal, so b still shows the category and the pointer is good.
    // The command has to find out from the file that its item is gone.
    EXPECT_EQ(b->DoNewCategory(stale), 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text,
              "\"Pumps\" is no longer in the library: it was changed in another window "
              "or by another program. The library now shows what it holds.");
    EXPECT_EQ(m_modal->boxes[0].caption, "Warning");
    // The refusal comes before the name is asked for, so the user does not type one in vain.
    EXPECT_EQ(m_modal->dialogsRun, 0);
    EXPECT_EQ(SavedTree(), afterA);
    // The refused command itself brought b up to date: no events were processed in between.
    EXPECT_EQ(ItemOf(*b, "PID Library/Pumps"), nullptr);

    // The same when the file changes while the name is asked for.
    m_modal->dialogScripts.push_back([&](QDialog* d) {
        EXPECT_EQ(a->DoRemove(Item("PID Library/Valves")), 1);
        return FillAndConfirm(d, {{kCategoryName, "Late"}});
    });
    EXPECT_EQ(b->DoNewCategory(ItemOf(*b, "PID Library/Valves")), 0);
    ASSERT_EQ(m_modal->boxes.size(), 2u);
    // Four spaces: the line "Late" would have had as a child of Valves.
    EXPECT_FALSE(Contains(SavedTree(), "    Late||"));
    EXPECT_FALSE(Contains(SavedTree(), "  Valves||"));
}

TEST_F(TreeSync, ANameAskedForWhileTheFileChangedGoesIntoWhatIsCurrent) {
    MakeStandardLibrary();
    CHalvoCtrl* a = Load();
    std::unique_ptr<CHalvoCtrl> b = LoadAnother();
    // While b's dialog waits, a opens and confirms one of its own, served by the script queued
    // inside this one. Then b's dialog is filled in, so b saves after a.
    m_modal->dialogScripts.push_back([&](QDialog* d) {
        ConfirmNextDialog({{kCategoryName, "Meanwhile"}});
        EXPECT_EQ(a->DoNewCategory(Item("PID Library")), 1);
        return FillAndConfirm(d, {{kCategoryName, "Compressors"}});
    });
    ASSERT_EQ(b->DoNewCategory(ItemOf(*b, "PID Library/Pumps")), 1);
    const std::vector<std::string> saved = SavedTree();
    EXPECT_TRUE(Contains(saved, "  Meanwhile||"));
    // Pumps was picked before a's save, yet the new category lands below it and a's "Meanwhile" is
    // kept beside it.
    EXPECT_TRUE(Contains(saved, "    Compressors||"));
    EXPECT_EQ(b->currentItem(), ItemOf(*b, "PID Library/Pumps/Compressors"));
}

TEST_F(TreeSync, AProgramEditingTheFileAtTheSameTimeLosesNothing) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Number of categories each side adds, so the file must end up with 80 new ones, "Mine 0" to
    // "Mine 39" and "Other 0" to "Other 39".
    const int kEach = 40;
    QProcess worker;
    // Puts what the worker writes to its error output into the test's own, where a failure can be
    // understood.
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The worker gets the tree file, the start of its category names and how many to add.
    worker.start(QStringLiteral(HALVO_TREE_EDIT_WORKER), {QString::fromStdString(WinPath("lib/MASTER.tbl")),
                                                          QStringLiteral("Other "), QString::number(kEach)});
    ASSERT_TRUE(worker.waitForStarted());
    // Sent once the process is known to run, so that its start-up time is not spent while this
    // side is already far into its loop. Closing the channel afterwards gives the worker the end
    // of its input.
    worker.write("go\n");
    ASSERT_TRUE(worker.waitForBytesWritten());
    worker.closeWriteChannel();
    for (int i = 0; i < kEach; ++i) {
        ConfirmNextDialog({{kCategoryName, QStringLiteral("Mine %1").arg(i)}});
        ASSERT_EQ(tree->DoNewCategory(Item("PID Library")), 1);
        // Lets the window catch up between its own edits, so reloads and saves are mixed with the
        // worker's saves.
        ProcessEvents();
    }
    // The worker may have ended while the window handled its events.
    if (worker.state() != QProcess::NotRunning) {
        // waitForFinished returns false for a process that has already ended, which would fail the
        // test without the check of the state above. The limit is two minutes.
        ASSERT_TRUE(worker.waitForFinished(120000));
    }
    // An exit code means something just for a normal exit, so both are checked.
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(worker.exitCode(), 0);

    const std::vector<std::string> saved = SavedTree();
    for (int i = 0; i < kEach; ++i) {
        EXPECT_TRUE(Contains(saved, "  Mine " + std::to_string(i) + "||")) << i;
        EXPECT_TRUE(Contains(saved, "  Other " + std::to_string(i) + "||")) << i;
    }
    EXPECT_TRUE(Contains(saved, "  Pumps||"));
    // Once both sides are done, the lock file must not be left beside the tree file.
    EXPECT_FALSE(FileExists("lib/MASTER.lck"));
    // The window shows it all once it looks again.
    ConfirmNextDialog({{kCategoryName, "Last"}});
    ASSERT_EQ(tree->DoNewCategory(Item("PID Library")), 1);
    // A change of its own makes the window take in what the file holds, the worker's last category
    // included.
    EXPECT_NE(Item("PID Library/Other " + std::to_string(kEach - 1)), nullptr);
}

TEST_F(TreeSync, AChangeByHandIsPickedUpByTheWatcher) {
    MakeStandardLibrary();
    // Also after a reload, which keeps the watches it had.
    Load()->DoRefresh(nullptr);
    // Edits the file through the tree class with no window involved, so no window is told of the
    // save. The watch on the file alone can bring it in.
    CDroskTree byHand;
    byHand.CreateTree(Path("lib/MASTER.tbl").c_str());
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName("By hand");
    byHand.Insert(node, byHand.GetRoot(), 0);
    ASSERT_EQ(byHand.SaveTree(Path("lib/MASTER.tbl").c_str()), 1);
    // The watcher's event comes from the kernel, at its own pace.
    EXPECT_TRUE(WaitFor([&] { return Item("PID Library/By hand") != nullptr; }, 10000));
}

TEST_F(TreeSync, ItsOwnSaveNeitherReloadsNorListsTheFolderAgain) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    Mark(Item("PID Library/Pumps"));
    // A probe: the file is put in the folder without telling the window. It would turn up in the
    // list of files if one of the saves below made the window list the folder again.
    WriteText("lib/Dropped in.xml", "x");
    ConfirmNextDialog({{kCategoryName, "Tanks"}});
    ASSERT_EQ(tree->DoNewCategory(Item("PID Library")), 1);
    ConfirmNextDialog({{kCategoryName, "Vessels"}});
    ASSERT_EQ(tree->DoRename(Item("PID Library/Tanks")), 1);
    // A file renamed, then another change: the rename's own save is no
    // reason to read the tree again either.
    ConfirmNextDialog({{1000, "Gate"}});
    ASSERT_EQ(tree->DoRename(Item("PID Library/Pumps/Valve")), 1);
    ConfirmNextDialog({{kCategoryName, "Drums"}});
    ASSERT_EQ(tree->DoNewCategory(Item("PID Library")), 1);
    // Something that must not happen gives no signal to wait for, so late events from the watches
    // get a fifth of a second to arrive before the checks.
    QTest::qWait(200);
    ProcessEvents();
    // The mark set at the start is still there after four edits, each of which saved the file the
    // window itself watches.
    EXPECT_TRUE(IsMarked(Item("PID Library/Pumps"))) << "the items were not made anew";
    EXPECT_EQ(Listed("Dropped in"), nullptr);
    EXPECT_TRUE(Contains(SavedTree(), "  Vessels||"));
}

TEST_F(TreeSync, ClipboardOutlivesAReload) {
    MakeStandardLibrary();
    CHalvoCtrl* a = Load();
    std::unique_ptr<CHalvoCtrl> b = LoadAnother();
    // The second argument 0 means copy, as opposed to cut. The reload that follows replaces b's
    // items, so the clipboard must not depend on the item copied here.
    ASSERT_EQ(b->DoCopy(ItemOf(*b, "PID Library/Pumps/Pump"), 0), 1);
    ConfirmNextDialog({{kCategoryName, "Tanks"}});
    ASSERT_EQ(a->DoNewCategory(Item("PID Library")), 1);
    ProcessEvents();
    QTreeWidgetItem* tanks = ItemOf(*b, "PID Library/Tanks");
    ASSERT_NE(tanks, nullptr);
    EXPECT_NE(b->CanPaste(tanks), 0);
    ASSERT_EQ(b->DoPaste(tanks), 1);
    // The description and type come along, while the key names a new file, because a copy within
    // one library gets a file of its own.
    EXPECT_TRUE(Contains(SavedTree(), "    Centrifugal pump|# (2) of Pump.xml|P_CENT"));
}

TEST_F(TreeSync, CutInOneWindowAndPastedInAnotherOnTheSameLibraryMoves) {
    MakeStandardLibrary();
    CHalvoCtrl* a = Load();
    std::unique_ptr<CHalvoCtrl> b = LoadAnother();
    ASSERT_EQ(a->DoCut(Item("PID Library/Pumps/Pump")), 1);
    // The cut is made in a and the paste in b, so b must see that both show the same library and
    // move the entry instead of copying it.
    ASSERT_EQ(b->DoPaste(ItemOf(*b, "PID Library/Valves/Sub")), 1);
    const std::vector<std::string> saved = SavedTree();
    // Gone from its place under Pumps, at four spaces, and found under Sub, at six. The key is
    // still "Pump.xml": a move within the library makes no second file.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), "    Centrifugal pump|Pump.xml|P_CENT"), 0);
    EXPECT_TRUE(Contains(saved, "      Centrifugal pump|Pump.xml|P_CENT"));
    ProcessEvents();
    for (const CHalvoCtrl* tree : {a, b.get()}) {
        EXPECT_EQ(ChildTexts(ItemOf(*tree, "PID Library/Pumps")), std::vector<std::string>{"Valve"});
        EXPECT_EQ(ChildTexts(ItemOf(*tree, "PID Library/Valves/Sub")), std::vector<std::string>{"Pump"});
    }
}

TEST_F(TreeSync, ALibraryWithoutTreeFileGetsAProperRoot) {
    for (const char* name : {"lib/a.xml", "lib/b.xml"})
        WriteText(name, "x");
    m_tree = std::make_unique<CHalvoCtrl>();
    m_tree->CreateTree(WinPath("lib/MASTER.tbl").c_str(), WinPath("lib").c_str(), "User P&ID Library", 0,
                       nullptr, 0);
    ASSERT_EQ(m_tree->topLevelItemCount(), 1);
    // With no tree file there is a single top-level item, which stands in until the first change
    // makes a real root.
    QTreeWidgetItem* standIn = m_tree->topLevelItem(0);
    ConfirmNextDialog({{kCategoryName, "Pumps"}});
    ASSERT_EQ(m_tree->DoNewCategory(standIn), 1);

    // Only the root's subtree is saved: no file of the folder becomes part of the library.
    EXPECT_EQ(SavedTree(), (std::vector<std::string>{"User P&ID Library||", "  Pumps||"}));
    // The first change turned the one item into two: the library's root and the folder that lists
    // the files.
    ASSERT_EQ(m_tree->topLevelItemCount(), 2);
    EXPECT_EQ(m_tree->GetRootItem()->text(0), "User P&ID Library");
    EXPECT_EQ(ChildTexts(m_tree->GetRootItem()), std::vector<std::string>{"Pumps"});
    EXPECT_EQ(ChildTexts(m_tree->GetFilesFolder()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m_tree->currentItem(), Item("User P&ID Library/Pumps"));
    // Listed in the folder but used nowhere in the tree.
    EXPECT_EQ(Image(Listed("a")), TREE_IMAGE_LISTED_UNUSED);

    // A later window and the next change work on that root.
    m_tree->CreateTree(WinPath("lib/MASTER.tbl").c_str(), WinPath("lib").c_str(), "User P&ID Library", 0,
                       nullptr, 0);
    // Loading again on the same control takes the place of a later window: the root now comes from
    // the saved file, and a paste has to work below it.
    ASSERT_EQ(m_tree->DoCopy(Listed("a"), 0), 1);
    ASSERT_EQ(m_tree->DoPaste(Item("User P&ID Library/Pumps")), 1);
    EXPECT_EQ(SavedTree(),
              (std::vector<std::string>{"User P&ID Library||", "  Pumps||", "    a.xml|# (2) of a.xml|"}));
}

TEST_F(TreeSync, ATreeFileThatCannotBeReadIsNeitherChangedNorReplaced) {
    WriteText("lib/a.xml", "x");
    // Well-formed JSON, but not the format of a tree. It has to be told apart from a missing file,
    // for which a new root would be made.
    WriteText("lib/MASTER.tbl", "{\"format\":\"something else\"}");
    CHalvoCtrl* tree = Load();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ConfirmNextDialog({{kCategoryName, "Pumps"}});
    EXPECT_EQ(tree->DoNewCategory(tree->topLevelItem(0)), 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].caption, "Error");
    // Compared in full, so a rewrite of the file would show up as well.
    EXPECT_EQ(ReadText("lib/MASTER.tbl"), "{\"format\":\"something else\"}");
    EXPECT_EQ(ChildTexts(tree->topLevelItem(0)), std::vector<std::string>{"a"});
}

TEST_F(TreeSync, ThePropertiesPageFollowsARenameOfTheSelectedItem) {
    MakeStandardLibrary();
    // The callback is handed over on loading, so selecting an item below already records a page.
    // That is why the last page is searched after each rename and not merely the number of pages.
    CHalvoCtrl* tree = Load(0, 0, &RecordPage);
    tree->setCurrentItem(Item("PID Library/Pumps"));
    ConfirmNextDialog({{kCategoryName, "Pumps and fans"}});
    ASSERT_EQ(tree->DoRename(Item("PID Library/Pumps")), 1);
    ASSERT_FALSE(g_pages.empty());
    EXPECT_NE(g_pages.back().find("Pumps and fans"), std::string::npos);
    tree->setCurrentItem(Item("PID Library/Pumps and fans/Pump"));
    ConfirmNextDialog({{1000, "Pump"}, {1001, "Vertical pump"}});
    ASSERT_EQ(tree->DoRename(Item("PID Library/Pumps and fans/Pump")), 1);
    EXPECT_NE(g_pages.back().find("Vertical pump"), std::string::npos);
}

TEST_F(TreeSync, ACutIsNeverPastedIntoItsOwnSubtreeThroughAnotherWindow) {
    MakeStandardLibrary();
    CHalvoCtrl* a = Load();
    std::unique_ptr<CHalvoCtrl> b = LoadAnother();
    const std::vector<std::string> before = SavedTree();
    // A cut alone saves nothing: the file still equals the copy taken before it.
    ASSERT_EQ(a->DoCut(Item("PID Library/Valves")), 1);
    // The cut category itself and a category inside it are both refused. Moving it there would cut
    // the branch off from the root.
    EXPECT_EQ(b->CanPaste(ItemOf(*b, "PID Library/Valves")), 0);
    EXPECT_EQ(b->CanPaste(ItemOf(*b, "PID Library/Valves/Sub")), 0);
    // DoPaste refuses by itself and does not count on the caller having asked CanPaste.
    EXPECT_EQ(b->DoPaste(ItemOf(*b, "PID Library/Valves/Sub")), 0);
    ProcessEvents();
    EXPECT_EQ(SavedTree(), before);
    EXPECT_EQ(ChildTexts(ItemOf(*b, "PID Library")),
              (std::vector<std::string>{"Pumps", "Valves", "list of all p&id library files"}));
}

TEST_F(TreeSync, ARenameInAnotherWindowKeepsItsItemsOpenAndSelectedAndSoDoesItsUndo) {
    // The selection is given relative to the renamed category, because its full path changes with
    // the name. An empty one means the category itself. The closed category is a sibling that must
    // stay closed throughout.
    const struct {
        const char* what;
        const char* renamed;
        std::map<int, QString> fields;
        const char* after;
        const char* current;
        const char* closed;
    } cases[] = {
        {"a category holding the selection",
         "PID Library/Valves",
         {{kCategoryName, "Valves and fittings"}},
         "PID Library/Valves and fittings",
         "Sub",
         "PID Library/Pumps"},
        {"the selected category",
         "PID Library/Pumps",
         {{kCategoryName, "Pumps and fans"}},
         "PID Library/Pumps and fans",
         "",
         "PID Library/Valves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeStandardLibrary();
        QUndoStack stack;
        CHalvoCtrl* a = Load();
        a->SetUndoStack(&stack);
        std::unique_ptr<CHalvoCtrl> b = LoadAnother();
        const std::string selected = std::string(c.current).empty()
                                         ? std::string(c.renamed)
                                         : std::string(c.renamed) + "/" + c.current;
        ItemOf(*b, c.closed)->setExpanded(false);
        ItemOf(*b, c.renamed)->setExpanded(true);
        b->setCurrentItem(ItemOf(*b, selected));
        // Takes the category's path as it should be now and adds the relative selection: after the
        // first rename, "PID Library/Valves and fittings" gives "PID Library/Valves and
        // fittings/Sub" as the item that must be current. A failed ASSERT leaves this lambda, not
        // the test.
        const auto check = [&](const std::string& category) {
            const std::string now = std::string(c.current).empty() ? category : category + "/" + c.current;
            ASSERT_NE(ItemOf(*b, category), nullptr) << category;
            EXPECT_TRUE(ItemOf(*b, category)->isExpanded());
            EXPECT_FALSE(ItemOf(*b, c.closed)->isExpanded());
            EXPECT_EQ(b->currentItem(), ItemOf(*b, now));
        };

        ConfirmNextDialog(c.fields);
        ASSERT_EQ(a->DoRename(Item(c.renamed)), 1);
        ProcessEvents();
        check(c.after);
        // The undo is one more rename seen from b, back to the old name, and b must follow it just
        // as well.
        ASSERT_EQ(a->Undo(), 1);
        ProcessEvents();
        check(c.renamed);
        EXPECT_TRUE(m_modal->boxes.empty());
        // The stack lives for one round, while the fixture's window goes on after it. Detaching
        // keeps the window from holding a pointer to a destroyed stack.
        a->SetUndoStack(nullptr);
    }
}
