/*
 * Checks how a library tree control builds its items from a tree file and a folder listing, and
 * keeps its key index, images and nodes in step as items change. Most tests write a small library
 * to disk, load it, look items up by path or listed title, change the tree through the control and
 * compare items, index entries and files. The index ties the parts together: one entry holds the
 * category items and the listed item of a file, and its contents decide whether the listed file
 * shows as used. Items are found by text, so a lookup made after a removal or rename must use the
 * new state of the tree.
 */
#include "tree/tree_fixture.h"

#include "dialogs/library_images.h"
#include "platform/file_system.h"
#include "tree/key_index.h"

#include <QImage>
#include <QSignalSpy>

#include <algorithm>

using TreeModel = CTreeTest;

TEST_F(TreeModel, ShapeAfterLoading) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "PID Library");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "List of All P&ID Library Files");
    EXPECT_EQ(tree->GetFilesFolder(), tree->topLevelItem(1));
    EXPECT_EQ(ChildTexts(tree->topLevelItem(0)),
              (std::vector<std::string>{"Pumps", "Valves", "list of all p&id library files"}));
    // Items of one file show the content of its first category item.
    EXPECT_EQ(ChildTexts(Item("PID Library/Valves")), (std::vector<std::string>{"Valve", "Lost", "Sub"}));
    // Only files the listing accepts, shown by their titles.
    std::vector<std::string> listed = ChildTexts(tree->GetFilesFolder());
    // Sorting makes this check independent of the listing's order, which has a test of its own.
    // The sort compares bytes, so the lower-case "e" comes after the capitals.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Pump", "Spare", "Valve", "e"}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    // Every item carries its node; a listed file's node holds the name as key and description.
    CDroskTreeNode node;
    // The assertion stops the test when the node can't be fetched, since the checks below would
    // otherwise read a node that was never filled.
    ASSERT_TRUE(tree->GetNodeItem(Listed("Spare"), node));
    EXPECT_STREQ(node.GetKey(), "Spare.xml");
    EXPECT_STREQ(node.GetDisplayName(), "Spare.xml");
    EXPECT_EQ(node.GetNodeType(), DroskNodeFile);
    EXPECT_EQ(tree->GetNode(nullptr), 0u);
    // A null item is allowed in both queries: the answer is 0 rather than a crash.
    EXPECT_EQ(tree->GetNodeItem(nullptr, node), 0);
}

