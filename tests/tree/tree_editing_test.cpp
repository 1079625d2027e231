/*
 * Exercises the operations behind the tree's commands: starting the drawing editor, editing a
 * volumetric model through a working copy, showing properties, writing the properties page,
 * refreshing, and saving the view state. Each test builds a small library and the settings it
 * needs on disk, loads a tree and then compares files, recorded boxes and return values. Dialogs
 * are answered by scripts queued before the call that opens them. Page notices arrive through a
 * plain function and gather in a global list, which a test empties before it counts.
 */
#include "tree/tree_fixture.h"

#include "platform/file_system.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

using TreeEditing = CTreeTest;

namespace {

// One call of the notification function, with everything copied at that moment, since the path and
// the page may change with the next selection.
struct CNotice {
    std::string path;
    unsigned int code;
    QByteArray page; // the page as it was when the notice came
};
// Global because the notification function has no argument for context. It outlives each test, so
// a test that counts notices has to clear it first.
std::vector<CNotice> g_notices;

// The first argument is the address of a null-terminated path passed as an integer; it is turned
// back into a pointer and copied into the record.
void RecordNotice(long long text, unsigned int code) {
    const char* path = reinterpret_cast<const char*>(static_cast<std::intptr_t>(text));
    // The announced path can contain a backslash, which NativePath turns into a form that QFile
    // opens. If the page cannot be opened, the record gets empty bytes.
    QFile page(CFileSystem::NativePath(path));
    page.open(QIODevice::ReadOnly);
    g_notices.push_back({path, code, page.readAll()});
}

} // namespace

TEST_F(TreeEditing, EditorGetsExactlyItsSevenArguments) {
    // The name holds both quotes and spaces, so the comparison below fails if the path is split or
    // its quotes are lost on the way to the editor.
    SaveTree(Category("Root", {Category("A", {File("Pump \"A\" b.xml", "Pump", "P_X"), File("Gone.xml")})}));
    WriteText("lib/Pump \"A\" b.xml", "x");
    InstallEditor();
    SetSetting("Suite.ini", "InstallDirs", "PIDIconsDir", Path("icons dir"));
    SetSetting("Suite.ini", "InstallDirs", "HelpDir", Path("help"));
    SetSetting("Suite.ini", "InstalledComponents", "Kolmen", Path("kolmen"));
    CHalvoCtrl* tree = Load();
    EXPECT_EQ(tree->DoModify(Item("Root/A/Pump \"A\" b")), 1);
    // Each argument is recorded in brackets, which makes the empty sixth one visible as []: it
    // must arrive as an argument of its own, or the last folder would move up a place.
    EXPECT_EQ(
        EditorArguments(),
        (std::vector<std::string>{"[" + Path("lib/Pump \"A\" b.xml") + "]", "[" + Path("icons dir") + "]",
                                  "[" + Path("help") + "]", "[0]", "[1]", "[]", "[" + Path("kolmen") + "]"}));
    EXPECT_TRUE(m_modal->boxes.empty());

    // A missing file still goes to the editor, by its path.
    QFile::remove(QString::fromStdString(Path("editor-args.txt")));
    EXPECT_EQ(tree->DoModify(Item("Root/A/Gone")), 1);
    ASSERT_EQ(EditorArguments().size(), 7u);
    EXPECT_EQ(EditorArguments()[0], "[" + Path("lib/Gone.xml") + "]");
    // A category and a null item are refused with 0.
    EXPECT_EQ(tree->DoModify(Item("Root/A")), 0);
    EXPECT_EQ(tree->DoModify(nullptr), 0);
}

