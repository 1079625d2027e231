#include <halvo/component.h>

#include "component/json_text.h"
#include "component/tree_store.h"
#include "platform/file_system.h"
#include "platform/memory_trim.h"

namespace {

// Nodes of a tree whose memory is worth giving back at once.
constexpr uint32_t kLargeTree = 4096;

} // namespace

struct CDroskTree::Impl {
    CTreeStore store;
};

CDroskTree::CDroskTree() : m_impl(std::make_unique<Impl>()) {}

CDroskTree::~CDroskTree() {
    // A large library's memory goes back to the system when its tree goes
    // (its control has let go of its items by then).
    const bool large = m_impl->store.GetCount() >= kLargeTree;
    m_impl.reset();
    if (large) {
        halvo_json::ReleaseKeptParser();
        ReturnFreedMemory();
    }
}

void CDroskTree::DeleteTree() {
    m_impl->store.Clear();
}

int CDroskTree::CreateTree(const char* path) {
    m_impl->store.Clear();
    bool ok = false;
    const QByteArray bytes = CFileSystem::ReadFile(path, &ok);
    if (!ok || bytes.isEmpty())
        return 0;
    return LoadTreeFile(bytes.constData(), static_cast<size_t>(bytes.size()), &m_impl->store) ? 1 : 0;
}

int CDroskTree::SaveTree(const char* path) {
    std::string text;
    if (!WriteTreeFile(m_impl->store, &text))
        return 0;
    // A file this cannot read (another kind, a later version, hand-broken)
    // is left for its owner rather than replaced.
    bool exists = false;
    const QByteArray old = CFileSystem::ReadFile(path, &exists);
    if (exists && !halvo_json::IsBlank(old)) {
        CTreeStore probe;
        if (!LoadTreeFile(old.constData(), static_cast<size_t>(old.size()), &probe))
            return 0;
    }
    return CFileSystem::WriteFileAtomic(path, QByteArray::fromStdString(text)) ? 1 : 0;
}

unsigned long long CDroskTree::GetRoot() const {
    return m_impl->store.HandleOf(m_impl->store.m_root);
}

unsigned long long CDroskTree::GetFirstChild(unsigned long long node) const {
    const CTreeStore& s = m_impl->store;
    if (node == 0)
        return s.HandleOf(s.m_firstTop);
    const uint32_t i = s.IndexOf(node);
    return i == CTreeStore::kNone ? 0 : s.HandleOf(s.At(i).firstChild);
}

unsigned long long CDroskTree::GetNextSibling(unsigned long long node) const {
    const CTreeStore& s = m_impl->store;
    const uint32_t i = s.IndexOf(node);
    return i == CTreeStore::kNone ? 0 : s.HandleOf(s.At(i).next);
}

unsigned long long CDroskTree::GetParent(unsigned long long node) const {
    const CTreeStore& s = m_impl->store;
    const uint32_t i = s.IndexOf(node);
    return i == CTreeStore::kNone ? 0 : s.HandleOf(s.At(i).parent);
}

CDroskTreeNode CDroskTree::GetNodeItem(unsigned long long node) const {
    const CTreeStore& s = m_impl->store;
    const uint32_t i = s.IndexOf(node);
    return i == CTreeStore::kNone ? CDroskTreeNode() : s.At(i).node;
}

const CDroskTreeNode* CDroskTree::FindNodeItem(unsigned long long node) const {
    const CTreeStore& s = m_impl->store;
    const uint32_t i = s.IndexOf(node);
    return i == CTreeStore::kNone ? nullptr : &s.At(i).node;
}

int CDroskTree::SetNodeItem(unsigned long long node, const CDroskTreeNode& value) {
    CTreeStore& s = m_impl->store;
    const uint32_t i = s.IndexOf(node);
    if (i == CTreeStore::kNone)
        return 0;
    s.At(i).node = value;
    return 1;
}

unsigned long long CDroskTree::Insert(const CDroskTreeNode& value, unsigned long long parent,
                                      unsigned long long after) {
    CTreeStore& s = m_impl->store;
    uint32_t p = CTreeStore::kNone;
    if (parent != 0) {
        p = s.IndexOf(parent);
        if (p == CTreeStore::kNone)
            return 0;
    }
    CDroskTreeNode copy = value;
    return s.HandleOf(s.Add(std::move(copy), p, s.IndexOf(after)));
}

int CDroskTree::Delete(unsigned long long node) {
    CTreeStore& s = m_impl->store;
    const uint32_t i = s.IndexOf(node);
    if (i == CTreeStore::kNone)
        return 0;
    s.Remove(i);
    return 1;
}

bool CDroskTree::IsValid(unsigned long long node) const {
    return m_impl->store.IndexOf(node) != CTreeStore::kNone;
}
