#include <halvo/component.h>

#include "component/json_text.h"
#include "component/table_lock.h"
#include "component/tree_store.h"
#include "platform/file_stamp.h"
#include "platform/file_system.h"
#include "platform/fs_kind.h"
#include "platform/memory_trim.h"

#include <QHash>

namespace {

// Nodes of a tree whose memory is worth giving back at once.
constexpr uint32_t kLargeTree = 4096;

size_t ContentHash(QByteArrayView bytes) {
    return qHash(bytes, 0);
}

} // namespace

struct CDroskTree::Impl {
    CTreeStore store;
    // The file as this tree last read or wrote it; a stamp taken too soon
    // after a change (racy) is confirmed by the content's hash.
    std::string stampPath;
    CFileStamp stamp;
    size_t contentHash = 0;
    // The file there is one this reads (so a save may replace it unprobed).
    bool readable = false;
    // Its size as last read or written.
    size_t size = 0;
    std::unique_ptr<CTableLock> lock;

    void Stamp(const char* path, const CFileStamp& at, QByteArrayView content, bool canRead) {
        stampPath = path ? path : "";
        stamp = at;
        // On a share another machine's save may leave size and time as they
        // were (whole seconds, a client's cache): only the content tells.
        if (stamp.exists && CFsKind::IsNetwork(CFileSystem::NativePath(path)))
            stamp.racy = true;
        contentHash = stamp.racy ? ContentHash(content) : 0;
        readable = canRead;
        size = content.isEmpty() && at.exists ? static_cast<size_t>(at.size)
                                              : static_cast<size_t>(content.size());
    }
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
    m_impl->stampPath.clear();
}

int CDroskTree::CreateTree(const char* path) {
    m_impl->store.Clear();
    m_impl->stampPath.clear();
    // Stamped before reading: a change made meanwhile shows as a change.
    const CFileStamp before = CFileStamp::Of(path);
    bool ok = false;
    CFileStamp read;
    const QByteArray bytes = CFileSystem::ReadFile(path, &ok, &read);
    if (!ok || bytes.isEmpty()) {
        // A file there that could not be read is not one a save may replace unprobed.
        m_impl->Stamp(path, before, bytes, ok || !before.exists);
        return 0;
    }
    // The read leaves room for the parser's padding: a large file is not copied again.
    const bool loaded = LoadTreeFile(bytes.constData(), static_cast<size_t>(bytes.size()), &m_impl->store,
                                     true, static_cast<size_t>(bytes.capacity()));
    // Where the nodes lie holds for the version stamped only, read whole.
    if (!read.exists || read != before)
        m_impl->store.m_spans.clear();
    m_impl->Stamp(path, before, bytes, loaded || halvo_json::IsBlank(bytes));
    return loaded ? 1 : 0;
}

int CDroskTree::SaveTree(const char* path) {
    Impl& d = *m_impl;
    // A file this cannot read (another kind, a later version, hand-broken)
    // is left for its owner rather than replaced. The file this tree read
    // or wrote itself, unchanged since, needs no second look.
    const bool known = d.readable && IsTreeFileCurrent(path);
    if (!known) {
        bool exists = false;
        const QByteArray old = CFileSystem::ReadFile(path, &exists);
        if (!exists && CFileSystem::IsFile(path))
            return 0;
        if (exists && !halvo_json::IsBlank(old)) {
            CTreeStore probe;
            if (!LoadTreeFile(old.constData(), static_cast<size_t>(old.size()), &probe))
                return 0;
        }
    }
    // The version this tree wrote last, there as written (its stamp would
    // show any write since), lends the text of what has not changed since.
    const bool fromOld = known && d.stamp.exists && !d.stamp.racy;
    // Room for a whole text at once: about what the file held before.
    const size_t room = d.size + d.size / 8 + 4096;
    CTreeFileText text;
    if (!WriteTreeFile(d.store, &text, fromOld, room))
        return 0;
    CFileStamp written;
    bool saved = text.pieces.empty()
                     ? CFileSystem::WriteFileAtomic(path, text.bytes, &written)
                     : CFileSystem::WriteFileAtomic(path, text.bytes, text.pieces, d.stamp, &written);
    // The old version could not lend its text after all: the whole text.
    if (!saved && !text.pieces.empty())
        saved = WriteTreeFile(d.store, &text, false, room) &&
                CFileSystem::WriteFileAtomic(path, text.bytes, &written);
    if (!saved) {
        d.store.m_spans.clear();
        return 0;
    }
    // A stamp that cannot tell a change by itself keeps the content's hash:
    // of the version this save wrote, read back only as long as it is that.
    // Without a stamp of its own version (another program wrote the file at
    // once) the tree knows no version there, and its next save looks first.
    QByteArray content = text.pieces.empty() ? text.bytes : QByteArray();
    if (written.exists && written.racy && !text.pieces.empty()) {
        CFileStamp read;
        content = CFileSystem::ReadFile(path, nullptr, &read);
        if (read != written)
            written = CFileStamp();
    }
    d.Stamp(path, written, content, true);
    return 1;
}

int CDroskTree::LockTree(const char* path) {
    if (!path || !*path)
        return 0;
    const QString native = CFileSystem::NativePath(path);
    if (m_impl->lock && m_impl->lock->IsLocked() && m_impl->lock->TablePath() == native)
        return 1;
    auto lock = std::make_unique<CTableLock>(native);
    m_impl->lock.reset();
    if (!lock->Acquire())
        return 0;
    m_impl->lock = std::move(lock);
    return 1;
}

void CDroskTree::UnlockTree() {
    m_impl->lock.reset();
}

int CDroskTree::IsTreeFileCurrent(const char* path) {
    Impl& d = *m_impl;
    if (!path || d.stampPath != path)
        return 0;
    const CFileStamp now = CFileStamp::Of(path);
    if (!now.SameAs(d.stamp))
        return 0;
    if (!d.stamp.exists || !d.stamp.racy)
        return 1;
    bool ok = false;
    const QByteArray bytes = CFileSystem::ReadFile(path, &ok);
    if (!ok || ContentHash(bytes) != d.contentHash)
        return 0;
    // Past the tick of the file's time, a later change would show in the time.
    if (!now.racy && !CFsKind::IsNetwork(CFileSystem::NativePath(path)))
        d.stamp.racy = false;
    return 1;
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
    s.Set(i, value);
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
    if (after == DROSK_TREE_INSERT_FIRST)
        return s.HandleOf(s.Add(std::move(copy), p, CTreeStore::kFirst));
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