TEST_F(TreeEditing, WhileTheEditorRunsTheWindowsPaintAndInputIsDropped) {
    SaveTree(Category("Root", {Category("A", {File("Pump.xml", "Pump", "P_X")})}));
    WriteText("lib/Pump.xml", "x");
    WriteText("editor/zaPIDEditor.exe", "#!/bin/sh\nsleep 0.5\n");
    QFile::setPermissions(QString::fromStdString(Path("editor/zaPIDEditor.exe")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetSetting("Suite.ini", "InstallDirs", "SourceDir", Path("editor"));
    CHalvoCtrl* tree = Load();
    tree->show();
    // F2 on this category would open the rename dialog, so a key that gets through shows up in
    // dialogsRun.
    tree->setCurrentItem(Item("Root/A"));
    bool waiting = false;
    bool ranWhileWaiting = false;
    bool busyCursor = false;
    QTimer::singleShot(100, tree, [&] {
        // The flag is true only while DoModify is on the stack, so this tells a timer served
        // during the wait from one that fired afterwards.
        ranWhileWaiting = waiting;
        busyCursor =
            QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Keys and clicks meant for the window while it waits: F2 would rename.
        QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
        QCoreApplication::postEvent(tree->viewport(),
                                    new QMouseEvent(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    });
    waiting = true;
    EXPECT_EQ(tree->DoModify(Item("Root/A/Pump")), 1);
    waiting = false;
    // Delivers whatever is still queued. Input that was merely put off during the wait would open
    // the rename dialog here, so the count of 0 below shows that it was dropped.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranWhileWaiting);
    EXPECT_TRUE(busyCursor);
    // The wait cursor must be taken back once the editor has ended.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_modal->dialogsRun, 0);
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(TreeEditing, EditorFailuresAreReported) {
    SaveTree(Category("Root", {Category("A", {File("Pump.xml", "Pump", "P_X")})}));
    CHalvoCtrl* tree = Load();
    // Not registered: the editor would be in the root folder, where there is none.
    EXPECT_EQ(tree->DoModify(Item("Root/A/Pump")), 0);
    // Present but not a program that can run.
    WriteText("editor/zaPIDEditor.exe", "not a program");
    // Now the editor's folder is registered, but the file in it cannot be started, which must give
    // a different message from a missing one.
    SetSetting("Suite.ini", "InstallDirs", "SourceDir", Path("editor"));
    EXPECT_EQ(tree->DoModify(Item("Root/A/Pump")), 0);
    // Both failures are kept in order: the first box belongs to the missing editor, the second to
    // the one that does not start.
    ASSERT_EQ(m_modal->boxes.size(), 2u);
    EXPECT_EQ(m_modal->boxes[0].text, "Can not find zaPIDEditor.exe");
    EXPECT_EQ(m_modal->boxes[1].text, "Can not open file \"Pump.xml\"");
    for (const CRecordedBox& box : m_modal->boxes) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
    }
}

TEST_F(TreeEditing, VolumetricModelIsCopiedBackOnlyOnConfirm) {
    SaveTree(Category("Root", {Category("A", {File("Tank.nbs", "Tank", "T_V"), File("Gone.nbs")})}));
    WriteText("lib/Tank.nbs", "old");
    WriteText("clip/.keep", "");
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("clip"));
    CHalvoCtrl* tree = Load(0, 1);
    // Changes the text and then cancels. Neither the library file nor the working copy may take
    // the change.
    m_modal->dialogScripts.push_back([](QDialog* d) {
        d->findChild<QPlainTextEdit*>()->setPlainText("cancelled");
        return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_EQ(tree->DoModifyVM(Item("Root/A/Tank")), 1);
    EXPECT_EQ(ReadText("lib/Tank.nbs"), "old");
    // The working copy was made before the dialog opened and stays in the folder after a cancel.
    EXPECT_EQ(ReadText("clip/Tank.nbs"), "old");

    m_modal->dialogScripts.push_back([](QDialog* d) {
        d->findChild<QPlainTextEdit*>()->setPlainText("new");
        // Calls the dialog's own accept, as its OK button would; returning only the code would
        // skip whatever the dialog does on confirm.
        d->accept();
        return d->result();
    });
    EXPECT_EQ(tree->DoModifyVM(Item("Root/A/Tank")), 1);
    // After the confirm the text has travelled from the dialog to the working copy and from there
    // over the library file.
    EXPECT_EQ(ReadText("lib/Tank.nbs"), "new");

    // A file that cannot be taken up: the message, no dialog.
    const int runs = m_modal->dialogsRun;
    // The result is 1 even though the edit fails: it tells that the item is a file, not that the
    // edit succeeded. The category below gets 0.
    EXPECT_EQ(tree->DoModifyVM(Item("Root/A/Gone")), 1);
    EXPECT_EQ(m_modal->dialogsRun, runs);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text, "Could not instantiate the vol. model file");
    EXPECT_EQ(m_modal->boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(tree->DoModifyVM(Item("Root/A")), 0);
}

TEST_F(TreeEditing, AVolumetricModelIsNeverEditedFromAnOlderWorkingCopy) {
    // The working copy of an earlier edit (of another library's file of the
    // same name) stays in the folder; a file that cannot be copied there
    // must not be edited from it and then replaced by it.
    SaveTree(Category("Root", {Category("A", {File("Gone.nbs")})}));
    WriteText("clip/Gone.nbs", "another library's model");
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("clip"));
    CHalvoCtrl* tree = Load(0, 1);
    // Would confirm at once if a dialog opened, and the old copy would then land in the library.
    // The missing library file and the count of 0 show that neither happened.
    m_modal->dialogScripts.push_back([](QDialog* d) {
        d->accept();
        return d->result();
    });
    EXPECT_EQ(tree->DoModifyVM(Item("Root/A/Gone")), 1);
    EXPECT_FALSE(FileExists("lib/Gone.nbs"));
    EXPECT_EQ(m_modal->dialogsRun, 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text, "Could not instantiate the vol. model file");
    // The script was never used, as no dialog ran.
    m_modal->dialogScripts.clear();
}

TEST_F(TreeEditing, VolumetricModelWithoutClipboardFolderIsEditedInTheTemporaryFolder) {
    SaveTree(Category("Root", {Category("A", {File("Tank-of-the-working-copy-test.nbs", "Tank", "T_V")})}));
    WriteText("lib/Tank-of-the-working-copy-test.nbs", "old");
    MakeFolder("tmp");
    // The temporary folder is moved into the test's own folder and put back right after the call,
    // before any check.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(Path("tmp"))));
    CHalvoCtrl* tree = Load(0, 1);
    m_modal->dialogScripts.push_back([](QDialog* d) {
        d->findChild<QPlainTextEdit*>()->setPlainText("new");
        d->accept();
        return d->result();
    });
    EXPECT_EQ(tree->DoModifyVM(Item("Root/A/Tank-of-the-working-copy-test")), 1);
    qputenv("TMPDIR", oldTemp);
    EXPECT_EQ(ReadText("tmp/Tank-of-the-working-copy-test.nbs"), "new");
    EXPECT_EQ(ReadText("lib/Tank-of-the-working-copy-test.nbs"), "new");
    // With no folder set, a path joined from an empty folder and the name would end up in the root
    // of the file system. The long name keeps this check from meeting an unrelated file.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/Tank-of-the-working-copy-test.nbs")));
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(TreeEditing, PropertiesShowTheValuesReadOnly) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load(1);
    std::map<int, QString> shown;
    bool allReadOnly = true;
    QString caption;
    m_modal->dialogScripts.push_back([&](QDialog* d) {
        caption = d->windowTitle();
        // Fields are found by their controlId property, so the test does not depend on their order
        // in the dialog. A single editable field turns allReadOnly false for good.
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
            shown[e->property("controlId").toInt()] = e->text();
            allReadOnly = allReadOnly && e->isReadOnly();
        }
        return static_cast<int>(QDialog::Rejected);
    });
    // The saved tree is compared before and after, since looking at the properties must not change
    // the library.
    const auto before = SavedTree();
    EXPECT_EQ(tree->DoProperties(Item("PID Library/Pumps/Pump")), 1);
    EXPECT_EQ(caption, "Properties");
    EXPECT_TRUE(allReadOnly);
    EXPECT_EQ(shown[1000], "Pump");
    EXPECT_EQ(shown[1001], "Centrifugal pump");
    EXPECT_EQ(shown[1002], "P");
    EXPECT_EQ(shown[1003], "CENT");
    // A category has no properties dialog: the result is 0 and the count stays at 1.
    EXPECT_EQ(tree->DoProperties(Item("PID Library/Pumps")), 0);
    EXPECT_EQ(m_modal->dialogsRun, 1);
    EXPECT_EQ(SavedTree(), before);
}

TEST_F(TreeEditing, PropertiesPageIsEscapedAndAnnouncedOnceWritten) {
    SaveTree(Category("Root", {Category("A & B <x> \"q\"", {File("Pump.xml", "Pump", "P_X")})}));
    WriteText("clip/.keep", "");
    // The setting ends in two backslashes, and the path must still have exactly one before the
    // file name.
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("clip") + "\\\\");
    g_notices.clear();
    CHalvoCtrl* tree = Load(0, 0, &RecordNotice);
    EXPECT_EQ(tree->GetPropertiesFile(), Path("clip") + "\\ZaProperties.htm");
    // Drops whatever loading announced, so that the single notice counted below belongs to the
    // selection.
    g_notices.clear();
    tree->setCurrentItem(Item("Root/A & B <x> \"q\""));
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, 1u);
    EXPECT_EQ(g_notices[0].path, tree->GetPropertiesFile());
    const QByteArray expected =
        "<BODY>\n <B> <FONT SIZE=1 FACE=\"ARIAL\"> A &amp; B &lt;x&gt; &quot;q&quot; </FONT> </B>\n </BODY>";
    // The page was read inside the notice, so this proves that it was complete before it was
    // announced and not just later.
    EXPECT_EQ(g_notices[0].page, expected);
    EXPECT_EQ(ReadText("clip/ZaProperties.htm"), expected);

    // Focus announces the selected item again; every kind of item qualifies.
    tree->setCurrentItem(tree->GetFilesFolder());
    tree->OnSetFocus(nullptr);
    // Selecting the files folder is the second notice and the focus the third, so index 2 is the
    // one sent by the focus.
    ASSERT_EQ(g_notices.size(), 3u);
    EXPECT_TRUE(g_notices[2].page.contains("List of All P&amp;ID Library Files"));
    // Without an item there is nothing to describe, so no notice is added.
    tree->UpdatePropWnd(nullptr);
    EXPECT_EQ(g_notices.size(), 3u);
}

TEST_F(TreeEditing, PropertiesPageThatCannotBeWrittenIsNotAnnounced) {
    SaveTree(Category("Root", {Category("A")}));
    // A folder that bears the page's name makes it impossible to open the page for writing.
    MakeFolder("clip/ZaProperties.htm");
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("clip"));
    g_notices.clear();
    CHalvoCtrl* tree = Load(0, 0, &RecordNotice);
    tree->setCurrentItem(Item("Root/A"));
    // Tries once more by a direct call, after the selection has already tried.
    tree->UpdatePropWnd(Item("Root/A"));
    EXPECT_TRUE(g_notices.empty());

    // Without a notification function nothing is written at all.
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("clip2"));
    MakeFolder("clip2");
    CHalvoCtrl quiet;
    // The null argument is the notification function; the tree is otherwise loaded like the
    // others.
    quiet.CreateTree(WinPath("lib/MASTER.tbl").c_str(), "", "", 0, nullptr, 0);
    quiet.setCurrentItem(quiet.topLevelItem(0));
    EXPECT_FALSE(FileExists("clip2/ZaProperties.htm"));
    // An unregistered folder gives the temporary folder.
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("nowhere"));
    CHalvoCtrl fallback;
    EXPECT_EQ(fallback.GetPropertiesFile(), CFileSystem::TempFolder() + "\\ZaProperties.htm");
}

