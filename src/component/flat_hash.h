// A hash table of 32-bit ids kept in one flat array (linear probing), for
// indexes of many thousands of names: no allocation per name, and a look-up
// touches one or two neighbouring slots. The caller keeps the names; the
// table keeps each id's hash and asks the caller whether an id's name is the
// one looked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class CFlatHash {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    static uint32_t Hash(std::string_view text) {
        const char* p = text.data();
        std::size_t left = text.size();
        uint64_t h = 0x9e3779b97f4a7c15ull ^ left;
        while (left >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
            p += 8;
            left -= 8;
        }
        uint64_t tail = 0;
        if (left)
            std::memcpy(&tail, p, left);
        h = (h ^ tail) * 0x94d049bb133111ebull;
        h ^= h >> 29;
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    // The id whose name `same(id)` confirms, among those filed under hash; kNone if none.
    template <typename Same> uint32_t Find(uint32_t hash, Same&& same) const {
        if (m_slots.empty())
            return kNone;
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const CSlot& slot = m_slots[i];
            if (slot.id == kNone)
                return kNone;
            if (slot.hash == hash && same(slot.id))
                return slot.id;
        }
    }
    // The id filed under hash whose name `same(id)` confirms; when there is
    // none, id is filed there in the same walk and kNone is returned.
    template <typename Same> uint32_t FindOrInsert(uint32_t hash, uint32_t id, Same&& same) {
        if ((m_count + 1) * 10 > m_slots.size() * 7)
            Grow(m_count + 1);
        std::size_t i = hash & m_mask;
        for (; m_slots[i].id != kNone; i = (i + 1) & m_mask) {
            if (m_slots[i].hash == hash && same(m_slots[i].id))
                return m_slots[i].id;
        }
        m_slots[i] = CSlot{hash, id};
        ++m_count;
        return kNone;
    }
    // Files an id under hash; the caller has made sure its name is not filed yet.
    void Insert(uint32_t hash, uint32_t id) {
        if ((m_count + 1) * 10 > m_slots.size() * 7)
            Grow(m_count + 1);
        std::size_t i = hash & m_mask;
        while (m_slots[i].id != kNone)
            i = (i + 1) & m_mask;
        m_slots[i] = CSlot{hash, id};
        ++m_count;
    }
    // Takes the id filed under hash out; false when it is not there.
    bool Erase(uint32_t hash, uint32_t id);
    void Reserve(std::size_t count) {
        if (count * 10 > m_slots.size() * 7)
            Grow(count);
    }
    // Empties the table and keeps its size.
    void Clear();
    std::size_t GetCount() const { return m_count; }

private:
    struct CSlot {
        uint32_t hash = 0;
        uint32_t id = kNone;
    };
    void Grow(std::size_t count);

    std::vector<CSlot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

inline bool CFlatHash::Erase(uint32_t hash, uint32_t id) {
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

inline void CFlatHash::Clear() {
    std::fill(m_slots.begin(), m_slots.end(), CSlot{});
    m_count = 0;
}

inline void CFlatHash::Grow(std::size_t count) {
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
