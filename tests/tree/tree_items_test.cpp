/*
 * Runs the tree control's commands on small libraries on disk and compares what each one leaves
 * behind: the items and their images, the files of the folder, and the tree file read back.
 * Dialogs and message boxes are answered by m_modal, so a test queues its answers before it calls
 * the command that asks. A file has one item in each category that shows it and usually one more
 * in the all-files folder, and FindKeyNode gives the entry that ties them together. Many checks
 * therefore act on one item and then look at the others. A command's result mostly tells whether
 * it applied to the item, not whether anything changed.
 */
#include "tree/tree_fixture.h"

#include "dialogs/library_images.h"
#include "platform/file_system.h"
#include "platform/folder_cache.h"
#include "tree/key_index.h"

#include <QFile>

#include <QLineEdit>
#include <algorithm>

using TreeItems = CTreeTest;

namespace {
// Ids of the dialogs' edits, which carry them in their "controlId" property. Symbol and type end
// up joined in the equipment code: "P" and "CENT" give P_CENT.
constexpr int kName = 1000, kDescription = 1001, kSymbol = 1002, kType = 1003;
}

// The category is added and saved under its default name before the dialog asks for a better one.
// Cancelling therefore skips only the renaming, and the command still returns 1.
TEST_F(TreeItems, NewCategoryIsNamedAtOnceAndKeptWhenCancelled) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Called before any answer is queued: without an item the command returns 0 and opens no
    // dialog.
    EXPECT_EQ(tree->DoNewCategory(nullptr), 0);
    CancelNextDialog();
    EXPECT_EQ(tree->DoNewCategory(Item("PID Library/Pumps")), 1);
    QTreeWidgetItem* added = Item("PID Library/Pumps/New Category");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(tree->currentItem(), added);
    EXPECT_EQ(Image(added), TREE_IMAGE_CATEGORY);
    EXPECT_EQ(SavedTree()[4], "    New Category||");

    // The blanks around the typed name are dropped before it is shown and saved.
    ConfirmNextDialog({{kName, "  Heat exchangers "}});
    EXPECT_EQ(tree->DoNewCategory(Item("PID Library")), 1);
    EXPECT_NE(Item("PID Library/Heat exchangers"), nullptr);
    EXPECT_EQ(SavedTree().back(), "  Heat exchangers||");
}

TEST_F(TreeItems, NewFileUnderACategoryIsListedToo) {
    MakeStandardLibrary();
    // New files start as a copy of blank.xml from the folder set as PIDDrawingsSysDir, so both
    // must be in place before the command runs.
    WriteText("sys/blank.xml", "template");
    SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path("sys"));
    CHalvoCtrl* tree = Load();
    ConfirmNextDialog({{kName, "Pump2"}, {kDescription, "Second pump"}, {kSymbol, "P"}, {kType, "CENT"}});
    ASSERT_EQ(tree->DoNewFile(Item("PID Library/Pumps")), 1);
    EXPECT_EQ(ReadText("lib/Pump2.xml"), "template");
    QTreeWidgetItem* added = Item("PID Library/Pumps/Pump2");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(tree->currentItem(), added);
    EXPECT_EQ(Image(added), TREE_IMAGE_FILE);
    // The new item is put at the end of the listing, not in its place by name, where Valve would
    // follow it.
    QTreeWidgetItem* folder = tree->GetFilesFolder();
    EXPECT_EQ(folder->child(folder->childCount() - 1)->text(0), "Pump2");
    // It counts as used because the new item under Pumps refers to the same file.
    EXPECT_EQ(Image(Listed("Pump2")), TREE_IMAGE_LISTED_USED);
    CDroskTreeNode node;
    ASSERT_TRUE(tree->GetNodeItem(added, node));
    EXPECT_STREQ(node.GetKey(), "Pump2.xml");
    EXPECT_STREQ(node.GetEquipCode(), "P_CENT");
    EXPECT_STREQ(node.GetDisplayName(), "Second pump");
    EXPECT_EQ(SavedTree()[4], "    Second pump|Pump2.xml|P_CENT");

    // On the all-files folder itself: one item, not used.
    ConfirmNextDialog({{kName, "Loose"}, {kDescription, "Loose file"}, {kSymbol, "L"}, {kType, "X"}});
    ASSERT_EQ(tree->DoNewFile(folder), 1);
    // One item only: a file made on the folder is filed in no category, so the entry holds just
    // the listed item.
    EXPECT_EQ(tree->FindKeyNode("Loose.xml")->items.size(), 1u);
    EXPECT_EQ(Image(Listed("Loose")), TREE_IMAGE_LISTED_UNUSED);

    // Cancelled: nothing changes.
    const auto before = SavedTree();
    // Unlike a new category, a new file is made only after the dialog is confirmed, so cancelling
    // returns 0 and leaves the tree file as it was.
    CancelNextDialog();
    EXPECT_EQ(tree->DoNewFile(Item("PID Library/Valves")), 0);
    EXPECT_EQ(SavedTree(), before);
    EXPECT_EQ(tree->DoNewFile(nullptr), 0);
}

