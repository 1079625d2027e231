// The filter of the library window's trees: the chooser's rules on the
// control's items, the view given back, and the field that drives it.
#include "tree/item_search.h"
#include "tree/tree_columns.h"
#include "tree/tree_filter.h"
#include "tree/tree_filter_bar.h"
#include "tree_fixture.h"

#include <gmock/gmock.h>

#include <QTest>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Text is split into words at blanks and tabs, so "skid  pump" with two blanks still holds just
// two words. Each word must lie within one field: "xmlcentrifugal" and "skidp_cent" would match if
// MakeHaystack joined neighbouring fields without something between them.
TEST(ItemSearchWords, EveryWordMustOccurInSomeFieldIgnoringCase) {
    std::string haystack;
    CItemSearch::MakeHaystack(haystack, "Pump", "Pump.xml", "Centrifugal PUMP on skid", "P_CENT");
    const struct {
        const char* text;
        bool match;
    } cases[] = {
        {"pump", true},        {"PUMP skid", true}, {"skid  pump", true},         {"cent xml", true},
        {"p_cent", true},      {"pumps", false},    {"pump tank", false},         {"xmlcentrifugal", false},
        {"skidp_cent", false}, {"\tpump\t", true},  {"Centrifugal pump on", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CItemSearch search;
        search.SetText(c.text);
        EXPECT_EQ(search.Matches(haystack), c.match);
    }
    // Text of blanks alone holds no words and counts as empty, which is why a filter set to "  "
    // further down gives the whole tree back.
    CItemSearch blank;
    blank.SetText("  \t ");
    EXPECT_TRUE(blank.IsEmpty());
    // Letters beyond ASCII fold as well.
    CItemSearch accented;
    accented.SetText("ÉCHANGEUR");
    CItemSearch::MakeHaystack(haystack, "", "e.xml", "Échangeur à plaques", "");
    EXPECT_TRUE(accented.Matches(haystack));
}

// Text of the second top-level item, under which the files of the folder are listed. Paths are
// compared as text, so it has to equal the control's own wording exactly.
const char kListed[] = "List of All P&ID Library Files";

// Four of the five files are filed in categories and so have two items each, one in the category
// and one in the listing. Spare.xml is only on disk and has one. The match counts in the tests
// follow from this.
class TreeFilterTest : public CTreeTest {
protected:
    void SetUp() override {
        CTreeTest::SetUp();
        // The tree and the files are written before Load, which builds the items from them.
        SaveTree(Category("PID Library",
                          {Category("Pumps", {File("Pump.xml", "Centrifugal pump", "P_CENT"),
                                              File("Gear.xml", "Gear pump", "P_GEAR")}),
                           Category("Valves", {File("Gate.xml", "Gate valve", "V_GATE"),
                                               Category("Sub", {File("Ball.xml", "Ball valve", "V_BALL")})}),
                           Category("Empty")}));
        for (const char* name :
             {"lib/Pump.xml", "lib/Gear.xml", "lib/Gate.xml", "lib/Ball.xml", "lib/Spare.xml"})
            WriteText(name, name);
        Load();
    }

    // The items a user sees (all of whose parents show), by path, whether
    // or not their parents are expanded.
    std::vector<std::string> Visible() const {
        std::vector<std::string> paths;
        // A std::function, because the lambda calls itself through this name. It visits a parent
        // before its children and keeps their order, so the expectations check the order of items
        // too. Stopping at a hidden item leaves out everything below it, even children that are
        // not hidden themselves.
        std::function<void(QTreeWidgetItem*, const std::string&)> walk = [&](QTreeWidgetItem* item,
                                                                             const std::string& above) {
            if (item->isHidden())
                return;
            const std::string path =
                above.empty() ? item->text(0).toStdString() : above + "/" + item->text(0).toStdString();
            paths.push_back(path);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), path);
        };
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            walk(m_tree->topLevelItem(i), "");
        return paths;
    }
    // The category part follows the order of the tree file, while the listing is sorted by name:
    // Pump stands before Gear above and after it below.
    std::vector<std::string> All() const {
        return {"PID Library",
                "PID Library/Pumps",
                "PID Library/Pumps/Pump",
                "PID Library/Pumps/Gear",
                "PID Library/Valves",
                "PID Library/Valves/Gate",
                "PID Library/Valves/Sub",
                "PID Library/Valves/Sub/Ball",
                "PID Library/Empty",
                kListed,
                std::string(kListed) + "/Ball",
                std::string(kListed) + "/Gate",
                std::string(kListed) + "/Gear",
                std::string(kListed) + "/Pump",
                std::string(kListed) + "/Spare"};
    }
};

