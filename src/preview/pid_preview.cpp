#include "preview/pid_preview.h"

#include "preview/pid_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QString CPreviewImage::Summary() const {
    if (!Ok())
        return QString();
    auto mm = [](double v) { return QString::number(v, 'f', v < 10 ? 1 : 0); };
    return QStringLiteral("%1 \u00d7 %2 mm, %3 symbol%4")
        .arg(mm(m_sheetMm.width()), mm(m_sheetMm.height()))
        .arg(m_symbols)
        .arg(m_symbols == 1 ? QString() : QStringLiteral("s"));
}

const QString CPidPreview::kNoDrawing = QStringLiteral("the file has no drawing, only the plant model");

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
    return QSize(std::clamp(static_cast<int>(std::lround(width)), 1, kMaxSide),
                 std::clamp(static_cast<int>(std::lround(height)), 1, kMaxSide));
}

CPreviewImage CPidPreview::Render(const CPidDrawing& drawing, const QSize& box, qreal devicePixelRatio) {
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
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        CPidPainter paint;
        paint.m_minLineWidth = 0.75 * ratio;
        paint.Paint(drawing, painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    image.setDevicePixelRatio(ratio);
    result.m_image = image;
    result.m_sheetMm = sheet.size() * drawing.MillimetresPerUnit();
    result.m_symbols = drawing.PlacedSymbolCount();
    result.m_title = drawing.m_title;
    return result;
}

CPreviewImage CPidPreview::RenderFile(const QString& path, const QSize& box, qreal devicePixelRatio,
                                      const CPreviewLimits& limits) {
    CPidDrawing drawing;
    CPreviewImage result;
    if (!CPidReader(limits).ReadFile(path, drawing, result.m_error))
        return result;
    return Render(drawing, box, devicePixelRatio);
}