TEST_F(TreeEditing, RefreshPicksUpChangesByOtherPrograms) {
    MakeStandardLibrary();
    g_notices.clear();
    CHalvoCtrl* tree = Load(0, 1, &RecordNotice);
    // The folder changes behind the open tree: one model is added and one drawing deleted.
    WriteText("lib/Added.nbs", "new");
    QFile::remove(QString::fromStdString(Path("lib/Pump.xml")));
    EXPECT_EQ(tree->DoRefresh(nullptr), 1);
    EXPECT_NE(Listed("Added"), nullptr);
    EXPECT_EQ(Listed("Pump"), nullptr);
    // The entry under Pumps stays, because the tree file still names it, and shows image 12 with
    // its file gone. Only the files folder, which mirrors the disk, loses it.
    EXPECT_EQ(Image(Item("PID Library/Pumps/Pump")), 12);
    // The values given at loading have to survive the reload: the library kind, which also sets
    // the folder's title, the notification function and the tree file.
    EXPECT_EQ(tree->GetFilesFolder()->text(0), "List of All Volumetric Model Library Files");
    EXPECT_EQ(tree->GetLibraryKind(), 1);
    EXPECT_EQ(tree->GetNotify(), &RecordNotice);
    EXPECT_EQ(tree->GetTreeFile(), WinPath("lib/MASTER.tbl"));
}