// The result counts file items, not files or categories: "gear" gives 2 for one file, "p_" gives 4
// for the two files whose codes start with P_, and "spare" gives 1. With no match the tree's root
// still shows, but the listing's folder is hidden.
TEST_F(TreeFilterTest, EveryWordMustMatchAFileAndTheCategoriesAboveAMatchStay) {
    const std::string listed = kListed;
    const struct {
        const char* text;
        int matches;
        std::vector<std::string> visible;
    } cases[] = {
        // The key, the description and the equipment code, ignoring case.
        {"gear", 2, {"PID Library", "PID Library/Pumps", "PID Library/Pumps/Gear", listed, listed + "/Gear"}},
        {"BALL v_ball",
         2,
         {"PID Library", "PID Library/Valves", "PID Library/Valves/Sub", "PID Library/Valves/Sub/Ball",
          listed, listed + "/Ball"}},
        {"p_",
         4,
         {"PID Library", "PID Library/Pumps", "PID Library/Pumps/Pump", "PID Library/Pumps/Gear", listed,
          listed + "/Gear", listed + "/Pump"}},
        // Words may match different fields of the same file.
        {"centrifugal pump.XML",
         2,
         {"PID Library", "PID Library/Pumps", "PID Library/Pumps/Pump", listed, listed + "/Pump"}},
        // A file only listed matches by its name.
        {"spare", 1, {"PID Library", listed, listed + "/Spare"}},
        // Categories show by what they hold, not by their own names.
        {"pumps", 0, {"PID Library"}},
        {"gate nothing", 0, {"PID Library"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case puts a new filter on the same tree, so a case that did not restore every item
        // would spoil the next one.
        CTreeFilter filter(m_tree.get());
        EXPECT_EQ(filter.SetText(c.text), c.matches);
        EXPECT_THAT(Visible(), ElementsAreArray(c.visible));
        // Empty text returns 0 although every item shows, so 0 alone does not tell "nothing found"
        // from "no filter".
        EXPECT_EQ(filter.SetText(""), 0);
        EXPECT_THAT(Visible(), ElementsAreArray(All()));
    }
}

TEST_F(TreeFilterTest, ClearingGivesBackTheExpandedCategoriesAndTheCurrentItem) {
    // This is the view to be given back: two closed categories, and a current item inside one of
    // them.
    Item("PID Library/Valves")->setExpanded(false);
    Item("PID Library/Pumps")->setExpanded(false);
    m_tree->setCurrentItem(Item("PID Library/Pumps/Pump"));
    CTreeFilter filter(m_tree.get());
    // A refinement, a widening and another word, one after the other.
    filter.SetText("ba");
    filter.SetText("ball");
    // Both were reached only by opening the way to the match; Valves had been closed above.
    EXPECT_TRUE(Item("PID Library/Valves")->isExpanded());
    EXPECT_TRUE(Item("PID Library/Valves/Sub")->isExpanded());
    // The current item was hidden: the first match is current instead.
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Valves/Sub/Ball"));
    // Neither "p" nor "gear" extends the text before it, so searching only the previous matches
    // would miss Gear, which "ball" had hidden.
    filter.SetText("p");
    filter.SetText("gear");
    EXPECT_THAT(Visible(), ElementsAre("PID Library", "PID Library/Pumps", "PID Library/Pumps/Gear", kListed,
                                       std::string(kListed) + "/Gear"));
    EXPECT_TRUE(Item("PID Library/Pumps")->isExpanded());
    filter.SetText("  ");
    EXPECT_THAT(Visible(), ElementsAreArray(All()));
    // The view that returns is the one from before the first word. Had the filter saved it again
    // at each change, the categories it opened itself would stay open here.
    EXPECT_FALSE(Item("PID Library/Valves")->isExpanded());
    EXPECT_FALSE(Item("PID Library/Pumps")->isExpanded());
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Pumps/Pump"));
}

TEST_F(TreeFilterTest, TheTreeMayChangeBetweenKeystrokes) {
    CTreeFilter filter(m_tree.get());
    // Pump and Gear, the latter through its description "Gear pump", each with two items.
    EXPECT_EQ(filter.SetText("pump"), 4);
    // Items go and come while the filter holds: it reads the tree again.
    m_tree->RemoveItem(Item("PID Library/Pumps/Gear"));
    // Only the category's item was removed. Gear's item in the listing still matches, which leaves
    // 3.
    EXPECT_EQ(filter.Reapply(), 3);
    EXPECT_THAT(Visible(), ElementsAre("PID Library", "PID Library/Pumps", "PID Library/Pumps/Pump", kListed,
                                       std::string(kListed) + "/Gear", std::string(kListed) + "/Pump"));
    // The refresh builds the items anew from disk, so whatever the filter remembered of the old
    // ones must not be used by the next SetText.
    m_tree->DoRefresh(nullptr);
    EXPECT_EQ(filter.SetText("ball"), 2);
    EXPECT_THAT(Visible(),
                ElementsAre("PID Library", "PID Library/Valves", "PID Library/Valves/Sub",
                            "PID Library/Valves/Sub/Ball", kListed, std::string(kListed) + "/Ball"));
    // (The removal was not saved: the tree file still has Gear.)
    filter.SetText("");
    EXPECT_THAT(Visible(), ElementsAreArray(All()));
}

TEST_F(TreeFilterTest, ASortWhileFilteredKeepsTheFilterAndTheNextKeystrokeReadsTheNewOrder) {
    auto* columns = new CTreeColumns(m_tree.get());
    CTreeFilter filter(m_tree.get());
    EXPECT_EQ(filter.SetText("pump"), 4);
    // The true asks for descending order: Pump now comes before Gear in the listing as well.
    // Moving the items must not bring hidden ones back.
    columns->SetSort(TREE_COLUMN_NAME, true);
    const std::string listed = kListed;
    EXPECT_THAT(Visible(), ElementsAre("PID Library", "PID Library/Pumps", "PID Library/Pumps/Pump",
                                       "PID Library/Pumps/Gear", listed, listed + "/Pump", listed + "/Gear"));
    // Results kept by position from before the sort would now show or hide the wrong items.
    EXPECT_EQ(filter.SetText("gear pump"), 2);
    EXPECT_THAT(Visible(), ElementsAre("PID Library", "PID Library/Pumps", "PID Library/Pumps/Gear", listed,
                                       listed + "/Gear"));
    filter.SetText("");
    // Only the number is compared, because All() lists the files in ascending order and the sort
    // remains after clearing.
    EXPECT_EQ(Visible().size(), All().size());
}

TEST_F(TreeFilterTest, ReadingTheItemsInSlicesStartsAgainWhenTheTreeChangesMeanwhile) {
    // Enough items that one slice cannot read them all. The drawings exist only in the tree file,
    // not on disk, so the listing keeps its five files.
    std::vector<CNodeSpec> files;
    for (int f = 0; f < 3000; ++f)
        files.push_back(File("Drawing-" + std::to_string(f) + ".xml", "Drawing " + std::to_string(f)));
    SaveTree(Category("PID Library",
                      {Category("Many", files), Category("Pumps", {File("Gear.xml", "Gear pump")})}));
    Load();
    CTreeFilter filter(m_tree.get());
    // A slice of no time reads a few hundred items, not all.
    EXPECT_FALSE(filter.PrepareSome(0));
    // Items read already go away before the rest is read.
    m_tree->RemoveItem(Item("PID Library/Many"));
    // SetText has to work with the reading still unfinished: it drops what was read of the removed
    // items and finds Gear in its category and in the listing.
    EXPECT_EQ(filter.SetText("gear"), 2);
    EXPECT_THAT(Visible(), ElementsAre("PID Library", "PID Library/Pumps", "PID Library/Pumps/Gear", kListed,
                                       std::string(kListed) + "/Gear"));
    // PrepareSome returns true once nothing is left to read, and from then on even a slice of no
    // time does.
    while (!filter.PrepareSome(1000)) {
    }
    EXPECT_TRUE(filter.PrepareSome(0));
}

TEST_F(TreeFilterTest, TheFieldFiltersOnceTypingPausesAndEscClearsIt) {
    QWidget pane;
    // The tree and the field become children of one pane, as siblings.
    m_tree->setParent(&pane);
    CTreeFilterBar bar(m_tree.get(), &pane);
    pane.show();
    EXPECT_TRUE(bar.isHidden());
    bar.Open();
    EXPECT_FALSE(bar.isHidden());
    QTest::keyClicks(&bar, "gate");
    // The tree waits for a pause in the typing.
    EXPECT_EQ(bar.GetFilter().GetText(), "");
    EXPECT_EQ(Visible().size(), All().size());
    // Applies the typed text at once, so that the test need not wait for the pause.
    bar.ApplyNow();
    EXPECT_EQ(bar.GetMatches(), 2);
    EXPECT_THAT(Visible(), ElementsAre("PID Library", "PID Library/Valves", "PID Library/Valves/Gate",
                                       kListed, std::string(kListed) + "/Gate"));
    // Down goes to the tree on the first match; Esc there clears the filter.
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Valves/Gate"));
    QTest::keyClick(m_tree.get(), Qt::Key_Escape);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.text(), "");
    EXPECT_THAT(Visible(), ElementsAreArray(All()));
    // Esc in the field does the same.
    bar.Open();
    QTest::keyClicks(&bar, "ball");
    bar.ApplyNow();
    QTest::keyClick(&bar, Qt::Key_Escape);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_THAT(Visible(), ElementsAreArray(All()));
    // The pane deletes its remaining children when it goes out of scope, but m_tree belongs to the
    // fixture's unique_ptr and would be deleted twice. The checks above are EXPECTs for the same
    // reason: an ASSERT that failed would return before this line.
    m_tree->setParent(nullptr);
}

} // namespace
