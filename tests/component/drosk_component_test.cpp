/*
 * Exercises an ordered list of file entries, each guarded by a condition, mainly through the two
 * ways of finding one: evaluating conditions against a text of "name = value" pairs, or matching a
 * condition's own text. The selection and deletion tests load the same sample table, and list
 * contents are compared as a vector of file names, so a wrong order fails as well as a wrong
 * entry. Each test builds its own components and shares no state with the others.
 */
#include <halvo/component.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the names into strings, so the result stays usable after items are deleted.
std::vector<std::string> Files(CDroskComponent& c) {
    std::vector<std::string> files;
    for (int i = 0; i < c.GetItemCount(); ++i)
        files.emplace_back(c.GetItem(i)->GetFile());
    return files;
}

// Entries as Part of a real table: specific ones, a catch-all placed first.
void FillPumps(CDroskComponent& c) {
    c.SetName("P");
    // A null position appends, so the calls below run in table order. With the empty condition in
    // front, a plain first-match search would answer default.xml for all texts.
    c.InsertItem("default.xml", "", nullptr);
    c.InsertItem("centrif.xml", "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == \"CENTRIF\"", nullptr);
    // BLANK holds for a parameter given without a value and also for one not given at all:
    // "CpEquipmentClass = P" alone selects this entry.
    c.InsertItem("any-p.xml", "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == BLANK", nullptr);
    // An incomplete condition can be inserted and keeps its place in the list, but must not be
    // selected or stop the search from reaching big.xml.
    c.InsertItem("broken.xml", "[CpEquipmentClass] == ", nullptr);
    c.InsertItem("second-default.xml", "  ", nullptr);
    c.InsertItem("big.xml", "[Size] > 10", nullptr);
}

// Conditional entries are tried in list order, and default.xml is the fallback when none holds.
// "Size = 12" passes over the pump entries and reaches big.xml, as 12 > 10. "Size = 9" falls back,
// which also shows a numeric comparison: as text, "9" would sort after "10".
TEST(DroskComponent, SelectionPicksFirstHoldingEntryBeforeCatchAll) {
    CDroskComponent c;
    FillPumps(c);
    struct Case {
        const char* conditionText;
        const char* file;
        const char* condition;
    } cases[] = {
        {"CpEquipmentClass = P CpEquipmentType = CENTRIF", "centrif.xml",
         "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == \"CENTRIF\""},
        {"CpEquipmentClass = p CpEquipmentType = centrif", "centrif.xml",
         "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == \"CENTRIF\""},
        {"CpEquipmentClass = P CpEquipmentType = ", "any-p.xml",
         "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == BLANK"},
        {"CpEquipmentClass = P", "any-p.xml", "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == BLANK"},
        {"CpEquipmentClass = V CpEquipmentType = GATE", "default.xml", ""},
        {"Size = 12", "big.xml", "[Size] > 10"},
        {"Size = 9", "default.xml", ""},
        {"", "default.xml", ""},
        {nullptr, "default.xml", ""},
    };
    for (const Case& k : cases) {
        // Starts at a value that is not expected, so a call that leaves the status untouched
        // fails; it is reset before the second call for the same reason.
        int status = -1;
        EXPECT_STREQ(c.GetFile(k.conditionText, &status), k.file)
            << (k.conditionText ? k.conditionText : "null");
        EXPECT_EQ(status, 0);
        status = -1;
        EXPECT_STREQ(c.GetCondition(k.conditionText, &status), k.condition);
        EXPECT_EQ(status, 0);
    }
}

// Without a catch-all the result is an empty string rather than null, and status 1 tells it from a
// selected entry, which gives 0.
TEST(DroskComponent, NoEntryAppliesGivesStatusOneAndEmptyText) {
    CDroskComponent c;
    c.InsertItem("a.xml", "[A] == 1", nullptr);
    // A condition that cannot be parsed counts as not holding; it gives no status of its own.
    c.InsertItem("b.xml", "((", nullptr);
    for (const char* text : {"A = 2", "", "B = 1"}) {
        int status = 0;
        EXPECT_STREQ(c.GetFile(text, &status), "") << text;
        EXPECT_EQ(status, 1);
        status = 0;
        EXPECT_STREQ(c.GetCondition(text, &status), "");
        EXPECT_EQ(status, 1);
    }
    CDroskComponent empty;
    int status = 0;
    EXPECT_STREQ(empty.GetFile("A = 1", &status), "");
    EXPECT_EQ(status, 1);
}

// Deleting by text removes the entry that GetFile would select for it. Class X matches no
// condition, so the fallback default.xml goes while second-default.xml stays.
TEST(DroskComponent, DeleteItemByConditionTextRemovesTheSelectedEntry) {
    struct Case {
        const char* conditionText;
        std::vector<std::string> remaining;
    } cases[] = {
        {"CpEquipmentClass = P CpEquipmentType = CENTRIF",
         {"default.xml", "any-p.xml", "broken.xml", "second-default.xml", "big.xml"}},
        {"Size = 11", {"default.xml", "centrif.xml", "any-p.xml", "broken.xml", "second-default.xml"}},
        {"CpEquipmentClass = X", {"centrif.xml", "any-p.xml", "broken.xml", "second-default.xml", "big.xml"}},
    };
    for (const Case& k : cases) {
        // Deletion changes the table, so each case needs a fresh one.
        CDroskComponent c;
        FillPumps(c);
        c.DeleteItem(k.conditionText);
        EXPECT_EQ(Files(c), k.remaining) << k.conditionText;
    }
    // Nothing selected: nothing removed.
    CDroskComponent c;
    c.InsertItem("a.xml", "[A] == 1", nullptr);
    c.DeleteItem("A = 2");
    EXPECT_EQ(c.GetItemCount(), 1);
}

