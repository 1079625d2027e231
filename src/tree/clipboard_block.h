// The block the library trees of one process exchange through their shared
// clipboard object: 24 bytes, little-endian, never on the system clipboard.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QMimeData;

// Operation codes carried by a block.
enum : std::int32_t {
    HALVO_CLIP_COPY = 0,      // pasted in mode 2, the block stays
    HALVO_CLIP_CUT = 1,       // pasted in mode 1, the source item leaves its control
    HALVO_CLIP_DUPLICATE = 2, // pasted in mode 2, the clipboard is emptied
};

struct CClipboardBlock {
    static constexpr int kSize = 24;

    std::uint64_t m_sourceControl = 0; // handle of the control that made the block
    std::uint64_t m_sourceItem = 0;    // handle of the item in that control
    std::int32_t m_nOperation = HALVO_CLIP_COPY;

    QByteArray Encode() const;
    // Anything but exactly 24 bytes with a zero tail is no block.
    static std::optional<CClipboardBlock> Decode(const QByteArray& bytes);
};

// The format name, the same for every control of the process.
QString HalvoClipboardFormat();

// A block naming several items names the first; the handles of the others
// follow it, in order, 8 bytes each, under a format of their own.
QString HalvoClipboardItemsFormat();

// The shared clipboard object. Null until the first block; emptied before it
// receives a new one; holds at most one block (with its further items).
void ClipboardStore(QMimeData*& source, const CClipboardBlock& block,
                    const std::vector<std::uint64_t>& moreItems = {});
void ClipboardEmpty(QMimeData* source);
void ClipboardDelete(QMimeData*& source);
// A copy of the block a data object offers, or none.
std::optional<CClipboardBlock> ClipboardRead(const QMimeData* data);
// The handles of the items after the block's own; none when there are none,
// and no list at all when the data's list is no whole number of handles.
std::optional<std::vector<std::uint64_t>> ClipboardReadMore(const QMimeData* data);
// A fresh data object carrying the same block (a drag owns its own).
QMimeData* ClipboardCopyData(const CClipboardBlock& block, const std::vector<std::uint64_t>& moreItems = {});