TEST_F(TreeItems, NewFileOfAVolumetricLibraryTakesItsExtension) {
    MakeStandardLibrary();
    WriteText("vsys/blank.nbs", "vm template");
    SetSetting("Suite.ini", "InstallDirs", "VolModsSysDir", Path("vsys"));
    // Library kind 1 makes the command take its template from VolModsSysDir and give the file the
    // extension .nbs instead of .xml.
    CHalvoCtrl* tree = Load(0, 1);
    ConfirmNextDialog({{kName, "Tank"}, {kDescription, "Tank model"}, {kSymbol, "T"}, {kType, "VERT"}});
    ASSERT_EQ(tree->DoNewFile(Item("PID Library/Pumps")), 1);
    EXPECT_EQ(ReadText("lib/Tank.nbs"), "vm template");
    EXPECT_NE(tree->FindKeyNode("Tank.nbs"), nullptr);
}

TEST_F(TreeItems, RenameOfAFileShownUnderTwoCategories) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    ConfirmNextDialog({{kName, "Ball"}, {kDescription, "Ball valve"}, {kSymbol, "V"}, {kType, "BALL"}});
    // The command acts on the item under Valves, but the file on disk is renamed, so the item
    // under Pumps and the listed one must follow, and both lines of the tree file with them.
    EXPECT_EQ(tree->DoRename(Item("PID Library/Valves/Valve")), 1);
    EXPECT_TRUE(FileExists("lib/Ball.xml"));
    EXPECT_FALSE(FileExists("lib/Valve.xml"));
    for (const char* path :
         {"PID Library/Pumps/Ball", "PID Library/Valves/Ball", "List of All P&ID Library Files/Ball"})
        EXPECT_NE(Item(path), nullptr) << path;
    // Two category items and the listed one have moved together to the new key, and the old key
    // has no entry left.
    EXPECT_EQ(tree->FindKeyNode("Ball.xml")->items.size(), 3u);
    EXPECT_EQ(tree->FindKeyNode("Valve.xml"), nullptr);
    const auto saved = SavedTree();
    EXPECT_EQ(saved[3], "    Ball valve|Ball.xml|V_BALL");
    EXPECT_EQ(saved[5], "    Ball valve|Ball.xml|V_BALL");
    EXPECT_TRUE(m_modal->boxes.empty());

    // Cancelled: still 1, nothing changes.
    CancelNextDialog();
    // A cancelled rename returns 1 because the item was of the right kind. The calls below return
    // 0 because a category is no file, a file is no category, and null is neither.
    EXPECT_EQ(tree->DoRenameFile(Item("PID Library/Pumps/Pump")), 1);
    EXPECT_EQ(SavedTree(), saved);
    // Other items: 0.
    EXPECT_EQ(tree->DoRenameFile(Item("PID Library/Pumps")), 0);
    EXPECT_EQ(tree->DoRenameCategory(Item("PID Library/Pumps/Pump")), 0);
    EXPECT_EQ(tree->DoRename(nullptr), 0);
}

