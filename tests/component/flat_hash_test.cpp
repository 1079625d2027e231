#include "component/flat_hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

// Hashes drawn from a handful of values crowd the ids into long runs that
// wrap around the end of the table, where removing one must not hide the rest.
TEST(FlatHash, CrowdedRunsSurviveRemovalsInAnyOrder) {
    for (const uint32_t spread : {1u, 5u, 40u, 100000u}) {
        CFlatHash table;
        std::map<uint32_t, uint32_t> live; // id -> hash
        std::mt19937 random(spread);
        uint32_t nextId = 0;
        for (int step = 0; step < 4000; ++step) {
            if (live.empty() || random() % 3 != 0) {
                // Near the top of the hash range too, so that runs wrap.
                const uint32_t hash = random() % 2 ? random() % spread : UINT32_MAX - random() % spread;
                table.Insert(hash, nextId);
                live[nextId++] = hash;
            } else {
                auto it = live.begin();
                std::advance(it, random() % live.size());
                ASSERT_TRUE(table.Erase(it->second, it->first));
                EXPECT_FALSE(table.Erase(it->second, it->first)) << "an id goes once";
                live.erase(it);
            }
            if (step % 101 == 0)
                for (const auto& [id, hash] : live) {
                    const uint32_t wanted = id;
                    ASSERT_EQ(table.Find(hash, [&](uint32_t found) { return found == wanted; }), id)
                        << "spread " << spread << " step " << step;
                }
        }
        EXPECT_EQ(table.GetCount(), live.size());
        table.Clear();
        EXPECT_EQ(table.GetCount(), 0u);
        for (const auto& [id, hash] : live)
            EXPECT_EQ(table.Find(hash, [](uint32_t) { return true; }), CFlatHash::kNone);
    }
}

// Finding and filing in one walk gives the first id of a name, or files the
// new id, however crowded the table and however it grows meanwhile.
TEST(FlatHash, FindOrInsertFilesEachNameOnce) {
    for (const uint32_t spread : {3u, 1000u}) {
        CFlatHash table;
        std::map<std::string, uint32_t> first;
        std::vector<std::string> names;
        std::mt19937 random(spread);
        for (uint32_t id = 0; id < 3000; ++id) {
            names.push_back("name" + std::to_string(random() % 1200));
            const std::string& name = names.back();
            const uint32_t hash = static_cast<uint32_t>(std::hash<std::string>()(name) % spread);
            const uint32_t found =
                table.FindOrInsert(hash, id, [&](uint32_t other) { return names[other] == name; });
            const auto known = first.find(name);
            if (known == first.end()) {
                EXPECT_EQ(found, CFlatHash::kNone);
                first[name] = id;
            } else {
                EXPECT_EQ(found, known->second);
            }
        }
        EXPECT_EQ(table.GetCount(), first.size());
        for (const auto& [name, id] : first) {
            const uint32_t hash = static_cast<uint32_t>(std::hash<std::string>()(name) % spread);
            EXPECT_EQ(table.Find(hash, [&](uint32_t other) { return names[other] == name; }), id);
        }
    }
}