// Here the condition's text is compared, not evaluated. Case and outer white space are ignored,
// but inner spacing counts: two spaces before == find nothing. Null finds the entry with the empty
// condition.
TEST(DroskComponent, GetItemByConditionIgnoresCaseAndSurroundingSpace) {
    CDroskComponent c;
    c.InsertItem("a.xml", "[Class] == \"P\"", nullptr);
    c.InsertItem("b.xml", "  [Type] == BLANK ", nullptr);
    c.InsertItem("c.xml", "", nullptr);
    struct Case {
        const char* condition;
        const char* file; // null: none
    } cases[] = {
        {"[Class] == \"P\"", "a.xml"},
        {"[CLASS] == \"p\"", "a.xml"},
        {"\t[class] == \"p\"  ", "a.xml"},
        {"[Type] == BLANK", "b.xml"},
        {"[type] == blank ", "b.xml"},
        {"", "c.xml"},
        {"   ", "c.xml"},
        {nullptr, "c.xml"},
        {"[Class]  == \"P\"", nullptr},
        {"[Class] == \"Q\"", nullptr},
    };
    for (const Case& k : cases) {
        CDroskComponentItem* item = c.GetItemByCondition(k.condition);
        if (!k.file) {
            EXPECT_EQ(item, nullptr) << k.condition;
        } else {
            ASSERT_NE(item, nullptr) << (k.condition ? k.condition : "null");
            EXPECT_STREQ(item->GetFile(), k.file);
        }
    }
}

TEST(DroskComponent, InsertItemPositions) {
    CDroskComponent c;
    CDroskComponentItem* b = c.InsertItem("b", "", nullptr);
    CDroskComponentItem* d = c.InsertItem("d", "", nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(c.InsertItem("a", "", DROSK_INSERT_FIRST), nullptr);
    // An item as position means directly behind it, so c lands between b and d.
    CDroskComponentItem* cItem = c.InsertItem("c", "[X] == 1", b);
    ASSERT_NE(cItem, nullptr);
    EXPECT_STREQ(cItem->GetCondition()->GetCondition(), "[X] == 1");
    EXPECT_NE(c.InsertItem("e", "", d), nullptr);
    EXPECT_EQ(Files(c), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // An item of another component is no position: nothing is inserted.
    CDroskComponent other;
    CDroskComponentItem* foreign = other.InsertItem("x", "", nullptr);
    EXPECT_EQ(c.InsertItem("z", "", foreign), nullptr);
    EXPECT_EQ(c.GetItemCount(), 5);

    // Items keep their addresses while others come and go.
    c.DeleteItem(b);
    // The pointer taken before b was deleted must still work, so items may not be moved in memory
    // when the list changes.
    EXPECT_STREQ(cItem->GetFile(), "c");
    EXPECT_EQ(Files(c), (std::vector<std::string>{"a", "c", "d", "e"}));
    c.DeleteItem(foreign); // not ours: no effect
    EXPECT_EQ(c.GetItemCount(), 4);
    // Four items are left, so 3 is the last valid index; indexes outside the range give null.
    EXPECT_EQ(c.GetItem(4), nullptr);
    EXPECT_EQ(c.GetItem(-1), nullptr);

    // Null texts are stored as empty ones, so the getters can be read without a null check.
    CDroskComponentItem* nulls = c.InsertItem(nullptr, nullptr, nullptr);
    ASSERT_NE(nulls, nullptr);
    EXPECT_STREQ(nulls->GetFile(), "");
    EXPECT_STREQ(nulls->GetCondition()->GetCondition(), "");
    c.DeleteAllItems();
    EXPECT_EQ(c.GetItemCount(), 0);
}

// Changes are made on one side after each copy and looked for on the other, for the copy
// constructor and then for assignment.
TEST(DroskComponent, CopiesAreDeepAndIndependent) {
    CDroskComponent a;
    a.SetName("P");
    a.AddParameter("CpEquipmentClass");
    a.InsertItem("a.xml", "[A] == 1", nullptr)->SetData(3);
    CDroskComponent b(a);
    b.GetItem(0)->SetFile("b.xml");
    b.AddParameter("Other");
    EXPECT_STREQ(a.GetItem(0)->GetFile(), "a.xml");
    EXPECT_EQ(a.GetParameterCount(), 1);
    EXPECT_EQ(b.GetItem(0)->GetData(), 3);
    CDroskComponent c;
    c = b;
    // Emptying the source after the assignment would show up in c if the two shared items.
    b.DeleteAllItems();
    EXPECT_STREQ(c.GetName(), "P");
    ASSERT_EQ(c.GetItemCount(), 1);
    EXPECT_STREQ(c.GetItem(0)->GetFile(), "b.xml");
    EXPECT_STREQ(c.GetParameter(1), "Other");
    EXPECT_EQ(c.GetParameter(2), nullptr);
}

} // namespace
