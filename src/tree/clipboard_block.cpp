/*
 * Turns a block into bytes and back, and keeps it, with the handles of its further items, in a
 * QMimeData under two formats. Storing into the shared object and building a separate copy both go
 * through PutBlock, so the readers meet the same layout in either. Decoding checks only the shape
 * of the bytes; whether the handles and the operation code mean anything is left to the caller.
 */
#include "tree/clipboard_block.h"

#include <QMimeData>
#include <QtEndian>

namespace {

template <typename T> void PutLittle(char* at, T value) {
    qToLittleEndian<T>(value, at);
}
template <typename T> T GetLittle(const char* at) {
    return qFromLittleEndian<T>(at);
}

// Writes no list for a block of one and does not take away a list already there, so the data
// object must come in empty; otherwise the previous block's further items would be read with the
// new block.
void PutBlock(QMimeData& data, const CClipboardBlock& block, const std::vector<std::uint64_t>& moreItems) {
    data.setData(HalvoClipboardFormat(), block.Encode());
    if (moreItems.empty())
        return;
    QByteArray bytes(static_cast<int>(8 * moreItems.size()), '\0');
    for (std::size_t i = 0; i < moreItems.size(); ++i)
        PutLittle<std::uint64_t>(bytes.data() + 8 * i, moreItems[i]);
    data.setData(HalvoClipboardItemsFormat(), bytes);
}

} // namespace

QByteArray CClipboardBlock::Encode() const {
    QByteArray bytes(kSize, '\0');
    char* p = bytes.data();
    // Bytes 0-7 hold the control, 8-15 the item and 16-19 the operation; 20-23 keep the zeros of
    // the fill, which Decode insists on.
    PutLittle<std::uint64_t>(p, m_sourceControl);
    PutLittle<std::uint64_t>(p + 8, m_sourceItem);
    PutLittle<std::int32_t>(p + 16, m_nOperation);
    return bytes;
}

std::optional<CClipboardBlock> CClipboardBlock::Decode(const QByteArray& bytes) {
    if (bytes.size() != kSize)
        return std::nullopt;
    const char* p = bytes.constData();
    if (GetLittle<std::uint32_t>(p + 20) != 0)
        return std::nullopt;
    CClipboardBlock block;
    block.m_sourceControl = GetLittle<std::uint64_t>(p);
    block.m_sourceItem = GetLittle<std::uint64_t>(p + 8);
    block.m_nOperation = GetLittle<std::int32_t>(p + 16);
    return block;
}

QString HalvoClipboardFormat() {
    return QStringLiteral("HalvoClipboardFormat");
}

QString HalvoClipboardItemsFormat() {
    return QStringLiteral("HalvoClipboardItems");
}

void ClipboardStore(QMimeData*& source, const CClipboardBlock& block,
                    const std::vector<std::uint64_t>& moreItems) {
    if (source)
        source->clear();
    else
        source = new QMimeData;
    PutBlock(*source, block, moreItems);
}

void ClipboardEmpty(QMimeData* source) {
    if (source)
        source->clear();
}

// Nulling the caller's pointer makes a later ClipboardStore create a new object instead of
// clearing a deleted one.
void ClipboardDelete(QMimeData*& source) {
    delete source;
    source = nullptr;
}

std::optional<CClipboardBlock> ClipboardRead(const QMimeData* data) {
    if (!data || !data->hasFormat(HalvoClipboardFormat()))
        return std::nullopt;
    return CClipboardBlock::Decode(data->data(HalvoClipboardFormat()));
}

// A missing list gives an empty vector, a malformed one nullopt: 16 bytes yield two handles, while
// 20 bytes (20 % 8 = 4) or a list present but empty are refused, as PutBlock writes neither.
std::optional<std::vector<std::uint64_t>> ClipboardReadMore(const QMimeData* data) {
    std::vector<std::uint64_t> handles;
    if (!data || !data->hasFormat(HalvoClipboardItemsFormat()))
        return handles;
    const QByteArray bytes = data->data(HalvoClipboardItemsFormat());
    if (bytes.isEmpty() || bytes.size() % 8 != 0)
        return std::nullopt;
    for (int at = 0; at < bytes.size(); at += 8)
        handles.push_back(GetLittle<std::uint64_t>(bytes.constData() + at));
    return handles;
}

QMimeData* ClipboardCopyData(const CClipboardBlock& block, const std::vector<std::uint64_t>& moreItems) {
    auto* data = new QMimeData;
    PutBlock(*data, block, moreItems);
    return data;
}