// No tree is loaded here, so the rule must work from the name alone. What counts is the last
// extension as a whole: "b.LCK" is hidden, while "h.lck.xml" and "i.lckx" are shown. An extension
// that begins with "D0" hides the file, as in "d.D01", "d.D0x" and "m.D0", but "f.d1", "g.dx0" and
// "k.d" stay visible. A null name is not shown.
TEST_F(TreeModel, ListingRules) {
    CHalvoCtrl tree;
    struct {
        const char* name;
        int shown;
    } const cases[] = {{"a.xml", 1},
                       {"b.LCK", 0},
                       {"c.tbl", 0},
                       {"C.TBL", 0},
                       {"d.D01", 0},
                       {"d.D0x", 0},
                       {"e", 1},
                       {"f.d1", 1},
                       {"g.dx0", 1},
                       {"h.lck.xml", 1},
                       {"i.lckx", 1},
                       {"j.tb", 1},
                       {"k.d", 1},
                       {"l.", 1},
                       {"m.D0", 0},
                       {nullptr, 0},
                       // Hidden files (a save's temporary, an editor's backup) and library documents.
                       {".hidden.xml", 0},
                       {".MASTER.tbl.12.0.tmp", 0},
                       {".", 0},
                       {"PID library.hld", 0},
                       {"n.HLD", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(tree.CanShowFileInFiles(c.name), c.shown) << (c.name ? c.name : "(null)");
}

// The underscore sorts after the letters, which fits comparing in upper case: "_" lies behind "Z"
// but before "a". Folding to lower case instead would move "_c" to the front and fail this test.
// The last three files written must not appear at all.
TEST_F(TreeModel, TheAllFilesFolderListsNamesInAnOrderThatIgnoresCase) {
    SaveTree(Category("Root"));
    for (const char* name : {"lib/b.xml", "lib/A.xml", "lib/_c.xml", "lib/C2.xml", "lib/a1.xml", "lib/.lock",
                             "lib/MASTER.lck", "lib/Library.hld"})
        WriteText(name, "x");
    CHalvoCtrl* tree = Load();
    EXPECT_EQ(ChildTexts(tree->GetFilesFolder()), (std::vector<std::string>{"A", "a1", "b", "C2", "_c"}));
}

TEST_F(TreeModel, FilesWhoseNamesDifferOnlyInCaseAreTwoFiles) {
    SaveTree(Category("Root", {Category("Pumps", {File("Pump.xml", "Small pump", "P_S")}),
                               Category("Other", {File("pump.XML", "Either pump", "P_E")})}));
    // The two names need a file system that keeps letter case apart. Where it doesn't, the second
    // write would replace the contents of the first and one file would be left.
    WriteText("lib/Pump.xml", "small");
    WriteText("lib/PUMP.xml", "large");
    CHalvoCtrl* tree = Load();
    // Each listed file stands for its own file; the key's own letters win,
    // another spelling only stands in when no file has them (the first).
    EXPECT_EQ(ChildTexts(tree->GetFilesFolder()), (std::vector<std::string>{"pump", "Pump"}));
    // Ignoring case the two names are equal, so the expected order puts PUMP.xml first. Its item
    // reads "pump" because it takes the spelling of the tree's key, pump.XML, which the node check
    // below confirms.
    QTreeWidgetItem* large = tree->GetFilesFolder()->child(0);
    QTreeWidgetItem* small = tree->GetFilesFolder()->child(1);
    CDroskTreeNode node;
    ASSERT_TRUE(tree->GetNodeItem(small, node));
    EXPECT_STREQ(node.GetKey(), "Pump.xml");
    ASSERT_TRUE(tree->GetNodeItem(large, node));
    EXPECT_STREQ(node.GetKey(), "pump.XML");
    EXPECT_EQ(Image(small), TREE_IMAGE_LISTED_USED);
    EXPECT_EQ(Image(large), TREE_IMAGE_LISTED_USED);
    // Two items in each entry: the category item and the listed item of the same file. Matching
    // purely without regard to case would put four items into one entry, which the comparison of
    // the two entries rules out.
    EXPECT_EQ(tree->FindKeyNode("Pump.xml")->items.size(), 2u);
    EXPECT_EQ(tree->FindKeyNode("PUMP.xml")->items.size(), 2u);
    EXPECT_NE(tree->FindKeyNode("Pump.xml"), tree->FindKeyNode("PUMP.xml"));

    // Delete acts on the file the item stands for.
    m_modal->boxAnswers = {QMessageBox::Yes};
    // The confirmation box takes its answer from the list filled just before, so the answer has to
    // be set ahead of this call.
    ASSERT_EQ(tree->DoDelete(small), 1);
    EXPECT_FALSE(FileExists("lib/Pump.xml"));
    EXPECT_EQ(ReadText("lib/PUMP.xml"), "large");
    EXPECT_EQ(ChildTexts(Item("Root/Pumps")), std::vector<std::string>{});
    // The other category keeps its item although its key differs from the deleted one only in
    // case.
    EXPECT_EQ(ChildTexts(Item("Root/Other")), std::vector<std::string>{"pump"});
    std::string path, description, symbol, type;
    ASSERT_TRUE(tree->GetProperties(Item("Root/Other/pump"), path, description, symbol, type));
    // The path leads to the file as it is spelled on disk, PUMP.xml, not to the key's spelling
    // pump.XML, which names no existing file here.
    EXPECT_EQ(CFileSystem::NativePath(path).toStdString(), Path("lib/PUMP.xml"));
}

TEST_F(TreeModel, ImagesFollowTheRules) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    struct {
        QTreeWidgetItem* item;
        int image;
    } const cases[] = {
        {Item("PID Library"), TREE_IMAGE_ROOT},
        {Item("PID Library/Pumps"), TREE_IMAGE_CATEGORY},
        {Item("PID Library/Pumps/Pump"), TREE_IMAGE_FILE},
        {Item("PID Library/Valves/Lost"), TREE_IMAGE_MISSING},
        {Item("PID Library/list of all p&id library files"), TREE_IMAGE_FILES_FOLDER},
        {tree->GetFilesFolder(), TREE_IMAGE_FILES_FOLDER},
        {Listed("Pump"), TREE_IMAGE_LISTED_USED},
        {Listed("Valve"), TREE_IMAGE_LISTED_USED},
        {Listed("Spare"), TREE_IMAGE_LISTED_UNUSED},
        {Listed("e"), TREE_IMAGE_LISTED_UNUSED},
    };
    for (const auto& c : cases) {
        // A path or title that finds nothing gives a null item, so this must stop the test before
        // the item is used below.
        ASSERT_NE(c.item, nullptr);
        EXPECT_EQ(Image(c.item), c.image) << c.item->text(0).toStdString();
        // The icon is the pair of that index: its normal and selected pictures.
        EXPECT_EQ(c.item->icon(0).pixmap(16, QIcon::Normal).toImage(),
                  tree->GetImage(c.image).pixmap(16, QIcon::Normal).toImage());
    }
    // A category named like the all-files folder is an ordinary category otherwise.
    QTreeWidgetItem* lookalike = Item("PID Library/list of all p&id library files");
    // The folder is recognised by identity and not by its text, so a category below the root with
    // the same words still accepts new categories.
    EXPECT_FALSE(tree->IsFilesFolder(lookalike));
    EXPECT_TRUE(tree->CanNewCategory(lookalike));
}

TEST_F(TreeModel, ItemChangesReachTheView) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    QTreeWidgetItem* listed = Listed("Pump");
    ASSERT_NE(listed, nullptr);
    // The spy is attached after loading, so the signals counted are those of the changes below and
    // not those of building the tree.
    QSignalSpy spy(tree->model(), &QAbstractItemModel::dataChanged);
    listed->setData(0, Qt::UserRole + 1, TREE_IMAGE_LISTED_UNUSED);
    // An assertion, because the next line reads the first recorded signal. Its first argument is
    // the top left index of the changed range, here the item itself.
    ASSERT_EQ(spy.count(), 1);
    QModelIndex changed = spy.at(0).at(0).toModelIndex();
    EXPECT_EQ(changed.data(Qt::UserRole + 1).toInt(), TREE_IMAGE_LISTED_UNUSED);
    EXPECT_EQ(changed.data().toString(), "Pump");

    listed->setText(0, "Pump 2");
    ASSERT_EQ(spy.count(), 2);
    changed = spy.at(1).at(0).toModelIndex();
    // A tree widget item keeps one value for display and edit, so a single change of text must be
    // visible under both roles.
    EXPECT_EQ(changed.data(Qt::DisplayRole).toString(), "Pump 2");
    EXPECT_EQ(changed.data(Qt::EditRole).toString(), "Pump 2");
    // An unchanged text is no change.
    listed->setText(0, "Pump 2");
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TreeModel, ImagesAreDrawnDistinctAndSelectedFramedInRed) {
    CHalvoCtrl tree;
    std::vector<QImage> normals;
    // Pictures come in pairs, the normal one at the even index and the selected one after it, so a
    // step of two visits each pair once.
    for (int index = 0; index < TREE_IMAGE_COUNT; index += 2) {
        const QIcon icon = tree.GetImage(index);
        const QImage normal = icon.pixmap(16, QIcon::Normal).toImage();
        const QImage selected = icon.pixmap(16, QIcon::Selected).toImage();
        ASSERT_EQ(normal.size(), QSize(16, 16)) << index;
        EXPECT_NE(normal, selected) << index;
        // The frame: every border pixel of the selected picture is red.
        for (int i = 0; i < 16; ++i)
            for (const QPoint p : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)}) {
                // The limits leave room for slight differences in shade, yet demand a nearly
                // opaque and clearly red pixel. Corners are tested twice, which does no harm.
                const QColor c = selected.pixelColor(p);
                ASSERT_TRUE(c.red() > 180 && c.green() < 60 && c.blue() < 60 && c.alpha() > 200)
                    << "image " << index << " at " << p.x() << "," << p.y() << " "
                    << c.name(QColor::HexArgb).toStdString();
            }
        // Something is drawn inside the frame.
        int opaque = 0;
        // This inner square is 12 by 12, or 144 pixels, and more than 20 of them must be mostly
        // opaque. It leaves out the frame and the pixels next to it.
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                opaque += normal.pixelColor(x, y).alpha() > 128;
        EXPECT_GT(opaque, 20) << index;
        // Each normal picture is compared with those before it, which covers each pair of pictures
        // once by the end of the loop.
        for (const QImage& other : normals)
            EXPECT_NE(normal, other) << index;
        normals.push_back(normal);
    }
}

