/*
 * Turns a block into its 24 bytes and back, and keeps those bytes in a QMimeData under one private
 * format name. Storing encodes into the shared object and reading decodes from whatever data
 * object is given, so a clipboard and a drag are read the same way. Decoding checks only size and
 * tail; whether the handles and the operation code mean anything is left to the caller.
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

} // namespace

QByteArray CClipboardBlock::Encode() const {
    // The zero fill matters: bytes 20 to 23 are never written below, and Decode refuses a block
    // where they are not zero. A cut block has 1 in byte 16 and zeros from 17 to 23.
    QByteArray bytes(kSize, '\0');
    char* p = bytes.data();
    PutLittle<std::uint64_t>(p, m_sourceControl);
    PutLittle<std::uint64_t>(p + 8, m_sourceItem);
    PutLittle<std::int32_t>(p + 16, m_nOperation);
    return bytes;
}

std::optional<CClipboardBlock> CClipboardBlock::Decode(const QByteArray& bytes) {
    // The size is checked first, since the reads below go up to byte 23 without further tests.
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

void ClipboardStore(QMimeData*& source, const CClipboardBlock& block) {
    // The object is reused, so pointers to it stay valid. Clearing also removes any other format
    // it carried, which setData alone would leave.
    if (source)
        source->clear();
    else
        source = new QMimeData;
    source->setData(HalvoClipboardFormat(), block.Encode());
}

// The object itself stays; ClipboardRead on it then gives none.
void ClipboardEmpty(QMimeData* source) {
    if (source)
        source->clear();
}

void ClipboardDelete(QMimeData*& source) {
    delete source;
    // Null makes the next ClipboardStore create a new object instead of using the deleted one.
    source = nullptr;
}

std::optional<CClipboardBlock> ClipboardRead(const QMimeData* data) {
    if (!data || !data->hasFormat(HalvoClipboardFormat()))
        return std::nullopt;
    return CClipboardBlock::Decode(data->data(HalvoClipboardFormat()));
}

QMimeData* ClipboardCopyData(const CClipboardBlock& block) {
    // The caller owns the result, and later changes to the shared object do not reach it.
    auto* data = new QMimeData;
    data->setData(HalvoClipboardFormat(), block.Encode());
    return data;
}
