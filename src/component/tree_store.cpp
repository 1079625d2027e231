/*
 * Links and unlinks the nodes of a tree held together by slot indexes. Add takes the next unused
 * slot, splices it in among its siblings and marks its ancestors' recorded text as out of date
 * through Touch. Remove does the same marking, unlinks the node and empties its whole subtree, but
 * the slots stay taken until Clear drops the blocks.
 */
#include "component/tree_store.h"

#include <cstring>

bool CTreeStore::SameContent(const CDroskTreeNode& a, const CDroskTreeNode& b) {
    return a.GetNodeType() == b.GetNodeType() && std::strcmp(a.GetDisplayName(), b.GetDisplayName()) == 0 &&
           std::strcmp(a.GetKey(), b.GetKey()) == 0 && std::strcmp(a.GetEquipCode(), b.GetEquipCode()) == 0;
}

void CTreeStore::Clear() {
    // With 5 slots taken from base 0, handles 1 to 5 go stale and the next one is 6.
    m_base += m_count;
    m_blocks.clear();
    m_count = 0;
    m_root = m_firstTop = m_lastTop = kNone;
    m_spans.clear();
}

uint32_t CTreeStore::Add(CDroskTreeNode&& node, uint32_t parent, uint32_t after) {
    const uint32_t index = m_count;
    if ((index >> kBlockShift) == m_blocks.size())
        m_blocks.push_back(std::make_unique<Slot[]>(std::size_t{1} << kBlockShift));
    ++m_count;
    Slot& slot = At(index);
    slot.node = std::move(node);
    slot.parent = parent;

    uint32_t& first = parent == kNone ? m_firstTop : At(parent).firstChild;
    uint32_t& last = parent == kNone ? m_lastTop : At(parent).lastChild;
    // kNone as the node before it puts the node in front.
    if (after == kFirst) {
        after = kNone;
    } else {
        // The new slot is already alive under this parent, so without the last test its own index
        // would pass and link it to itself.
        if (after != kNone && (!At(after).alive || At(after).parent != parent || after == index))
            after = kNone;
        if (after == kNone)
            after = last;
    }
    slot.prev = after;
    slot.next = after == kNone ? first : At(after).next;
    if (after == kNone)
        first = index;
    else
        At(after).next = index;
    if (slot.next == kNone)
        last = index;
    else
        At(slot.next).prev = index;
    // A top-level node becomes the root only when it stands alone and there is no root yet.
    if (parent == kNone && m_root == kNone && m_firstTop == index && m_lastTop == index)
        m_root = index;
    Touch(parent);
    return index;
}

// The index must be of a live node: a removed slot's links are all kNone, so a second call would
// empty the top-level list.
void CTreeStore::Remove(uint32_t index) {
    Slot& slot = At(index);
    Touch(slot.parent);
    uint32_t& first = slot.parent == kNone ? m_firstTop : At(slot.parent).firstChild;
    uint32_t& last = slot.parent == kNone ? m_lastTop : At(slot.parent).lastChild;
    if (slot.prev == kNone)
        first = slot.next;
    else
        At(slot.prev).next = slot.next;
    if (slot.next == kNone)
        last = slot.prev;
    else
        At(slot.next).prev = slot.prev;
    if (m_root == index)
        m_root = kNone;

    // The subtree goes without recursion, however deep it is.
    std::vector<uint32_t> pending{index};
    while (!pending.empty()) {
        const uint32_t i = pending.back();
        pending.pop_back();
        Slot& s = At(i);
        for (uint32_t c = s.firstChild; c != kNone; c = At(c).next)
            pending.push_back(c);
        s.alive = false;
        s.node = CDroskTreeNode();
        s.firstChild = s.lastChild = s.prev = s.next = s.parent = kNone;
    }
}
