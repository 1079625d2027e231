/*
 * Appends texts to blocks whose memory never moves, even when the block list grows, so returned
 * views hold until Clear. They carry no terminating zero.
 */
#include "tree/text_arena.h"

#include <cstring>

std::string_view CTextArena::Add(std::string_view text) {
    // Blocks passed over are not tried again before Clear, even for a shorter text.
    while (m_current < m_blocks.size() &&
           m_blocks[m_current].capacity - m_blocks[m_current].size < text.size())
        ++m_current;
    if (m_current == m_blocks.size()) {
        CBlock block;
        // A text above 64 KB gets a block of exactly its size.
        block.capacity = text.size() > kBlock ? text.size() : kBlock;
        block.data = std::make_unique<char[]>(block.capacity);
        m_blocks.push_back(std::move(block));
    }
    CBlock& block = m_blocks[m_current];
    char* at = block.data.get() + block.size;
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    block.size += text.size();
    m_used += text.size();
    return std::string_view(at, text.size());
}

void CTextArena::Clear() {
    for (CBlock& block : m_blocks)
        block.size = 0;
    m_current = 0;
    m_used = 0;
}