TEST_F(TreeItems, RenameOfAnUnusedListedFileWarnsAndEditsOnlyTheName) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    bool descriptionReadOnly = false;
    // The edit exists only while the dialog is open, so its read-only state is noted from inside
    // the script, which then fills in the name and confirms.
    m_modal->dialogScripts.push_back([&](QDialog* d) {
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
            if (e->property("controlId").toInt() == kDescription)
                descriptionReadOnly = e->isReadOnly();
        return FillAndConfirm(d, {{kName, "Reserve"}});
    });
    EXPECT_EQ(tree->DoRename(Listed("Spare")), 1);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text, "The file \"Spare\" is not used in the libray.");
    EXPECT_EQ(m_modal->boxes[0].caption, "Warning");
    EXPECT_EQ(m_modal->boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(descriptionReadOnly);
    EXPECT_NE(Listed("Reserve"), nullptr);
    EXPECT_TRUE(FileExists("lib/Reserve.xml"));
}

TEST_F(TreeItems, DeleteAsksFirst) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // The answers are used in order: No for the first delete, Yes for the second.
    m_modal->boxAnswers = {QMessageBox::No, QMessageBox::Yes};
    const auto before = SavedTree();
    // Returns 1 although the answer was No; the checks below show that the file and its item are
    // still there.
    EXPECT_EQ(tree->DoDelete(Listed("Valve")), 1);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    // The question names the categories that use the file.
    EXPECT_EQ(m_modal->boxes[0].text, "Do you want to delete the file \"Valve.xml\"?\n\n"
                                      "It is used in the categories:\n    Pumps\n    Valves");
    EXPECT_EQ(m_modal->boxes[0].caption, "Question");
    EXPECT_EQ(m_modal->boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(m_modal->boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(FileExists("lib/Valve.xml"));
    EXPECT_NE(Listed("Valve"), nullptr);

    EXPECT_EQ(tree->DoDelete(Listed("Valve")), 1);
    // Deleting through the listed item removes the file and also its items in both categories.
    EXPECT_FALSE(FileExists("lib/Valve.xml"));
    // It went to the user's trash, whole.
    EXPECT_EQ(ReadText("home/.local/share/Trash/files/Valve.xml"), "lib/Valve.xml");
    EXPECT_EQ(Listed("Valve"), nullptr);
    EXPECT_EQ(ChildTexts(Item("PID Library/Pumps")), std::vector<std::string>{"Pump"});
    EXPECT_EQ(ChildTexts(Item("PID Library/Valves")), (std::vector<std::string>{"Lost", "Sub"}));
    EXPECT_EQ(tree->FindKeyNode("Valve.xml"), nullptr);
    // Two lines fewer, since the file had one line under Pumps and one under Valves.
    EXPECT_EQ(SavedTree().size(), before.size() - 2);
    EXPECT_EQ(tree->DoDelete(nullptr), 0);
}

TEST_F(TreeItems, DeleteOfOneOfTwoFilesNamedAlikeLeavesTheOthersItems) {
    // Two files whose names differ only in case, each shown by a category;
    // Delete acts on the listed item or on the category's item.
    WriteText("lib/pump.xml", "lower");
    for (const char* acted : {"Listed", "Category"}) {
        SCOPED_TRACE(acted);
        // The first round deletes Pump.xml and its line, so the tree and that file are written
        // again for the second.
        SaveTree(Category("Root", {Category("Upper", {File("Pump.xml", "Upper pump", "P_A")}),
                                   Category("Lower", {File("pump.xml", "Lower pump", "P_B")})}));
        WriteText("lib/Pump.xml", "upper");
        CHalvoCtrl* tree = Load();
        ASSERT_NE(Listed("pump"), nullptr);
        m_modal->boxAnswers.push_back(QMessageBox::Yes);
        QTreeWidgetItem* item = std::string(acted) == "Listed" ? Listed("Pump") : Item("Root/Upper/Pump");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(tree->DoDelete(item), 1);
        EXPECT_FALSE(FileExists("lib/Pump.xml"));
        // Elsewhere a key may differ in case from the file it names, as VALVE.XML does for
        // Valve.xml. When both spellings exist, the exact one has to decide, or deleting Pump.xml
        // would take the items of pump.xml along.
        EXPECT_EQ(ReadText("lib/pump.xml"), "lower");
        EXPECT_EQ(Listed("Pump"), nullptr);
        EXPECT_NE(Listed("pump"), nullptr);
        EXPECT_TRUE(ChildTexts(Item("Root/Upper")).empty());
        EXPECT_EQ(ChildTexts(Item("Root/Lower")), std::vector<std::string>{"pump"});
        EXPECT_EQ(SavedTree(), (std::vector<std::string>{"Root||", "  Upper||", "  Lower||",
                                                         "    Lower pump|pump.xml|P_B"}));
    }
}

// Remove only takes items out of the tree, without a question, while Delete removes the file
// itself.
TEST_F(TreeItems, RemoveTakesTheSubtreeAndLeavesTheFiles) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    EXPECT_EQ(tree->DoRemove(Item("PID Library/Valves")), 1);
    EXPECT_EQ(Item("PID Library/Valves"), nullptr);
    EXPECT_TRUE(FileExists("lib/Valve.xml"));
    // Still used, because Pumps shows the same file. Once Pumps is removed too, the image changes.
    EXPECT_EQ(Image(Listed("Valve")), TREE_IMAGE_LISTED_USED);
    // The standard tree has nine lines. Valves takes four of them, itself, Valve, Lost and Sub,
    // which leaves 5; Pumps with its two files takes three more, which leaves 2.
    EXPECT_EQ(SavedTree().size(), 5u);
    EXPECT_EQ(tree->DoRemove(Item("PID Library/Pumps")), 1);
    EXPECT_EQ(Image(Listed("Valve")), TREE_IMAGE_LISTED_UNUSED);
    EXPECT_EQ(Image(Listed("Pump")), TREE_IMAGE_LISTED_UNUSED);
    EXPECT_EQ(SavedTree().size(), 2u);
    EXPECT_EQ(tree->DoRemove(nullptr), 0);
    EXPECT_EQ(tree->DoImport(nullptr), 1);
}