TEST_F(TreeModel, KeysMatchIgnoringCaseAndUsedStateFollowsRemoval) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    QTreeWidgetItem* underPumps = Item("PID Library/Pumps/Valve");
    QTreeWidgetItem* underValves = Item("PID Library/Valves/Valve");
    CKeyEntry* entry = tree->FindKeyNode("valve.XML");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, tree->FindKeyNode("Valve.xml"));
    EXPECT_EQ(entry->primary, Listed("Valve"));
    // The order matters: category items come in tree order and the listed item is last, although
    // it is the primary.
    EXPECT_EQ(std::vector<QTreeWidgetItem*>(entry->items.begin(), entry->items.end()),
              (std::vector<QTreeWidgetItem*>{underPumps, underValves, Listed("Valve")}));
    EXPECT_TRUE(tree->IsFileActive("VALVE.xml"));
    EXPECT_FALSE(tree->IsFileActive("Spare.xml"));
    EXPECT_FALSE(tree->IsFileActive("Nothing.xml"));
    EXPECT_FALSE(tree->IsFileActive(nullptr));
    EXPECT_EQ(tree->FindKeyNode(nullptr), nullptr);
    CDroskTreeNode node;
    ASSERT_TRUE(tree->GetNodeItem(underValves, node));
    // Looking a key up ignores case, but the node keeps the spelling it was loaded with.
    EXPECT_STREQ(node.GetKey(), "Valve.xml");

    // Valve.xml starts with three items. After this removal the one under Pumps still uses the
    // file; after the next only the listed item is left, so the image turns to unused while the
    // entry stays with one item.
    tree->RemoveItem(underValves);
    EXPECT_EQ(Image(Listed("Valve")), TREE_IMAGE_LISTED_USED);
    tree->RemoveItem(Item("PID Library/Pumps/Valve"));
    EXPECT_EQ(Image(Listed("Valve")), TREE_IMAGE_LISTED_UNUSED);
    ASSERT_NE(tree->FindKeyNode("Valve.xml"), nullptr);
    EXPECT_EQ(tree->FindKeyNode("Valve.xml")->items.size(), 1u);

    // A missing file's entry has no listed item; its primary is a category item.
    CKeyEntry* lost = tree->FindKeyNode("lost.xml");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->primary, Item("PID Library/Valves/Lost"));
    // This was the entry's last item, so the entry goes with it. The pointer held in lost must not
    // be used after this call, hence the fresh lookup.
    tree->RemoveItem(lost->primary);
    EXPECT_EQ(tree->FindKeyNode("Lost.xml"), nullptr);
}