TEST_F(TreeEditing, RefreshKeepsExpansionSelectionAndScrollWhereTheItemsStillExist) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Small enough that the items do not fit, so there is something to scroll; the check below
    // makes sure of it.
    tree->resize(300, 120);
    tree->show();
    Item("PID Library/Pumps")->setExpanded(false);
    Item("PID Library/Valves/Sub")->setExpanded(true);
    tree->setCurrentItem(Item("PID Library/Valves/Lost"));
    tree->scrollToItem(Item("List of All P&ID Library Files/Valve"), QAbstractItemView::PositionAtTop);
    ASSERT_GT(tree->verticalScrollBar()->value(), 0);
    // Kept as text, because the refresh builds new items and a pointer to the old one would
    // dangle.
    const QString top = tree->itemAt(0, 0)->text(0);
    // The added file can shift the rows, so the position is compared by the item at the top and
    // not by the scroll bar's value.
    WriteText("lib/Added.xml", "new");

    EXPECT_EQ(tree->DoRefresh(nullptr), 1);
    EXPECT_NE(Listed("Added"), nullptr);
    EXPECT_FALSE(Item("PID Library/Pumps")->isExpanded());
    EXPECT_TRUE(Item("PID Library/Valves")->isExpanded());
    EXPECT_TRUE(tree->GetFilesFolder()->isExpanded());
    // The item is looked up again after the refresh: the selection has to be carried over by what
    // the item is, not by its address.
    EXPECT_EQ(tree->currentItem(), Item("PID Library/Valves/Lost"));
    ASSERT_NE(tree->itemAt(0, 0), nullptr);
    EXPECT_EQ(tree->itemAt(0, 0)->text(0), top);
    EXPECT_GT(tree->verticalScrollBar()->value(), 0);

    // A selected item that is gone leaves no selection behind.
    SaveTree(Category("PID Library", {Category("Pumps"), Category("Valves")}));
    tree->setCurrentItem(Item("PID Library/Valves/Lost"));
    EXPECT_EQ(tree->DoRefresh(nullptr), 1);
    EXPECT_EQ(Item("PID Library/Valves/Lost"), nullptr);
    EXPECT_TRUE(Item("PID Library/Valves")->isExpanded());
}

