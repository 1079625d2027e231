/*
 * Checks the chooser's tree as CreateTree fills it from two tree files, along with the rules
 * behind it for the filter code, the symbol comparison and the library kind. The tree tests write
 * the levels through the fixture, build, and compare the paths shown, so merging, filtering and
 * dropped duplicates appear as plain lists. Others read an item's image, path or level. The files
 * must be on disk before Build reads them, and items are looked up again after each new Build.
 */
#include "selection/sel_fixture.h"
#include "selection/sel_rules.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Gives 0 for the user level and 1 for the system level. A null item gives -1, so a failed lookup
// fails the check and does not crash; an item without this data would read as 0.
int Level(QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole + 2).toInt() : -1;
}

class SelTreeTest : public CSelTest {};

TEST_F(SelTreeTest, MergesTheLevelsByTextWithTheUserEntriesKept) {
    MakeStandardLevels();
    Build("");
    // The user's entries come first in their own order. PUMPS matches Pumps ignoring case, so Gear
    // joins that category at its end, and categories found only in the system tree follow after
    // the user's.
    EXPECT_THAT(Shown(m_sel.get()),
                ElementsAre("P&ID Library", "P&ID Library/Pumps", "P&ID Library/Pumps/Pump",
                            "P&ID Library/Pumps/Shared", "P&ID Library/Pumps/Gear", "P&ID Library/Tanks",
                            "P&ID Library/Tanks/Tank", "P&ID Library/Empty", "P&ID Library/Exchangers",
                            "P&ID Library/Exchangers/Hex", "P&ID Library/Exchangers/HexA",
                            "P&ID Library/Exchangers/Under", "P&ID Library/Exchangers/Plain",
                            "P&ID Library/Exchangers/Lost", "P&ID Library/Dup", "P&ID Library/Dup/A"));
    // The title in both levels shows once, from the user level.
    QTreeWidgetItem* shared = Sel("P&ID Library/Pumps/Shared");
    EXPECT_EQ(m_sel->GetItemPath(shared), UserFolder() + "\\Shared.xml");
    EXPECT_EQ(Level(shared), 0);
    // The description tells the two records apart: the system's one reads "System shell
    // exchanger".
    EXPECT_EQ(m_sel->GetItemData(shared)->node.GetDisplayName(), std::string("User shell exchanger"));
    QTreeWidgetItem* gear = Sel("P&ID Library/Pumps/Gear");
    EXPECT_EQ(m_sel->GetItemPath(gear), SysFolder() + "\\Gear.xml");
    EXPECT_EQ(Level(gear), 1);
    // Within one tree the second file of a title is dropped.
    EXPECT_EQ(m_sel->GetItemPath(Sel("P&ID Library/Dup/A")), SysFolder() + "\\A.xml");
    // The merged category is the user's item: its record comes from the user tree.
    EXPECT_EQ(Level(Sel("P&ID Library/Pumps")), 0);
    EXPECT_EQ(Level(Sel("P&ID Library/Exchangers")), 1);
    EXPECT_TRUE(m_sel->topLevelItem(0)->isExpanded());
}

TEST_F(SelTreeTest, FilterCodeComesFromTheComponentCode) {
    // The first character is skipped, up to three are taken, and blanks at the end are cut. "EHE
    // XCHANGER" gives "HE " and so HE, while "E  X" keeps its leading blanks. A null component
    // counts as empty.
    const struct {
        const char* component;
        const char* code;
    } cases[] = {{"EHEX", "HEX"}, {"EHEXSHELL", "HEX"},  {"E", ""},   {"EHE ", "HE"},
                 {"", ""},        {nullptr, ""},         {"EH", "H"}, {"EHEX   ", "HEX"},
                 {"E  X", "  X"}, {"EHE XCHANGER", "HE"}};
    MakeStandardLevels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component ? c.component : "(null)");
        // The rule is tested on its own and then through the tree, which must store the same code.
        EXPECT_EQ(MakeFilterCode(c.component), c.code);
        EXPECT_EQ(Build(c.component)->GetFilterCode(), c.code);
    }
}

TEST_F(SelTreeTest, FilterComparesTheItemSymbolIgnoringCase) {
    // The part before the first underscore must equal the code as a whole. HEXA_X gives HEXA and
    // fails, _HEX gives an empty part and fails, and HEX without an underscore is compared entire.
    const struct {
        const char* equip;
        bool match;
    } cases[] = {{"hex_TEMA", true}, {"HEXA_X", false}, {"_HEX", false}, {"HEX", true},
                 {"Hex_", true},     {"HE_X", false},   {"", false},     {"_HEX_A", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equip);
        EXPECT_EQ(MatchesFilterCode(c.equip, "HEX"), c.match);
    }
    // An empty filter code lets every equipment code pass.
    EXPECT_TRUE(MatchesFilterCode("anything", ""));

    MakeStandardLevels();
    Build("EHEXSHELL");
    // The codes hex_TEMA, HEX and HEX_LOST pass; HEXA_X and _HEX do not. Lost is kept although its
    // file is missing, as the filter looks at the code alone.
    EXPECT_THAT(ShownBelow(m_sel.get(), "P&ID Library/Exchangers"), ElementsAre("Hex", "Plain", "Lost"));
    // Categories without a matching file still show, empty; the user's
    // Shared (HEX_TEMA) passes, the system's shared (HEX_U) does not replace it.
    EXPECT_THAT(ShownBelow(m_sel.get(), "P&ID Library/Pumps"), ElementsAre("Shared"));
    EXPECT_THAT(ShownBelow(m_sel.get(), "P&ID Library/Tanks"), IsEmpty());
    EXPECT_NE(Sel("P&ID Library/Dup"), nullptr);
    EXPECT_NE(Sel("P&ID Library/Empty"), nullptr);
}

