// A fuzzed P&ID exchange file: read with small limits and, when it reads,
// measured and drawn into a small image. Nothing may crash, hang or grow
// without bound, a failed read leaves nothing behind and says why, and what
// a read gives holds together (every index in range).
#include "preview/pid_preview.h"
#include "preview/pid_reader.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "preview_fuzz: %s\n", what);
        std::abort();
    }
}

void CheckIndexes(const CPidDrawing& d) {
    const size_t primitives = d.m_primitives.size(), points = d.m_points.size();
    for (const CPidPrimitive& p : d.m_primitives) {
        Check(p.m_presentation < d.m_presentations.size(), "a presentation out of range");
        Check(size_t(p.m_firstPoint) + p.m_pointCount <= points, "points out of range");
    }
    for (const CPidSymbol& s : d.m_catalogue)
        Check(size_t(s.m_firstPrimitive) + s.m_primitiveCount <= primitives, "a symbol out of range");
    for (const CPidItem& item : d.m_items)
        Check(item.m_presentation < d.m_presentations.size(), "an item's presentation out of range");
    for (const CPidDrawing::COp& op : d.m_ops)
        Check(op.m_index < (op.m_item ? d.m_items.size() : primitives), "a step out of range");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "preview_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CPreviewLimits limits;
    limits.m_maxElements = 20000;
    limits.m_maxPoints = 20000;
    limits.m_maxDrawn = 50000;
    CPidDrawing drawing;
    QString error;
    if (!CPidReader(limits).Read(bytes, drawing, error)) {
        Check(!error.isEmpty(), "no reason for a failed read");
        Check(drawing.m_ops.empty() && drawing.m_items.empty() && drawing.m_points.empty(),
              "a failed read left a drawing");
        return 0;
    }
    CheckIndexes(drawing);
    const QRectF sheet = drawing.Sheet();
    Check(sheet.width() > 0 && sheet.height() > 0, "an empty sheet");
    for (const CPidItem& item : drawing.m_items)
        drawing.PlacedBounds(item);
    const CPreviewImage preview = CPidPreview::Render(drawing, QSize(96, 96), 1 + (size & 1));
    // A model without graphics says so instead.
    Check(preview.Ok() == drawing.HasGraphics(), "no image of a drawing that was read");
    Check(preview.Ok() || !preview.m_error.isEmpty(), "no reason for a missing image");
    Check(preview.m_image.width() <= 192 && preview.m_image.height() <= 192, "an image larger than asked");
    return 0;
}