TEST_F(TreeItems, ALibraryWithoutATreeNeverSavesItsAllFilesFolderAsOne) {
    // A tree file that is empty or missing: the control shows the all-files
    // folder first, and no change saves that folder or its files as the tree.
    WriteText("lib/Pump.xml", "pump");
    WriteText("lib/Valve.xml", "valve");
    // Three states of the tree file: empty, a lone line break, and missing. QByteArray("") is
    // empty but not null, so isNull picks out only the last.
    for (const QByteArray& tree : {QByteArray(""), QByteArray("\n"), QByteArray()}) {
        if (tree.isNull())
            QFile::remove(QString::fromStdString(Path("lib/MASTER.tbl")));
        else
            WriteText("lib/MASTER.tbl", tree);
        CHalvoCtrl* control = Load();
        // With no tree to show, the all-files folder is the first top-level item, and the commands
        // below act on it and on one of its files.
        ASSERT_GE(control->topLevelItem(0)->childCount(), 2);
        // The results of both commands are ignored: they may refuse or do something, as long as
        // the saved tree passes the checks below.
        control->DoRemove(control->topLevelItem(0)->child(0));
        control->DoNewCategory(control->topLevelItem(0));
        CDroskTree saved;
        // No readable tree on disk means that nothing was saved, which is fine.
        if (!saved.CreateTree(Path("lib/MASTER.tbl").c_str()))
            continue;
        const CDroskTreeNode root = saved.GetNodeItem(saved.GetRoot());
        EXPECT_NE(std::string(root.GetDisplayName()), "List of All P&ID Library Files");
        for (auto child = saved.GetFirstChild(saved.GetRoot()); child; child = saved.GetNextSibling(child))
            EXPECT_NE(saved.GetNodeItem(child).GetNodeType(), DroskNodeFile)
                << "a listed file saved as the tree's";
    }
}

