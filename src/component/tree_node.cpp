/*
 * Keeps a node's name, key and equip code back to back in one buffer, each with its terminating
 * zero; the name starts at 0 and two offsets place the others. A total of at most kInline bytes
 * stays inside the node, a larger one in a heap block the node owns, and m_size alone tells which.
 * SetText edits inline bytes in place where it can; otherwise Compose builds the whole buffer
 * anew.
 */
#include <halvo/component.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

CDroskTreeNode::CDroskTreeNode() {
    std::memset(m_inline, 0, 3);
}

CDroskTreeNode::~CDroskTreeNode() {
    if (m_size > kInline)
        delete[] Heap();
}

CDroskTreeNode::CDroskTreeNode(const CDroskTreeNode& other)
    : m_type(other.m_type), m_keyAt(other.m_keyAt), m_equipAt(other.m_equipAt), m_size(other.m_size) {
    if (m_size > kInline) {
        char* heap = new char[m_size];
        std::memcpy(heap, other.Heap(), m_size);
        SetHeap(heap);
    } else {
        std::memcpy(m_inline, other.m_inline, m_size);
    }
}

CDroskTreeNode::CDroskTreeNode(CDroskTreeNode&& other) noexcept {
    Take(other);
}

CDroskTreeNode& CDroskTreeNode::operator=(const CDroskTreeNode& other) {
    if (this != &other) {
        // The copy is made before the old texts go, so a failed allocation leaves this node as it
        // was.
        CDroskTreeNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CDroskTreeNode& CDroskTreeNode::operator=(CDroskTreeNode&& other) noexcept {
    if (this != &other) {
        // Take overwrites the heap pointer without freeing it, so the old block has to go first.
        if (m_size > kInline)
            delete[] Heap();
        Take(other);
    }
    return *this;
}

void CDroskTreeNode::Take(CDroskTreeNode& other) noexcept {
    m_type = other.m_type;
    m_keyAt = other.m_keyAt;
    m_equipAt = other.m_equipAt;
    m_size = other.m_size;
    if (m_size <= kInline) {
        std::memcpy(m_inline, other.m_inline, m_size);
        return;
    }
    // The other node keeps no texts.
    SetHeap(other.Heap());
    // With size 3 the other node counts as inline, so its destructor leaves alone the block that
    // now belongs here.
    other.m_keyAt = 1;
    other.m_equipAt = 2;
    other.m_size = 3;
    std::memset(other.m_inline, 0, 3);
}

enumDroskNodeType CDroskTreeNode::GetNodeType() const {
    return static_cast<enumDroskNodeType>(m_type);
}
void CDroskTreeNode::SetNodeType(enumDroskNodeType type) {
    // Kept in a byte; a number past any a byte holds is no kind of node.
    const auto n = static_cast<long long>(type);
    // Without the range test 256 would be stored as 0 and -1 as 255.
    m_type = n >= 0 && n <= 255 ? static_cast<unsigned char>(n) : static_cast<unsigned char>(DroskNodeNone);
}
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

void CDroskTreeNode::SetTexts(const char* name, const char* key, const char* code) {
    const char* const texts[3] = {name ? name : "", key ? key : "", code ? code : ""};
    const std::size_t lengths[3] = {std::strlen(texts[0]), std::strlen(texts[1]), std::strlen(texts[2])};
    Compose(texts, lengths);
}

void CDroskTreeNode::Compose(const char* const texts[3], const std::size_t lengths[3]) {
    // The 3 is for the terminators: "ab", "c" and "" take 6 bytes, with the key at 3 and the code
    // at 5.
    const std::size_t size = lengths[0] + lengths[1] + lengths[2] + 3;
    // The texts may lie in this very node: they are copied before the old texts go.
    char local[kInline];
    std::unique_ptr<char[]> heap;
    char* out = size > kInline ? (heap.reset(new char[size]), heap.get()) : local;
    unsigned at = 0;
    unsigned placed[3];
    for (int i = 0; i < 3; ++i) {
        placed[i] = at;
        if (lengths[i] > 0)
            std::memcpy(out + at, texts[i], lengths[i]);
        at += static_cast<unsigned>(lengths[i]);
        out[at++] = '\0';
    }
    // The old m_size still tells whether a heap block is held, so this must run before the new
    // size is stored.
    if (m_size > kInline)
        delete[] Heap();
    if (heap)
        SetHeap(heap.release());
    else
        std::memcpy(m_inline, local, size);
    m_keyAt = placed[1];
    m_equipAt = placed[2];
    m_size = static_cast<unsigned>(size);
}

void CDroskTreeNode::SetText(int which, const char* text) {
    const char* texts = Texts();
    const unsigned starts[3] = {0, m_keyAt, m_equipAt};
    const unsigned ends[3] = {m_keyAt - 1, m_equipAt - 1, m_size - 1};
    const std::size_t length = text ? std::strlen(text) : 0;
    // A text taken from this node's own buffer goes to Compose, because the move in place could
    // shift it before it is read.
    const bool inside = text && text >= texts && text < texts + m_size;
    const std::size_t size = m_size - (ends[which] - starts[which]) + length;
    if (!inside && m_size <= kInline && size <= kInline) {
        // In place: the texts after this one move, then it is written.
        const unsigned tail = ends[which];
        const unsigned moved = static_cast<unsigned>(starts[which] + length);
        // The tail begins with the old text's own terminator, so none is written. Setting the key
        // of "ab", "c", "" to "xyz" moves 2 bytes from 4 to 6, and the code's offset goes from 5
        // to 7.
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
    // Compose chooses the storage afresh, so heap texts that have become short enough move back
    // into the node.
    const char* parts[3] = {texts, texts + m_keyAt, texts + m_equipAt};
    std::size_t lengths[3] = {m_keyAt - 1u, m_equipAt - m_keyAt - 1u, m_size - m_equipAt - 1u};
    parts[which] = text ? text : "";
    lengths[which] = length;
    Compose(parts, lengths);
}