TEST_F(TreeModel, RemovingThePrimaryItemHandsTheRoleToTheLastItem) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Items are held as Pumps, Valves, listed. With the listed one gone, the last of the remaining
    // two is the one under Valves, and it takes over as primary.
    tree->RemoveItem(Listed("Valve"));
    CKeyEntry* entry = tree->FindKeyNode("Valve.xml");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->primary, Item("PID Library/Valves/Valve"));
    EXPECT_EQ(entry->items.size(), 2u);
    // Removing any other item leaves the primary as it is.
    tree->RemoveItem(Item("PID Library/Pumps/Valve"));
    EXPECT_EQ(tree->FindKeyNode("Valve.xml")->primary, Item("PID Library/Valves/Valve"));
}

TEST_F(TreeModel, RenamingOntoAnotherKeyMergesTheEntries) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    CDroskTreeNode renamed;
    renamed.SetNodeType(DroskNodeFile);
    renamed.SetKey("valve.xml");
    renamed.SetDisplayName("Merged");
    renamed.SetEquipCode("V_NEW");
    // The old key is given in another case on purpose. Pump.xml has two items and Valve.xml three,
    // so the merged entry must hold five, and the new node's values reach those that already
    // belonged to Valve.xml too.
    tree->UpdateKey("PUMP.xml", &renamed);

    EXPECT_EQ(tree->FindKeyNode("Pump.xml"), nullptr);
    CKeyEntry* entry = tree->FindKeyNode("Valve.xml");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->items.size(), 5u);
    for (QTreeWidgetItem* item : entry->items) {
        CDroskTreeNode node;
        ASSERT_TRUE(tree->GetNodeItem(item, node));
        EXPECT_STREQ(node.GetKey(), "valve.xml");
        EXPECT_STREQ(node.GetDisplayName(), "Merged");
        EXPECT_STREQ(node.GetEquipCode(), "V_NEW");
        EXPECT_EQ(item->text(0), "valve");
    }
    EXPECT_EQ(Image(Item("PID Library/Pumps/valve")), TREE_IMAGE_FILE);
    // The index keeps working under the new key after the merge.
    tree->DeleteKey("VALVE.XML");
    EXPECT_EQ(tree->FindKeyNode("valve.xml"), nullptr);
    EXPECT_EQ(ChildTexts(Item("PID Library/Pumps")), std::vector<std::string>{});
}

