/*
 * Keeps rendered previews in a list ordered by last use and finds them through a hash from key to
 * list position, so no lookup walks the list. A hit in Find and each Insert put their entry at the
 * front; Insert then drops entries from the back while the total is over the budget. List, index
 * and byte total describe the same entries and must change together.
 */
#include "preview/preview_cache.h"

#include "preview/symbol_library.h"

#include <QDateTime>
#include <QFileInfo>

CPreviewKey CPreviewKey::For(const QString& path, const QSize& pixels, const QStringList& symbolFolders) {
    const QFileInfo info(path);
    CPreviewKey key;
    key.m_path = info.absoluteFilePath();
    key.m_pixels = pixels;
    if (!symbolFolders.isEmpty())
        key.m_symbols = CSymbolLibrary::Shared().Stamp(symbolFolders);
    // A missing file keeps size -1, so its key changes once the file appears, even an empty one.
    if (info.exists()) {
        key.m_size = info.size();
        key.m_modified = info.lastModified().toMSecsSinceEpoch();
    }
    return key;
}

size_t qHash(const CPreviewKey& key, size_t seed) {
    return qHashMulti(seed, key.m_path, key.m_size, key.m_modified, key.m_pixels.width(),
                      key.m_pixels.height(), key.m_symbols);
}

qint64 CPreviewCache::Cost(const CPreviewImage& preview) {
    return 512 + preview.m_image.sizeInBytes() + preview.m_error.size() * 2;
}

bool CPreviewCache::Find(const CPreviewKey& key, CPreviewImage& preview) {
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return false;
    // splice moves the node itself, so the iterator kept in the index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, it.value());
    preview = m_entries.front().second;
    return true;
}

void CPreviewCache::Insert(const CPreviewKey& key, const CPreviewImage& preview) {
    const auto old = m_index.find(key);
    if (old != m_index.end()) {
        m_bytes -= Cost(old.value()->second);
        m_entries.erase(old.value());
        m_index.erase(old);
    }
    m_entries.emplace_front(key, preview);
    m_index.insert(key, m_entries.begin());
    m_bytes += Cost(preview);
    // The newest entry stays even when it alone is over the budget.
    while (m_bytes > m_maxBytes && m_entries.size() > 1) {
        // last refers into the node, so the node goes only after its cost and key have been used.
        const CEntry& last = m_entries.back();
        m_bytes -= Cost(last.second);
        m_index.remove(last.first);
        m_entries.pop_back();
    }
}

void CPreviewCache::Clear() {
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

CPreviewCache& CPreviewCache::Shared() {
    static CPreviewCache cache;
    return cache;
}
