// Texts kept side by side in large blocks, so that a library's thousands of
// short keys cost a few allocations instead of one each. A text stays where
// it is until the arena is emptied; emptying keeps the blocks for the next
// texts (a reload fills them again).
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class CTextArena {
public:
    // A copy of the text, kept until Clear().
    std::string_view Add(std::string_view text);
    void Clear();
    // Bytes taken by the texts added since the last Clear().
    std::size_t GetUsed() const { return m_used; }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    struct CBlock {
        std::unique_ptr<char[]> data;
        std::size_t size = 0, capacity = 0;
    };
    std::vector<CBlock> m_blocks;
    std::size_t m_current = 0;
    std::size_t m_used = 0;
};
