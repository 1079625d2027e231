// The detail columns and the view order of a library tree: what the columns
// show, how a sort orders a category, and that the tree file keeps its
// order through sorts and the edits made while sorted.
#include "tree/tree_column_rules.h"
#include "tree/tree_columns.h"
#include "tree_fixture.h"

#include <halvo/component.h>

#include <gmock/gmock.h>

#include <QHeaderView>
#include <QUndoStack>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

TEST(TreeColumnRules, ViewOrderPutsCategoriesFirstAndKeepsTheStoredOrderOfEqualOnes) {
    // Given in the stored order.
    const std::vector<CSortEntry> entries = {
        {false, "drawing-10", 300}, {true, "Zeta", 0}, {false, "Drawing-2", 100},
        {false, "alpha", 100},      {true, "beta", 0}, {false, "DRAWING-2", 200},
    };
    const struct {
        int column;
        bool descending;
        std::vector<uint32_t> order;
    } cases[] = {
        {TREE_SORT_STORED, false, {0, 1, 2, 3, 4, 5}},
        // Letters ignoring case, numbers by value; categories by name, first.
        {TREE_COLUMN_NAME, false, {4, 1, 3, 2, 5, 0}},
        {TREE_COLUMN_NAME, true, {1, 4, 0, 2, 5, 3}},
        // By another column the categories keep their stored order.
        {TREE_COLUMN_DESCRIPTION, false, {1, 4, 3, 2, 5, 0}},
        {TREE_COLUMN_SIZE, false, {1, 4, 2, 3, 5, 0}},
        {TREE_COLUMN_SIZE, true, {1, 4, 0, 5, 2, 3}},
        {TREE_COLUMN_COUNT, false, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.descending ? " descending" : ""));
        EXPECT_THAT(ViewOrder(entries, c.column, c.descending), ElementsAreArray(c.order));
    }
}

TEST(TreeColumnRules, NaturalComparisonTakesRunsOfDigitsByValue) {
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {{"pump-2", "pump-10", -1},
                 {"pump-010", "pump-9", 1},
                 {"pump-02", "pump-2", 0},
                 {"a", "b", -1},
                 {"ab", "a", 1},
                 {"", "", 0},
                 {"10", "9a", 1},
                 {"x1y", "x1z", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CompareNatural(QString(c.a), QString(c.b)), c.result) << c.a << " " << c.b;
        EXPECT_EQ(CompareNatural(QString(c.b), QString(c.a)), -c.result) << c.b << " " << c.a;
    }
}

TEST(TreeColumnRules, DetailTextsOfAFile) {
    CDroskTreeNode file;
    file.SetNodeType(DroskNodeFile);
    file.SetKey("Pump.xml");
    file.SetDisplayName("Centrifugal pump");
    file.SetEquipCode("P_CENT_2");
    CFileFacts facts;
    facts.exists = true;
    facts.size = 1536;
    facts.modified = QDateTime(QDate(2026, 5, 4), QTime(13, 7));
    const std::pair<int, const char*> cases[] = {{TREE_COLUMN_DESCRIPTION, "Centrifugal pump"},
                                                 {TREE_COLUMN_SYMBOL, "P"},
                                                 {TREE_COLUMN_TYPE, "CENT_2"},
                                                 {TREE_COLUMN_EQUIP_CODE, "P_CENT_2"},
                                                 {TREE_COLUMN_MODIFIED, "2026-05-04 13:07"},
                                                 {TREE_COLUMN_SIZE, "1.5 kB"},
                                                 {TREE_COLUMN_NAME, ""}};
    for (const auto& [column, text] : cases)
        EXPECT_EQ(DetailText(file, column, facts).toStdString(), text) << column;
    // A code without an underscore has neither part; a missing file no stamp.
    file.SetEquipCode("PUMP");
    EXPECT_EQ(DetailText(file, TREE_COLUMN_SYMBOL, facts), "");
    EXPECT_EQ(DetailText(file, TREE_COLUMN_TYPE, facts), "");
    EXPECT_EQ(DetailText(file, TREE_COLUMN_SIZE, CFileFacts()), "");
    CDroskTreeNode category;
    category.SetNodeType(DroskNodeCategory);
    category.SetDisplayName("Pumps");
    EXPECT_EQ(DetailText(category, TREE_COLUMN_DESCRIPTION, facts), "");
}

