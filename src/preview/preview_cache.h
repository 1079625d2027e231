// Rendered previews kept by what they show: the file (path, size,
// modification time) and the pixel box they were fitted into, so that going
// back and forth through a category draws nothing twice. Failures are kept
// too. Least recently used entries go first once the byte budget is spent.
// Used on one thread.
#pragma once

#include "preview/pid_preview.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <list>
#include <utility>

struct CPreviewKey {
    QString m_path; // absolute
    qint64 m_size = -1;
    qint64 m_modified = 0; // milliseconds since the epoch
    QSize m_pixels;
    QString m_symbols; // the symbol folders and their stamps

    bool operator==(const CPreviewKey& other) const {
        return m_path == other.m_path && m_size == other.m_size && m_modified == other.m_modified &&
               m_pixels == other.m_pixels && m_symbols == other.m_symbols;
    }
    // The key of a file as it is on disk now, for a box in device pixels,
    // drawn with symbols from the folders.
    static CPreviewKey For(const QString& path, const QSize& pixels,
                           const QStringList& symbolFolders = QStringList());
};

size_t qHash(const CPreviewKey& key, size_t seed = 0);

class CPreviewCache {
public:
    explicit CPreviewCache(qint64 maxBytes = 96LL << 20) : m_maxBytes(maxBytes) {}

    // True and the entry when it is there (it becomes the most recent).
    bool Find(const CPreviewKey& key, CPreviewImage& preview);
    void Insert(const CPreviewKey& key, const CPreviewImage& preview);
    void Clear();

    int Count() const { return static_cast<int>(m_entries.size()); }
    qint64 Bytes() const { return m_bytes; }

    // The cache of the process's previews; interface thread only.
    static CPreviewCache& Shared();

private:
    static qint64 Cost(const CPreviewImage& preview);

    using CEntry = std::pair<CPreviewKey, CPreviewImage>;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    std::list<CEntry> m_entries; // most recent first
    QHash<CPreviewKey, std::list<CEntry>::iterator> m_index;
};