TEST_F(TreeItems, NextAvailableFileNameSeries) {
    WriteText("lib/a.xml", "");
    WriteText("lib/# (2) of a.xml", "");
    WriteText("lib/b.xml", "");
    WriteText("lib/# (3) of b.xml", "");
    // A folder of that name takes it just as a file would.
    MakeFolder("lib/c.xml");
    // No library is loaded: the names are found from the path and the disk alone.
    CHalvoCtrl tree;
    // Names are compared ignoring case. For A.XML, a.xml takes the name itself and "# (2) of
    // a.xml" takes the first candidate, so the result is "# (3) of A.XML", in the caller's
    // spelling. For b.xml the number 2 is free although 3 is taken, so 2 is used.
    struct {
        std::string path, expected;
    } const cases[] = {
        {WinPath("lib/new.xml"), WinPath("lib/new.xml")},
        {WinPath("lib/a.xml"), WinPath("lib/") + "# (3) of a.xml"},
        {WinPath("lib/A.XML"), WinPath("lib/") + "# (3) of A.XML"},
        // Each candidate comes from the first path, so a gap is taken.
        {WinPath("lib/b.xml"), WinPath("lib/") + "# (2) of b.xml"},
        {WinPath("lib/c.xml"), WinPath("lib/") + "# (2) of c.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree.GetNextAvailableFileName(c.path.c_str()), c.expected) << c.path;
    EXPECT_EQ(tree.GetNextAvailableFileName(nullptr), "");
}

TEST_F(TreeItems, NewFileForTheCategoryDialogGoesUnderTheSelectedCategory) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Until a category is made current there is nowhere to put the file, and the call writes no
    // table.
    tree->AddNewfileToVMTable(WinPath("other.tbl"), "Tank.nbs", "T_VERT", "Tank");
    EXPECT_FALSE(FileExists("other.tbl"));
    tree->setCurrentItem(Item("PID Library/Valves/Sub"));
    tree->AddNewfileToVMTable(WinPath("other.tbl"), "Tank.nbs", "T_VERT", "Tank");
    QTreeWidgetItem* added = Item("PID Library/Valves/Sub/Tank");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(tree->currentItem(), added);
    // The call adds an item under the category only; the all-files folder gets none.
    EXPECT_EQ(Listed("Tank"), nullptr);
    EXPECT_EQ(SavedTree("other.tbl")[8], "      Tank|Tank.nbs|T_VERT");
}

TEST_F(TreeItems, KeysThatAreNoPlainNamesNeverTouchOtherFiles) {
    // These files really exist where the odd keys point, so a command that simply joined folder
    // and key would reach them.
    WriteText("outside.xml", "outside");
    WriteText("lib/sub/inner.xml", "inner");
    WriteText("lib/Pump.xml", "pump");
    SaveTree(Category(
        "Root", {Category("Odd", {File("../outside.xml", "Up", "U_P"), File("sub/inner.xml", "In", "I_N"),
                                  File("..\\outside.xml", "Back", "B_K"), File("..", "Dots", "D_T")})}));
    InstallEditor();
    WriteText("clip/.keep", "");
    SetSetting("Suite.ini", "InstallDirs", "ClipboardDir", Path("clip"));
    CHalvoCtrl* tree = Load();
    QTreeWidgetItem* odd = Item("Root/Odd");
    ASSERT_EQ(odd->childCount(), 4);
    // They show as missing although ../outside.xml and sub/inner.xml lead to existing files: such
    // a key names no file of the library.
    for (int i = 0; i < odd->childCount(); ++i)
        EXPECT_EQ(Image(odd->child(i)), TREE_IMAGE_MISSING) << i;
    EXPECT_FALSE(tree->CanDuplicate(odd->child(0)));

    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* item = odd->child(i);
        // A confirmed dialog is queued for each item, so that a rename that went ahead would have
        // a valid new name to use and would show in the checks below.
        ConfirmNextDialog({{kName, "renamed"}, {kDescription, "Changed"}});
        tree->DoRenameFile(item);
        EXPECT_EQ(tree->DoModify(item), 0);
        tree->DoModifyVM(item);
    }
    EXPECT_EQ(ChildTexts(odd).size(), 4u);
    CDroskTreeNode node;
    ASSERT_TRUE(tree->GetNodeItem(odd->child(0), node));
    EXPECT_STREQ(node.GetKey(), "../outside.xml");
    EXPECT_FALSE(FileExists("editor-args.txt"));
    EXPECT_FALSE(FileExists("clip/sub"));
    // More answers than the four items need, so that no question is left without one.
    m_modal->boxAnswers.assign(8, QMessageBox::Yes);
    // Delete has to take each of these items out of the tree even though there is no file to
    // delete; otherwise this loop would not end.
    while (odd->childCount())
        tree->DoDelete(odd->child(0));
    EXPECT_EQ(ReadText("outside.xml"), "outside");
    EXPECT_EQ(ReadText("lib/sub/inner.xml"), "inner");
    EXPECT_EQ(ReadText("lib/Pump.xml"), "pump");
    EXPECT_FALSE(FileExists("renamed.xml"));
    EXPECT_FALSE(FileExists("lib/renamed.xml"));
    EXPECT_FALSE(FileExists("lib/sub/renamed.xml"));
}