class TreeColumnsTest : public CTreeTest {
protected:
    void SetUp() override {
        CTreeTest::SetUp();
        SaveTree(
            Category("PID Library", {Category("Pumps", {File("b.xml", "Centrifugal pump", "P_CENT"),
                                                        Category("Sub"), File("a.xml", "Gear pump", "P_GEAR"),
                                                        File("c.xml", "Axial pump", "P_AXIAL")}),
                                     Category("Valves")}));
        WriteText("lib/a.xml", "aaaa");
        WriteText("lib/b.xml", "b");
        WriteText("lib/c.xml", "cc");
        Load();
        m_tree->SetUndoStack(&m_stack);
        m_columns = new CTreeColumns(m_tree.get());
        m_columns->Load();
    }
    QUndoStack m_stack;
    CTreeColumns* m_columns = nullptr;
};

TEST_F(TreeColumnsTest, ColumnsShowTheFilesDetailsAndAreKeptPerLibrary) {
    EXPECT_FALSE(m_tree->isHeaderHidden());
    for (int column = 1; column < TREE_COLUMN_COUNT; ++column)
        EXPECT_FALSE(m_columns->IsShown(column)) << column;
    // The header's menu shows and hides them.
    m_modal->menuChoices = {TREE_COLUMN_DESCRIPTION};
    m_columns->ShowHeaderMenu(QPoint(1, 1));
    m_modal->menuChoices = {TREE_COLUMN_SIZE};
    m_columns->ShowHeaderMenu(QPoint(1, 1));
    EXPECT_TRUE(m_columns->IsShown(TREE_COLUMN_DESCRIPTION));
    EXPECT_TRUE(m_columns->IsShown(TREE_COLUMN_SIZE));
    EXPECT_FALSE(m_tree->header()->isSectionHidden(TREE_COLUMN_SIZE));
    QTreeWidgetItem* a = Item("PID Library/Pumps/a");
    EXPECT_EQ(m_columns->GetText(a, TREE_COLUMN_DESCRIPTION), "Gear pump");
    EXPECT_EQ(m_columns->GetText(a, TREE_COLUMN_SIZE), "4 bytes");
    EXPECT_EQ(m_columns->GetText(Item("PID Library/Pumps"), TREE_COLUMN_DESCRIPTION), "");
    m_columns->SetSort(TREE_COLUMN_SIZE, true);
    // A column shown on the header by other means is kept as well.
    m_tree->header()->setSectionHidden(TREE_COLUMN_EQUIP_CODE, false);

    // Another view of the same library takes the choice; another library does not.
    std::unique_ptr<CHalvoCtrl> other = LoadAnother();
    CTreeColumns& again = *new CTreeColumns(other.get());
    again.Load();
    EXPECT_TRUE(again.IsShown(TREE_COLUMN_DESCRIPTION));
    EXPECT_FALSE(again.IsShown(TREE_COLUMN_TYPE));
    EXPECT_TRUE(again.IsShown(TREE_COLUMN_EQUIP_CODE));
    EXPECT_EQ(again.GetSortColumn(), TREE_COLUMN_SIZE);
    EXPECT_TRUE(again.IsDescending());
    SaveTree(Category("Other"), "other/MASTER.tbl");
    other->CreateTree(WinPath("other/MASTER.tbl").c_str(), WinPath("other").c_str(), "", 0, nullptr, 0);
    again.Load();
    EXPECT_FALSE(again.IsShown(TREE_COLUMN_DESCRIPTION));
    EXPECT_EQ(again.GetSortColumn(), TREE_SORT_STORED);
}