TEST_F(SelTreeTest, RootTextFollowsTheKindInAnyLetterCase) {
    const struct {
        const char* kind;
        const char* root;
    } cases[] = {{"Drawings", "P&ID Library"},
                 {"DRAWINGS", "P&ID Library"},
                 {"drawings", "P&ID Library"},
                 {"VolMods", "Volumetric Model Library"},
                 {"VOLMODS", "Volumetric Model Library"},
                 {"Models", ""},
                 {"", ""}};
    // The levels are written once, as Drawings. Only the kind passed to Build changes, so the root
    // text cannot come from the files.
    MakeStandardLevels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Build("", c.kind);
        // An assertion that ends the test, because the lines after it use the root item. An
        // unknown kind still has a root, just one without text.
        ASSERT_EQ(m_sel->topLevelItemCount(), 1);
        EXPECT_EQ(m_sel->topLevelItem(0)->text(0).toStdString(), c.root);
        EXPECT_EQ(Image(m_sel->topLevelItem(0)), 4);
    }
}

TEST_F(SelTreeTest, KindIsTheLastNameOfTheSystemFolderWithEitherSeparator) {
    // The last separator of either sort counts, even when both occur in one path, and one at the
    // very end is ignored. A null folder gives an empty kind.
    const struct {
        const char* folder;
        const char* kind;
    } cases[] = {{"/srv/halvo/sys/VolMods", "VolMods"},
                 {"C:\\Suite\\System\\Drawings", "Drawings"},
                 {"/srv/halvo\\sys/Drawings", "Drawings"},
                 {"/srv/halvo/sys/VolMods/", "VolMods"},
                 {"VolMods", "VolMods"},
                 {"", ""},
                 {nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder ? c.folder : "(null)");
        EXPECT_EQ(GetLibraryKind(c.folder), c.kind);
    }
}

TEST_F(SelTreeTest, ImagesMarkRootCategoriesFilesAndMissingFilesThatStayValid) {
    MakeStandardLevels();
    Build("");
    // The root shows image 4, a category 0, a file on disk 2 and a missing file 6.
    EXPECT_EQ(Image(Sel("P&ID Library")), 4);
    EXPECT_EQ(Image(Sel("P&ID Library/Pumps")), 0);
    EXPECT_EQ(Image(Sel("P&ID Library/Pumps/Pump")), 2);
    EXPECT_EQ(Image(Sel("P&ID Library/Pumps/Gear")), 2);
    QTreeWidgetItem* lost = Sel("P&ID Library/Exchangers/Lost");
    EXPECT_EQ(Image(lost), 6);
    // A missing file differs in its image only; it remains a valid selection with a full path.
    EXPECT_NE(m_sel->IsValidSelection(lost), 0);
    EXPECT_EQ(m_sel->GetItemPath(lost), SysFolder() + "\\Lost.xml");
    // Every pair's icon has a picture for both states.
    for (QTreeWidgetItem* item : {Sel("P&ID Library"), Sel("P&ID Library/Pumps"), lost}) {
        const QIcon icon = item->icon(0);
        EXPECT_FALSE(icon.pixmap(16, 16, QIcon::Normal).isNull());
        EXPECT_FALSE(icon.pixmap(16, 16, QIcon::Selected).isNull());
    }
}

TEST_F(SelTreeTest, FilesAreFoundIgnoringCaseAndUnsafeKeysCountAsMissing) {
    // Deep.xml is written straight into the user folder while its key names a subfolder, so
    // finding it by its bare name would be wrong.
    SaveLevels(Category("User", {File("PUMP.XML", "Upper case key"), File("../Escape.xml", "Outside"),
                                 File("sub\\Deep.xml", "In a folder")}),
               Category("System"), {"pump.xml", "Deep.xml"}, {});
    // Lies exactly where ../Escape.xml leads from user/Drawings. The file exists, so image 6 below
    // shows that a key leading out of the folder is not followed.
    WriteText("user/Escape.xml", "outside the folder");
    Build("");
    EXPECT_EQ(Image(Sel("P&ID Library/PUMP")), 2);
    EXPECT_EQ(Image(Sel("P&ID Library/Escape")), 6);
    EXPECT_EQ(Image(Sel("P&ID Library/Deep")), 6);
}

