#include "tree/flat_hash.h"

#include <algorithm>

bool CFlatHash::Erase(uint32_t hash, uint32_t id) {
    if (m_slots.empty())
        return false;
    std::size_t hole = hash & m_mask;
    while (m_slots[hole].id != id) {
        if (m_slots[hole].id == kNone)
            return false;
        hole = (hole + 1) & m_mask;
    }
    // Later slots of the same run move back into the hole when their home
    // slot lies at or before it, so that no look-up stops short at the gap.
    for (std::size_t next = (hole + 1) & m_mask; m_slots[next].id != kNone; next = (next + 1) & m_mask) {
        const std::size_t home = m_slots[next].hash & m_mask;
        const bool between = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!between) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = CSlot{};
    --m_count;
    return true;
}

void CFlatHash::Clear() {
    std::fill(m_slots.begin(), m_slots.end(), CSlot{});
    m_count = 0;
}

void CFlatHash::Grow(std::size_t count) {
    std::size_t size = 16;
    while (count * 10 > size * 7)
        size *= 2;
    std::vector<CSlot> old;
    old.swap(m_slots);
    m_slots.assign(size, CSlot{});
    m_mask = size - 1;
    m_count = 0;
    for (const CSlot& slot : old)
        if (slot.id != kNone)
            Insert(slot.hash, slot.id);
}
