/*
 * Fills an arena with 20000 texts, drops them and fills it again, checking after each round that
 * the views handed out earlier still read correctly.
 */
#include "tree/text_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

TEST(TextArena, KeepsEveryTextWhereItWasPut) {
    CTextArena arena;
    std::vector<std::pair<std::string_view, std::string>> kept;
    for (int round = 0; round < 2; ++round) {
        kept.clear();
        arena.Clear();
        for (int i = 0; i < 20000; ++i) {
            // Some texts are larger than a block of the arena.
            const std::string text = i % 5000 == 17 ? std::string(100000, char('a' + i % 26))
                                                    : "Drawing-" + std::to_string(i) + ".xml";
            kept.emplace_back(arena.Add(text), text);
        }
        // An empty text must come back as an empty view.
        kept.emplace_back(arena.Add(""), "");
        for (const auto& [view, text] : kept)
            ASSERT_EQ(view, text);
    }
}