TEST_F(TreeModel, RemovingASubtreeKeepsTheIndexTrue) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // Taken before the removal, to show below that the file on disk changes with Save and not
    // earlier.
    const std::vector<std::string> before = SavedTree();
    tree->RemoveItem(Item("PID Library/Valves"));
    EXPECT_EQ(ChildTexts(tree->GetRootItem()),
              (std::vector<std::string>{"Pumps", "list of all p&id library files"}));
    EXPECT_EQ(tree->FindKeyNode("Lost.xml"), nullptr);
    // Three items minus the one inside the removed category leaves the one under Pumps and the
    // listed one, so the file still counts as used.
    EXPECT_EQ(tree->FindKeyNode("Valve.xml")->items.size(), 2u);
    EXPECT_EQ(Image(Listed("Valve")), TREE_IMAGE_LISTED_USED);
    // The model lost the nodes too, but nothing is saved by the removal itself.
    EXPECT_EQ(SavedTree(), before);
    tree->Save();
    // Each line is description, key and code, indented by two spaces a level. Categories have no
    // key or code, which leaves the two bare separators.
    EXPECT_EQ(SavedTree(), (std::vector<std::string>{
                               "PID Library||", "  Pumps||", "    Centrifugal pump|Pump.xml|P_CENT",
                               "    Gate valve|Valve.xml|V_GATE", "  list of all p&id library files||"}));
    // Removing a null item must be harmless.
    tree->RemoveItem(nullptr);
}

TEST_F(TreeModel, QueriesOnItems) {
    MakeStandardLibrary();
    CHalvoCtrl* tree = Load();
    // The preset words reveal whether a failed query writes to its outputs: for a category it
    // returns 0 and the path stays as it was.
    std::string path = "unchanged", description, symbol = "unchanged", type = "unchanged";
    EXPECT_EQ(tree->GetProperties(Item("PID Library/Pumps"), path, description, symbol, type), 0);
    EXPECT_EQ(path, "unchanged");
    // The code P_CENT is split at the underscore into the symbol "P" and the type "CENT".
    ASSERT_EQ(tree->GetProperties(Item("PID Library/Pumps/Pump"), path, description, symbol, type), 1);
    EXPECT_EQ(path, WinPath("lib") + "\\Pump.xml");
    EXPECT_EQ(description, "Centrifugal pump");
    EXPECT_EQ(symbol, "P");
    EXPECT_EQ(type, "CENT");
    // A code without underscore leaves symbol and type as they were.
    symbol = type = "kept";
    ASSERT_EQ(tree->GetProperties(Listed("Spare"), path, description, symbol, type), 1);
    EXPECT_EQ(symbol + type, "keptkept");

    EXPECT_EQ(tree->GetFilePath(nullptr), "");
    EXPECT_EQ(tree->GetFilePath("x.xml"), WinPath("lib") + "\\x.xml");
    EXPECT_TRUE(tree->FindItem(tree->GetRootItem(), Item("PID Library/Valves/Sub")));
    // An item counts as found within itself, and the search goes downwards only: Sub lies in
    // Valves, but Valves does not lie in Sub.
    EXPECT_TRUE(tree->FindItem(Item("PID Library/Valves"), Item("PID Library/Valves")));
    EXPECT_FALSE(tree->FindItem(Item("PID Library/Pumps"), Item("PID Library/Valves/Sub")));
    EXPECT_FALSE(tree->FindItem(Item("PID Library/Valves/Sub"), Item("PID Library/Valves")));
    EXPECT_TRUE(tree->IsFilesFile(Listed("Pump")));
    EXPECT_FALSE(tree->IsFilesFile(Item("PID Library/Pumps/Pump")));
    EXPECT_FALSE(tree->IsFilesFile(tree->GetFilesFolder()));
    EXPECT_FALSE(tree->IsFilesFolder(nullptr));
}

