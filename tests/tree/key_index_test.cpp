#include "tree/key_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
// The index never looks at its items, so any distinct addresses do.
QTreeWidgetItem* Item(int n) {
    return reinterpret_cast<QTreeWidgetItem*>(static_cast<std::uintptr_t>(16 * n));
}
} // namespace

TEST(KeyIndex, FindsEntriesIgnoringLetterCase) {
    CKeyIndex index;
    CKeyEntry* pump = index.Add("Pump.xml", Item(1));
    index.Add("valve.xml", Item(2));
    struct {
        const char* key;
        CKeyEntry* expected;
    } const cases[] = {
        {"Pump.xml", pump},     {"PUMP.XML", pump}, {"pump.Xml", pump}, {"Pump", nullptr},
        {"Pump.xml ", nullptr}, {"", nullptr},      {nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.Find(c.key), c.expected) << (c.key ? c.key : "(null)");
    // Letters beyond ASCII fold too.
    CKeyEntry* oil = index.Add("\xc3\x96lpumpe.xml", Item(3));
    EXPECT_EQ(index.Find("\xc3\xb6LPUMPE.XML"), oil);
    // Adding a key that is there already returns its entry.
    EXPECT_EQ(index.Add("PUMP.xml", Item(4)), pump);
    EXPECT_EQ(pump->primary, Item(1));
    EXPECT_EQ(index.GetCount(), 3u);
}

TEST(KeyIndex, KeepsEntryOrderThroughRemovalAndRekey) {
    CKeyIndex index;
    for (const char* key : {"a", "b", "c", "d"})
        index.Add(key, Item(key[0]));
    index.Remove(index.Find("b"));
    ASSERT_TRUE(index.Rekey(index.Find("c"), "C2"));
    EXPECT_FALSE(index.Rekey(index.Find("a"), "d")) << "a rekey onto a taken key must not merge silently";
    EXPECT_EQ(index.Find("c"), nullptr);
    std::string order;
    for (const CKeyEntry* e : index.GetEntries())
        order += e->FoldedKey() + ",";
    EXPECT_EQ(order, "a,c2,d,");
    EXPECT_EQ(index.Find("c2")->primary, Item('c'));
    index.Remove(nullptr);
    index.Clear();
    EXPECT_EQ(index.GetCount(), 0u);
    EXPECT_EQ(index.Find("a"), nullptr);
}

TEST(KeyIndex, DropItemTakesTheFirstOccurrenceOnly) {
    CKeyEntry entry;
    entry.items = {Item(1), Item(2), Item(1), Item(3)};
    EXPECT_TRUE(CKeyIndex::DropItem(entry, Item(1)));
    EXPECT_EQ(entry.items, (std::vector<QTreeWidgetItem*>{Item(2), Item(1), Item(3)}));
    EXPECT_FALSE(CKeyIndex::DropItem(entry, Item(9)));
    EXPECT_EQ(entry.items.size(), 3u);
}
