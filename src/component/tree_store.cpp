#include "component/tree_store.h"

void CTreeStore::Clear() {
    m_base += m_slots.size();
    m_slots.clear();
    m_root = m_firstTop = m_lastTop = kNone;
}

uint32_t CTreeStore::Add(CDroskTreeNode&& node, uint32_t parent, uint32_t after) {
    const auto index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
    Slot& slot = m_slots.back();
    slot.node = std::move(node);
    slot.parent = parent;

    uint32_t& first = parent == kNone ? m_firstTop : m_slots[parent].firstChild;
    uint32_t& last = parent == kNone ? m_lastTop : m_slots[parent].lastChild;
    // kNone as the node before it puts the node in front.
    if (after == kFirst) {
        after = kNone;
    } else {
        if (after != kNone && (!m_slots[after].alive || m_slots[after].parent != parent || after == index))
            after = kNone;
        if (after == kNone)
            after = last;
    }
    slot.prev = after;
    slot.next = after == kNone ? first : m_slots[after].next;
    if (after == kNone)
        first = index;
    else
        m_slots[after].next = index;
    if (slot.next == kNone)
        last = index;
    else
        m_slots[slot.next].prev = index;
    if (parent == kNone && m_root == kNone && m_firstTop == index && m_lastTop == index)
        m_root = index;
    return index;
}

void CTreeStore::Remove(uint32_t index) {
    Slot& slot = m_slots[index];
    uint32_t& first = slot.parent == kNone ? m_firstTop : m_slots[slot.parent].firstChild;
    uint32_t& last = slot.parent == kNone ? m_lastTop : m_slots[slot.parent].lastChild;
    if (slot.prev == kNone)
        first = slot.next;
    else
        m_slots[slot.prev].next = slot.next;
    if (slot.next == kNone)
        last = slot.prev;
    else
        m_slots[slot.next].prev = slot.prev;
    if (m_root == index)
        m_root = kNone;

    // The subtree goes without recursion, however deep it is.
    std::vector<uint32_t> pending{index};
    while (!pending.empty()) {
        const uint32_t i = pending.back();
        pending.pop_back();
        Slot& s = m_slots[i];
        for (uint32_t c = s.firstChild; c != kNone; c = m_slots[c].next)
            pending.push_back(c);
        s.alive = false;
        s.node = CDroskTreeNode();
        s.firstChild = s.lastChild = s.prev = s.next = s.parent = kNone;
    }
}