TEST_F(TreeItems, ARenameSaysPlainlyWhenAKeyIsNoFileName) {
    SaveTree(Category("Root", {Category("Odd", {File("sub/inner.xml", "In", "I_N")})}));
    WriteText("lib/sub/inner.xml", "inner");
    CHalvoCtrl* tree = Load();
    QString shownName;
    // Reads the name the dialog offers and then cancels. The item shows as "inner", but the dialog
    // gives the whole key, so that the user sees what the warning is about.
    m_modal->dialogScripts.push_back([&](QDialog* d) {
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
            if (e->property("controlId").toInt() == kName)
                shownName = e->text();
        return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_EQ(tree->DoRename(Item("Root/Odd/inner")), 1);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text,
              "The key \"sub/inner.xml\" is not a plain file name, so it names no file "
              "of the library folder and cannot be renamed.");
    EXPECT_EQ(m_modal->boxes[0].caption, "Warning");
    EXPECT_EQ(shownName, "sub/inner.xml");
}

TEST_F(TreeItems, AFileWithoutExtensionKeepsHavingNone) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // A typed name normally gets an extension added, as Pump2 became Pump2.xml. The old file "e"
    // has none, so the new one must be "f" and not "f.xml".
    ConfirmNextDialog({{kName, "f"}});
    EXPECT_EQ(tree->DoRename(Listed("e")), 1);
    EXPECT_TRUE(FileExists("lib/f"));
    QTreeWidgetItem* renamed = Listed("f");
    ASSERT_NE(renamed, nullptr);
    CDroskTreeNode node;
    ASSERT_TRUE(tree->GetNodeItem(renamed, node));
    EXPECT_STREQ(node.GetKey(), "f");
    EXPECT_NE(tree->FindKeyNode("f"), nullptr);

    // Filed in a category, it is found there under its name.
    ASSERT_EQ(tree->DoCopy(renamed, 0), 1);
    ASSERT_EQ(tree->DoPaste(Item("PID Library/Pumps")), 1);
    EXPECT_NE(Item("PID Library/Pumps/# (2) of f"), nullptr);
    EXPECT_EQ(Image(Item("PID Library/Pumps/# (2) of f")), TREE_IMAGE_FILE);
}

