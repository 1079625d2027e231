/*
 * Renders a drawing into an image no larger than a requested box and words a one-line summary of
 * what was drawn. RenderFile reads the file and hands the drawing to Render, which takes the pixel
 * size from FittedSize, lets CPidPainter paint and keeps its counts. Summary later builds its text
 * from those counts and the sheet's size in millimetres.
 */
#include "preview/pid_preview.h"

#include "preview/pid_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QString CPreviewImage::Summary() const {
    return Ok() ? Summary(m_sheetMm, m_counts) : QString();
}

QString CPreviewImage::Summary(const QSizeF& sheetMm, const CPidPaintCounts& c) {
    // One decimal below 10, none from there on: 9.5 gives "9.5", 297 gives "297".
    auto mm = [](double v) { return QString::number(v, 'f', v < 10 ? 1 : 0); };
    auto count = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1StringView(n == 1 ? one : many));
    };
    // The four-argument arg fills %1 to %4 at once; each later call fills the lowest number left,
    // so their order must follow the text.
    return QStringLiteral("%1 \u00d7 %2 mm, %3, %4 drawn (%5 from the file, %6 from a symbol library), %7 "
                          "missing, %8")
        .arg(mm(sheetMm.width()), mm(sheetMm.height()), count(c.m_items, "item", "items"),
             count(c.m_fromFile + c.m_fromLibrary, "symbol", "symbols"))
        .arg(c.m_fromFile)
        .arg(c.m_fromLibrary)
        .arg(c.m_missing)
        .arg(count(c.m_texts, "text", "texts"));
}

const QString CPidPreview::kNoDrawing = QStringLiteral("the file has no drawing, only the plant model");

// Fits the width first, then shrinks to the height if needed: a 420 x 297 sheet in an 800 x 400
// box starts at 800 x 565.7 and ends at 566 x 400. A box height of zero or less sets no limit; an
// empty sheet counts as square.
QSize CPidPreview::FittedSize(const QSizeF& sheet, const QSize& box) {
    const double aspect = sheet.width() > 0 && sheet.height() > 0 ? sheet.height() / sheet.width() : 1.0;
    const double boxWidth = std::clamp(box.width(), 1, kMaxSide);
    double width = boxWidth, height = width * aspect;
    if (box.height() > 0 && height > box.height()) {
        height = std::min(box.height(), kMaxSide);
        width = height / aspect;
    }
    if (height > kMaxSide) {
        height = kMaxSide;
        width = height / aspect;
    }
    // A very long, thin sheet can round to 0 on its short side, hence the minimum of 1.
    return QSize(std::clamp(static_cast<int>(std::lround(width)), 1, kMaxSide),
                 std::clamp(static_cast<int>(std::lround(height)), 1, kMaxSide));
}

CPreviewImage CPidPreview::Render(const CPidDrawing& drawing, const QSize& box, qreal devicePixelRatio,
                                  const QStringList& symbolFolders) {
    CPreviewImage result;
    if (!drawing.HasGraphics()) {
        result.m_error = kNoDrawing;
        return result;
    }
    const qreal ratio = devicePixelRatio > 0 ? std::min<qreal>(devicePixelRatio, 8) : 1;
    const QRectF sheet = drawing.Sheet();
    const QSize pixels = FittedSize(sheet.size(), QSize(static_cast<int>(std::lround(box.width() * ratio)),
                                                        static_cast<int>(std::lround(box.height() * ratio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        result.m_error = QStringLiteral("there is not enough memory for a %1 x %2 image")
                             .arg(pixels.width())
                             .arg(pixels.height());
        return result;
    }
    // A new QImage's pixels are uninitialised.
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is changed and copied below.
        QPainter painter(&image);
        CPidPainter paint;
        paint.m_minLineWidth = 0.75 * ratio;
        paint.m_symbolFolders = symbolFolders;
        result.m_counts = paint.Paint(drawing, painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // Set only after painting, since the target rectangle is in device pixels; set earlier,
    // QPainter would scale by the ratio again.
    image.setDevicePixelRatio(ratio);
    result.m_image = image;
    result.m_sheetMm = sheet.size() * drawing.MillimetresPerUnit();
    result.m_title = drawing.m_title;
    result.m_notes = drawing.m_notes;
    return result;
}

CPreviewImage CPidPreview::RenderFile(const QString& path, const QSize& box, qreal devicePixelRatio,
                                      const CPreviewLimits& limits, const QStringList& symbolFolders) {
    CPidDrawing drawing;
    CPreviewImage result;
    if (!CPidReader(limits).ReadFile(path, drawing, result.m_error))
        return result;
    return Render(drawing, box, devicePixelRatio, symbolFolders);
}
