/*
 * Stores the three texts of a tree node, name, key and equipment code, back to back in one buffer,
 * each with its terminator. Two offsets mark where the second and third begin, and m_size counts
 * all bytes, terminators included. That size also tells where the buffer is: up to kInline bytes
 * lie in the node itself, more lie on the heap and belong to the node. The setters all go through
 * SetText, which keeps offsets, size and place in step.
 */
#include <halvo/component.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

CDroskTreeNode::CDroskTreeNode() {
    // Three terminators are three empty texts.
    std::memset(m_inline, 0, 3);
}

CDroskTreeNode::~CDroskTreeNode() {
    if (m_size > kInline)
        delete[] m_heap;
}

CDroskTreeNode::CDroskTreeNode(const CDroskTreeNode& other)
    : m_type(other.m_type), m_keyAt(other.m_keyAt), m_equipAt(other.m_equipAt), m_size(other.m_size) {
    if (m_size > kInline) {
        m_heap = new char[m_size];
        std::memcpy(m_heap, other.m_heap, m_size);
    } else {
        std::memcpy(m_inline, other.m_inline, m_size);
    }
}

CDroskTreeNode::CDroskTreeNode(CDroskTreeNode&& other) noexcept {
    Take(other);
}

CDroskTreeNode& CDroskTreeNode::operator=(const CDroskTreeNode& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves this node as it was.
        CDroskTreeNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CDroskTreeNode& CDroskTreeNode::operator=(CDroskTreeNode&& other) noexcept {
    if (this != &other) {
        if (m_size > kInline)
            delete[] m_heap;
        Take(other);
    }
    return *this;
}

// Overwrites m_heap without freeing it, so the caller must have released any heap buffer of this
// node before.
void CDroskTreeNode::Take(CDroskTreeNode& other) noexcept {
    m_type = other.m_type;
    m_keyAt = other.m_keyAt;
    m_equipAt = other.m_equipAt;
    m_size = other.m_size;
    // Inline texts are copied and the other node keeps them; only a heap buffer really changes
    // hands.
    if (m_size <= kInline) {
        std::memcpy(m_inline, other.m_inline, m_size);
        return;
    }
    // The other node keeps no texts.
    m_heap = other.m_heap;
    other.m_keyAt = 1;
    other.m_equipAt = 2;
    other.m_size = 3;
    std::memset(other.m_inline, 0, 3);
}

enumDroskNodeType CDroskTreeNode::GetNodeType() const {
    return m_type;
}
void CDroskTreeNode::SetNodeType(enumDroskNodeType type) {
    m_type = type;
}
// Pointers from the getters go straight into the buffer, and setting any of the three texts may
// move or overwrite what they point to.
const char* CDroskTreeNode::GetDisplayName() const {
    return Texts();
}
void CDroskTreeNode::SetDisplayName(const char* name) {
    SetText(0, name);
}
const char* CDroskTreeNode::GetKey() const {
    return Texts() + m_keyAt;
}
void CDroskTreeNode::SetKey(const char* key) {
    SetText(1, key);
}
const char* CDroskTreeNode::GetEquipCode() const {
    return Texts() + m_equipAt;
}
void CDroskTreeNode::SetEquipCode(const char* code) {
    SetText(2, code);
}

void CDroskTreeNode::SetText(int which, const char* text) {
    const char* texts = Texts();
    const unsigned starts[3] = {0, m_keyAt, m_equipAt};
    // Each end is the position of that text's terminator.
    const unsigned ends[3] = {m_keyAt - 1, m_equipAt - 1, m_size - 1};
    const std::size_t length = text ? std::strlen(text) : 0;
    const bool inside = text && text >= texts && text < texts + m_size;
    // With "ab", "c" and "" the size is 6 and the key spans 3 to 4. Setting the key to "xyz" gives
    // 6 - 1 + 3 = 8, moves the 2 bytes from position 4 to 6, and shifts m_equipAt from 5 to 7.
    const std::size_t size = m_size - (ends[which] - starts[which]) + length;
    if (!inside && m_size <= kInline && size <= kInline) {
        // In place: the texts after this one move, then it is written.
        const unsigned tail = ends[which];
        const unsigned moved = static_cast<unsigned>(starts[which] + length);
        std::memmove(m_inline + moved, m_inline + tail, m_size - tail);
        if (length > 0)
            std::memcpy(m_inline + starts[which], text, length);
        const int delta = static_cast<int>(size) - static_cast<int>(m_size);
        if (which < 1)
            m_keyAt = static_cast<unsigned>(static_cast<int>(m_keyAt) + delta);
        if (which < 2)
            m_equipAt = static_cast<unsigned>(static_cast<int>(m_equipAt) + delta);
        m_size = static_cast<unsigned>(size);
        return;
    }
    std::string_view parts[3] = {std::string_view(texts, m_keyAt - 1),
                                 std::string_view(texts + m_keyAt, m_equipAt - m_keyAt - 1),
                                 std::string_view(texts + m_equipAt, m_size - m_equipAt - 1)};
    // The text may lie in this very node: it is copied before the old texts go.
    parts[which] = std::string_view(text ? text : "", length);
    char local[kInline];
    std::unique_ptr<char[]> heap;
    // Allocation comes before any change to the node, so if it throws the old texts are still
    // whole.
    char* out = size > kInline ? (heap.reset(new char[size]), heap.get()) : local;
    unsigned at = 0;
    unsigned placed[3];
    for (int i = 0; i < 3; ++i) {
        placed[i] = at;
        if (!parts[i].empty())
            std::memcpy(out + at, parts[i].data(), parts[i].size());
        at += static_cast<unsigned>(parts[i].size());
        out[at++] = '\0';
    }
    // The parts still pointed into the old buffer until the loop ended, so it can be freed only
    // here.
    if (m_size > kInline)
        delete[] m_heap;
    if (heap)
        m_heap = heap.release();
    else
        std::memcpy(m_inline, local, size);
    m_keyAt = placed[1];
    m_equipAt = placed[2];
    m_size = static_cast<unsigned>(size);
}