TEST_F(SelTreeTest, ItemPathOfACategoryIsItsNameAndOfAFileTheFolderAsPassed) {
    MakeStandardLevels();
    // CreateTree is called directly because Build would pass the fixture's own spelling of the
    // folders.
    m_sel = std::make_unique<CPIDSelTreeCtrl>();
    // Folders in the caller's own spelling come back unchanged.
    const std::string userFolder = WinPath("user/Drawings"), sysFolder = Path("sys/Drawings") + "/";
    m_sel->CreateTree(UserMaster().c_str(), SysMaster().c_str(), userFolder.c_str(), sysFolder.c_str(), "",
                      "Drawings");
    QTreeWidgetItem* pumps = Sel("P&ID Library/Pumps");
    EXPECT_EQ(m_sel->GetItemPath(pumps), "Pumps");
    EXPECT_EQ(m_sel->IsValidSelection(pumps), 0);
    // The root shows the library's title, but its record still carries the name from the user
    // tree.
    EXPECT_EQ(m_sel->GetItemPath(Sel("P&ID Library")), "User Library");
    EXPECT_EQ(m_sel->IsValidSelection(Sel("P&ID Library")), 0);
    EXPECT_EQ(m_sel->GetItemPath(Sel("P&ID Library/Pumps/Pump")), userFolder + "\\Pump.xml");
    // The backslash is added to the folder as given, so a trailing slash stays and the path ends
    // in /\Gear.xml.
    EXPECT_EQ(m_sel->GetItemPath(Sel("P&ID Library/Pumps/Gear")), sysFolder + "\\Gear.xml");
    // The files were found through either spelling of the folders.
    EXPECT_EQ(Image(Sel("P&ID Library/Pumps/Pump")), 2);
    EXPECT_EQ(Image(Sel("P&ID Library/Pumps/Gear")), 2);
    // Callers may pass a null item, for instance when nothing is selected, and get an empty path,
    // 0 and a null record.
    EXPECT_EQ(m_sel->GetItemPath(nullptr), "");
    EXPECT_EQ(m_sel->IsValidSelection(nullptr), 0);
    EXPECT_EQ(m_sel->GetItemData(nullptr), nullptr);
}

TEST_F(SelTreeTest, ASecondCreateTreeStartsFromNothing) {
    MakeStandardLevels();
    Build("");
    const std::vector<std::string> first = Shown(m_sel.get());
    // Gives the next Build a current item to lose; it must not carry over into the new tree.
    m_sel->setCurrentItem(Sel("P&ID Library/Pumps/Gear"));
    Build("");
    EXPECT_EQ(Shown(m_sel.get()), first);
    EXPECT_EQ(m_sel->currentItem(), nullptr);
    // A narrower build replaces everything, and a wider one brings it back.
    Build("EHEX");
    EXPECT_THAT(ShownBelow(m_sel.get(), "P&ID Library/Exchangers"), ElementsAre("Hex", "Plain", "Lost"));
    Build("");
    EXPECT_EQ(Shown(m_sel.get()), first);
}

TEST_F(SelTreeTest, WithoutAUserRootTheSystemCategoriesStandAtTheTopLevel) {
    MakeStandardLevels();
    // Overwrites the user's tree file with text that cannot be read as a tree, leaving the system
    // level alone to fill the widget.
    WriteText("user/Drawings/MASTER.tbl", "not a tree");
    Build("");
    std::vector<std::string> top;
    for (int i = 0; i < m_sel->topLevelItemCount(); ++i)
        top.push_back(m_sel->topLevelItem(i)->text(0).toStdString());
    // The root item comes from the user tree, so without it the categories move up one level and
    // keep the system's spelling.
    EXPECT_THAT(top, ElementsAre("PUMPS", "Exchangers", "Dup"));
    // With no user entry to replace it, the system's shared appears this time.
    EXPECT_THAT(ShownBelow(m_sel.get(), "PUMPS"), ElementsAre("Gear", "shared"));
    EXPECT_EQ(m_sel->GetItemPath(Sel("PUMPS/shared")), SysFolder() + "\\shared.xml");

    // Neither tree: nothing shows.
    WriteText("sys/Drawings/MASTER.tbl", "");
    Build("");
    EXPECT_EQ(m_sel->topLevelItemCount(), 0);
}

TEST_F(SelTreeTest, NullMasterFilesLeaveTheTreeAsItWas) {
    MakeStandardLevels();
    Build("");
    const std::vector<std::string> before = Shown(m_sel.get());
    // A null master file is refused with 0 before the tree is touched, so the items of the earlier
    // build remain.
    EXPECT_EQ(m_sel->CreateTree(nullptr, SysMaster().c_str(), "", "", "", "Drawings"), 0);
    EXPECT_EQ(m_sel->CreateTree(UserMaster().c_str(), nullptr, "", "", "", "Drawings"), 0);
    EXPECT_EQ(Shown(m_sel.get()), before);
    // Tables that cannot be read still give 1.
    EXPECT_EQ(m_sel->CreateTree(Path("none/MASTER.tbl").c_str(), Path("none/MASTER.tbl").c_str(), "", "", "",
                                "Drawings"),
              1);
    // Unlike a null name, an unreadable file counts as a build: the old items are gone and nothing
    // replaces them.
    EXPECT_EQ(m_sel->topLevelItemCount(), 0);
}

} // namespace
