/*
 * Checks a look-up from key text to entries that ignores letter case and keeps the entries in the
 * order they were added. Find hands out an entry, and Rekey and Remove take one back, so entries
 * must stay where they are while others come and go. Short tests pin down single rules; the last
 * one runs thousands of random edits against a plain list that serves as the model.
 */
#include "tree/key_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace {
// The index never looks at its items, so any distinct addresses do.
QTreeWidgetItem* Item(int n) {
    // A multiple of 16 is distinct for each number and non-null from 1 on. The pointers may be
    // compared but never followed.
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
    // In UTF-8 the two spellings begin with C3 96 and C3 B6, so folding has to work on whole
    // letters, not on ASCII bytes.
    EXPECT_EQ(index.Find("\xc3\xb6LPUMPE.XML"), oil);
    // Adding a key that is there already returns its entry.
    EXPECT_EQ(index.Add("PUMP.xml", Item(4)), pump);
    // The item given with the repeated key is ignored; the entry keeps its first one.
    EXPECT_EQ(pump->primary, Item(1));
    EXPECT_EQ(index.GetCount(), 3u);
}

TEST(KeyIndex, KeepsEntryOrderThroughRemovalAndRekey) {
    CKeyIndex index;
    for (const char* key : {"a", "b", "c", "d"})
        index.Add(key, Item(key[0]));
    index.Remove(index.Find("b"));
    // The renamed entry keeps its place between a and d, as well as the item it was added with.
    ASSERT_TRUE(index.Rekey(index.Find("c"), "C2"));
    EXPECT_FALSE(index.Rekey(index.Find("a"), "d")) << "a rekey onto a taken key must not merge silently";
    EXPECT_EQ(index.Find("c"), nullptr);
    std::string order;
    for (const CKeyEntry* e : index.GetEntries())
        order += std::string(e->FoldedKey()) + ",";
    EXPECT_EQ(order, "a,c2,d,");
    EXPECT_EQ(index.Find("c2")->primary, Item('c'));
    // Removing null does nothing. The random test relies on this when it removes keys that Find
    // does not know.
    index.Remove(nullptr);
    index.Clear();
    EXPECT_EQ(index.GetCount(), 0u);
    EXPECT_EQ(index.Find("a"), nullptr);
}

TEST(KeyIndex, DropItemTakesTheFirstOccurrenceOnly) {
    CKeyEntry entry;
    // Item 1 occurs twice: the later one must stay, and the rest must keep their order.
    for (int n : {1, 2, 1, 3})
        entry.items.push_back(Item(n));
    EXPECT_TRUE(CKeyIndex::DropItem(entry, Item(1)));
    EXPECT_EQ(std::vector<QTreeWidgetItem*>(entry.items.begin(), entry.items.end()),
              (std::vector<QTreeWidgetItem*>{Item(2), Item(1), Item(3)}));
    EXPECT_FALSE(CKeyIndex::DropItem(entry, Item(9)));
    EXPECT_EQ(entry.items.size(), 3u);
}

// Random adds, removals and rekeys against a plain ordered list: entry
// order, look-ups and counts stay true, also once renames have left enough
// dead key text for the index to move its keys.
TEST(KeyIndex, StaysTrueThroughManyEdits) {
    CKeyIndex index;
    std::vector<std::pair<std::string, CKeyEntry*>> order; // folded key, entry
    // The fixed seed makes a failing sequence of edits come back on the next run.
    std::mt19937 random(7);
    const auto key = [&random] {
        // With only 1500 numbers, keys repeat often enough to hit taken names. About one in three
        // gets 200 extra letters, so that renames leave much dead text behind.
        return "Drawing-" + std::to_string(random() % 1500) + std::string(random() % 3 ? 0 : 200, 'x') +
               ".XML";
    };
    const auto position = [&order](const std::string& folded) {
        return std::find_if(order.begin(), order.end(), [&](const auto& e) { return e.first == folded; });
    };
    for (int step = 0; step < 15000; ++step) {
        const std::string k = key();
        const std::string folded = CKeyIndex::FoldKey(k.c_str());
        const auto at = position(folded);
        switch (random() % 3) {
        case 0: {
            CKeyEntry* entry = index.Add(k.c_str(), Item(step + 1));
            if (at == order.end())
                order.emplace_back(folded, entry);
            else
                ASSERT_EQ(entry, at->second);
            break;
        }
        case 1:
            index.Remove(index.Find(k.c_str()));
            if (at != order.end())
                order.erase(at);
            break;
        default: {
            if (order.empty())
                break;
            auto& [oldKey, entry] = order[random() % order.size()];
            // A rekey onto the entry's own folded key is allowed; only a key held by another entry
            // counts as taken.
            const bool taken = position(folded) != order.end() && folded != oldKey;
            ASSERT_EQ(index.Rekey(entry, k.c_str()), !taken);
            if (!taken)
                oldKey = folded;
        }
        }
        // Comparing everything is slow, so it happens each thousandth step and once after the last
        // edit, number 14999.
        if (step % 1000 == 0 || step == 14999) {
            const std::vector<const CKeyEntry*> entries = index.GetEntries();
            ASSERT_EQ(entries.size(), order.size());
            ASSERT_EQ(index.GetCount(), order.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                // Compares addresses, not contents: an entry must not move, even when its key text
                // does.
                ASSERT_EQ(entries[i], order[i].second);
                ASSERT_EQ(entries[i]->FoldedKey(), order[i].first);
                ASSERT_EQ(index.Find(order[i].first.c_str()), order[i].second);
            }
        }
    }
    index.Clear();
    EXPECT_EQ(index.GetCount(), 0u);
    EXPECT_TRUE(index.GetEntries().empty());
    EXPECT_EQ(index.Find(order.front().first.c_str()), nullptr);
}