TEST_F(TreeEditing, ViewStateGoesIntoBytesAndBack) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Starts from a known state, so that only the two items opened below are expanded.
    tree->collapseAll();
    Item("PID Library")->setExpanded(true);
    Item("PID Library/Valves")->setExpanded(true);
    tree->setCurrentItem(Item("PID Library/Valves/Lost"));
    const QByteArray state = tree->SaveViewState();

    std::unique_ptr<CHalvoCtrl> other = LoadAnother();
    // Collapsed first, so that every expanded item found later must come from the restored bytes.
    other->collapseAll();
    ASSERT_EQ(other->RestoreViewState(state), 1);
    EXPECT_TRUE(ItemOf(*other, "PID Library/Valves")->isExpanded());
    EXPECT_FALSE(ItemOf(*other, "PID Library/Pumps")->isExpanded());
    EXPECT_FALSE(other->GetFilesFolder()->isExpanded());
    EXPECT_EQ(other->currentItem(), ItemOf(*other, "PID Library/Valves/Lost"));

    // Bytes that are no state change nothing.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not a state"), state.left(state.size() / 2)}) {
        // The saved state has Pumps collapsed, so with all items expanded even a partly applied
        // state would show.
        other->expandAll();
        EXPECT_EQ(other->RestoreViewState(bad), 0);
        EXPECT_TRUE(ItemOf(*other, "PID Library/Pumps")->isExpanded());
    }
}
