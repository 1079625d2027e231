// The node store behind CDroskTree: slots in blocks of a fixed size (a large
// library grows without copying what it holds and without unused room
// beyond the last block), linked as a tree by index. A handle is the slot's
// index plus a base that grows whenever the tree is emptied, so a handle is
// never reused within one tree object.
#pragma once

#include <halvo/component.h>

#include "platform/file_system.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTreeStore {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    // As `after` of Add: before the parent's first child.
    static constexpr uint32_t kFirst = UINT32_MAX - 1;

    struct Slot {
        CDroskTreeNode node;
        uint32_t parent = kNone;
        uint32_t firstChild = kNone;
        uint32_t lastChild = kNone;
        uint32_t prev = kNone;
        uint32_t next = kNone;
        bool alive = true;
    };
    // Eighty bytes: texts of up to 40 bytes in all stay in the node.
    static_assert(sizeof(Slot) <= 80, "a slot grew");

    // Index of a live node, kNone for 0, stale or foreign handles.
    uint32_t IndexOf(unsigned long long handle) const {
        if (handle <= m_base || handle - m_base > m_count)
            return kNone;
        const auto index = static_cast<uint32_t>(handle - m_base - 1);
        return At(index).alive ? index : kNone;
    }
    unsigned long long HandleOf(uint32_t index) const { return index == kNone ? 0 : m_base + index + 1; }

    // Empties the store; later handles differ from every earlier one.
    void Clear();
    // Slots taken since the last Clear(), removed nodes included.
    uint32_t GetCount() const { return m_count; }
    void Reserve(size_t count) { m_blocks.reserve((count >> kBlockShift) + 1); }

    // Appends a node as the last child of parent (kNone: top level) or right
    // after `after` when that is a child of the same parent.
    uint32_t Add(CDroskTreeNode&& node, uint32_t parent, uint32_t after = kNone);
    void Remove(uint32_t index);

    Slot& At(uint32_t index) { return m_blocks[index >> kBlockShift][index & kBlockMask]; }
    const Slot& At(uint32_t index) const { return m_blocks[index >> kBlockShift][index & kBlockMask]; }
    // Gives a node new content; the same content again leaves its text as
    // written.
    void Set(uint32_t index, const CDroskTreeNode& node) {
        if (SameContent(At(index).node, node))
            return;
        At(index).node = node;
        Touch(index);
    }
    static bool SameContent(const CDroskTreeNode& a, const CDroskTreeNode& b);

    // Where a node's text lies in the file the tree last read or wrote: its start
    // counted from its parent's start (the root's from the file's), and its
    // length with its subtree's, 0 once the node or anything below it has
    // changed since. A node made since has none (start kNone).
    struct CTextSpan {
        uint32_t start = kNone;
        uint32_t length = 0;
    };
    // The node's text, and its parents', are no longer the ones written.
    void Touch(uint32_t index) {
        while (index != kNone && index < m_spans.size() && m_spans[index].length != 0) {
            m_spans[index].length = 0;
            index = At(index).parent;
        }
    }

    uint32_t m_root = kNone;
    uint32_t m_firstTop = kNone;
    uint32_t m_lastTop = kNone;
    // By node index; empty until the tree reads or writes a file.
    std::vector<CTextSpan> m_spans;

private:
    static constexpr uint32_t kBlockShift = 8;
    static constexpr uint32_t kBlockMask = (1u << kBlockShift) - 1;
    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    uint32_t m_count = 0;
    unsigned long long m_base = 0;
};

// The tree file: {"format":"halvo-tree","version":1,"root":{...}}, one node
// per line. Load fills an empty store and returns false (store empty) when
// the bytes are not a tree file. withSpans: records where each node lies in
// those bytes, when it can tell. room: as ParseTableFile's.
bool LoadTreeFile(const char* data, size_t size, CTreeStore* store, bool withSpans = false, size_t room = 0);
// The text of a tree file as it is written: bytes of its own and, where a
// subtree is unchanged since the tree last wrote its file, the range of that
// file that holds the subtree's text.
struct CTreeFileText {
    QByteArray bytes;
    // In file order; empty when bytes is the whole file.
    std::vector<CFilePiece> pieces;
};

// Writes the root's subtree and records where each node's text goes;
// false when there is no root or the tree is too deep to be read back.
// fromOld: the file the tree last wrote is there unchanged and lends the
// text of what has not changed since. sizeHint: the room to make at once
// for a whole text (the size the file had).
bool WriteTreeFile(CTreeStore& store, CTreeFileText* out, bool fromOld, size_t sizeHint = 0);