TEST_F(TreeColumnsTest, ASortIsAViewOrderAndTheTreeFileKeepsItsOrderThroughEdits) {
    const std::vector<std::string> saved = SavedTree();
    QTreeWidgetItem* pumps = Item("PID Library/Pumps");
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("b", "Sub", "a", "c"));
    m_tree->setCurrentItem(Item("PID Library/Pumps/a"));
    m_columns->SetSort(TREE_COLUMN_NAME, false);
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("Sub", "a", "b", "c"));
    m_columns->SetSort(TREE_COLUMN_DESCRIPTION, false);
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("Sub", "c", "b", "a"));
    m_columns->SetSort(TREE_COLUMN_SIZE, true);
    // A column shown on the header by other means is kept as well.
    m_tree->header()->setSectionHidden(TREE_COLUMN_EQUIP_CODE, false);
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("Sub", "a", "c", "b"));
    // The view keeps its current item and what is expanded.
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Pumps/a"));
    EXPECT_TRUE(pumps->isExpanded());

    // An edit while sorted, its undo and redo: the file's order is the stored one.
    ASSERT_EQ(m_tree->DoRemove(Item("PID Library/Pumps/c")), 1);
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("Sub", "a", "b"));
    EXPECT_THAT(SavedTree(), ElementsAre(saved[0], saved[1], saved[2], saved[3], saved[4], saved[6]));
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("Sub", "a", "c", "b"));
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    ASSERT_EQ(m_tree->DoRemove(Item("PID Library/Pumps/b")), 1);
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
    ASSERT_EQ(m_tree->Redo(), 1);
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));

    // A reload from the file is sorted too; the stored order gives the file's.
    m_tree->DoRefresh(nullptr);
    pumps = Item("PID Library/Pumps");
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("Sub", "a", "c", "b"));
    m_columns->SetSort(TREE_SORT_STORED, false);
    EXPECT_THAT(ChildTexts(pumps), ElementsAre("b", "Sub", "a", "c"));
    EXPECT_THAT(SavedTree(), ElementsAreArray(saved));
}

TEST_F(TreeColumnsTest, HeaderClicksSortThenTurnTheOrderThenGiveTheStoredOrderBack) {
    QTreeWidgetItem* pumps = Item("PID Library/Pumps");
    const std::vector<std::vector<std::string>> after = {
        {"Sub", "a", "b", "c"}, {"Sub", "c", "b", "a"}, {"b", "Sub", "a", "c"}};
    for (const auto& order : after) {
        emit m_tree->header()->sectionClicked(TREE_COLUMN_NAME);
        EXPECT_THAT(ChildTexts(pumps), ElementsAreArray(order));
    }
    EXPECT_EQ(m_columns->GetSortColumn(), TREE_SORT_STORED);
    EXPECT_FALSE(m_tree->header()->isSortIndicatorShown());
    // The header's menu sorts too: by a column, the other way round, back to the stored order.
    const struct {
        int choice;
        std::vector<std::string> order;
    } choices[] = {{100 + TREE_COLUMN_DESCRIPTION, {"Sub", "c", "b", "a"}},
                   {200, {"Sub", "a", "b", "c"}},
                   {100 + TREE_SORT_STORED, {"b", "Sub", "a", "c"}}};
    for (const auto& c : choices) {
        m_modal->menuChoices = {c.choice};
        m_columns->ShowHeaderMenu(QPoint(1, 1));
        EXPECT_THAT(ChildTexts(pumps), ElementsAreArray(c.order)) << c.choice;
    }
    // Turning round means nothing for the stored order.
    m_modal->menuChoices.clear();
    m_columns->ShowHeaderMenu(QPoint(1, 1));
    EXPECT_FALSE(m_modal->lastEnabled.at(200));
    EXPECT_TRUE(m_modal->lastEnabled.at(100 + TREE_COLUMN_SIZE));
}

} // namespace