TEST_F(TreeItems, CommandsNeverListTheFolderAgainBecauseOfTheirOwnSaves) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // The first name check of a name that is not there lists the folder.
    ConfirmNextDialog({{kName, "Ball"}, {kDescription, "Ball valve"}, {kSymbol, "V"}, {kType, "BALL"}});
    ASSERT_EQ(tree->DoRename(Item("PID Library/Valves/Valve")), 1);
    // Without change notices the cached names cannot be kept up to date, and the folder may have
    // to be listed again for good reason.
    if (!CFolderCache::IsKeptByNotices(CFileSystem::NativePath(WinPath("lib"))))
        GTEST_SKIP() << "the test folder's file system sends no change notices";
    // The count belongs to the whole class and not to this control, so it is compared with its
    // value here and not with a fixed number.
    const unsigned long long listings = CFolderCache::GetListingCount();

    // Every command below saves the tree file under its lock file; the name
    // checks and the look-ups of a missing file ask the cached names.
    ConfirmNextDialog({{kName, "Globe"}, {kDescription, "Globe valve"}, {kSymbol, "V"}, {kType, "GLOBE"}});
    ASSERT_EQ(tree->DoRename(Item("PID Library/Pumps/Ball")), 1);
    // Differs from Globe.xml only in case and is refused all the same. The cached names must
    // already hold Globe.xml from the rename just before, without a new listing.
    ConfirmNextDialog({{kName, "GLOBE"}});
    ASSERT_EQ(tree->DoRename(Item("PID Library/Pumps/Pump")), 1);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].text, "There is already a file named \"GLOBE\".");
    ConfirmNextDialog({{kName, "Heat exchangers"}});
    ASSERT_EQ(tree->DoNewCategory(Item("PID Library")), 1);
    ASSERT_EQ(tree->DoRemove(Item("PID Library/Valves")), 1);
    EXPECT_TRUE(FileExists("lib/Globe.xml"));
    // Pumps still shows the file after Valves is gone.
    EXPECT_EQ(Image(Listed("Globe")), TREE_IMAGE_LISTED_USED);
    EXPECT_EQ(CFolderCache::GetListingCount(), listings);
}

TEST_F(TreeItems, AFileThatAppearsOrGoesAfterLoadingKeepsItsItemsFiled) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Lost.xml was missing when the tree loaded; VALVE.XML named Valve.xml then.
    WriteText("lib/Lost.xml", "now here");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("lib/Valve.xml"))));
    // Compares pointers only and never looks into the item, so it can also be asked about one that
    // has been deleted.
    const auto holds = [&](const char* key, QTreeWidgetItem* item) {
        const CKeyEntry* entry = tree->FindKeyNode(key);
        return entry && std::find(entry->items.begin(), entry->items.end(), item) != entry->items.end();
    };
    const struct {
        const char* key;
        const char* item;
    } cases[] = {{"Lost.xml", "PID Library/Valves/Lost"},
                 {"VALVE.XML", "PID Library/Valves/Valve"},
                 {"Valve.xml", "PID Library/Pumps/Valve"},
                 {"Pump.xml", "PID Library/Pumps/Pump"}};
    // All four are checked before the first removal, because Valve's items under Pumps and Valves
    // were filed for the same file.
    for (const auto& c : cases) {
        QTreeWidgetItem* item = Item(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_TRUE(holds(c.key, item)) << c.key;
    }
    // Removing an item takes it out of its entry, so that nothing refers to
    // the deleted item afterwards.
    for (const auto& c : cases) {
        // The pointer is fetched while the item still exists; after RemoveItem it serves only for
        // the comparison in holds.
        QTreeWidgetItem* item = Item(c.item);
        tree->RemoveItem(item);
        EXPECT_FALSE(holds(c.key, item)) << c.key;
    }
}