TEST_F(TreeModel, LoadingSettings) {
    MakeStandardLibrary();
    // An empty library path is the tree file's folder; an empty title shows the root's name.
    CHalvoCtrl tree;
    // With the library kind at 1 the all-files folder carries a different title, while the four
    // files listed are the same as for kind 0.
    tree.CreateTree(WinPath("lib/MASTER.tbl").c_str(), "", "My drawings", 1, nullptr, 1);
    EXPECT_EQ(tree.GetLibraryPath(), WinPath("lib"));
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "My drawings");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "List of All Volumetric Model Library Files");
    EXPECT_EQ(tree.GetFilesFolder()->childCount(), 4);
    EXPECT_EQ(tree.IsReadOnly(), 1);
    EXPECT_EQ(tree.GetLibraryKind(), 1);
    // Loading again replaces everything.
    EXPECT_EQ(tree.CreateTree(WinPath("lib/MASTER.tbl").c_str(), WinPath("lib").c_str(), "", 0, nullptr, 0),
              1);
    // Two top-level items and not four, and below three items for Valve.xml and not six: the
    // second load clears the items and the index of the first.
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "PID Library");
    EXPECT_EQ(tree.FindKeyNode("Valve.xml")->items.size(), 3u);
}

TEST_F(TreeModel, FailuresToLoad) {
    MakeStandardLibrary();
    {
        // No tree file: the all-files folder is the only top-level item and counts as the root.
        CHalvoCtrl tree;
        tree.CreateTree(WinPath("lib/NONE.tbl").c_str(), WinPath("lib").c_str(), "", 0, nullptr, 0);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        EXPECT_EQ(tree.topLevelItem(0)->text(0), "List of All P&ID Library Files");
        // The folder is shown and filled with four files, yet it isn't reported as the files
        // folder, because it stands in the root's place. Its children therefore don't count as
        // listed files either, and it can't be copied, so callers must cope with a null folder.
        EXPECT_EQ(tree.GetFilesFolder(), nullptr);
        EXPECT_EQ(tree.topLevelItem(0)->childCount(), 4);
        EXPECT_FALSE(tree.IsFilesFile(tree.topLevelItem(0)->child(0)));
        EXPECT_FALSE(tree.CanCopy(tree.topLevelItem(0)));
    }
    {
        // A folder that cannot be listed: an empty all-files folder, missing images.
        CHalvoCtrl tree;
        // The tree file itself can be read, so the categories load as usual; just the library path
        // leads nowhere.
        tree.CreateTree(WinPath("lib/MASTER.tbl").c_str(), WinPath("nowhere").c_str(), "", 0, nullptr, 0);
        ASSERT_EQ(tree.topLevelItemCount(), 2);
        EXPECT_EQ(tree.GetFilesFolder()->childCount(), 0);
        QTreeWidgetItem* pumps = tree.topLevelItem(0)->child(0);
        // Pump.xml does exist beside the tree file, but the image depends on the library folder
        // given, where nothing was found.
        EXPECT_EQ(Image(pumps->child(0)), TREE_IMAGE_MISSING);
    }
}
