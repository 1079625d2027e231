// A drawing's preview as an image: read, fitted and painted in one call,
// on any thread. A file that gives no preview gives the reason instead.
#pragma once

#include "preview/pid_reader.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

struct CPreviewImage {
    QImage m_image;   // null when there is no preview
    QString m_error;  // why not, for "No preview: ..."
    QSizeF m_sheetMm; // the sheet's size in millimetres
    int m_symbols = 0;
    QString m_title;

    bool Ok() const { return !m_image.isNull(); }
    // "420 x 297 mm, 64 symbols"
    QString Summary() const;
};

class CPidPreview {
public:
    // The largest pixel size of the sheet's aspect within box; a box of
    // height 0 or less takes its height from the width. Never empty, never
    // more than kMaxSide on a side.
    static QSize FittedSize(const QSizeF& sheet, const QSize& box);
    static constexpr int kMaxSide = 16384;
    // Why a file without graphics gives no picture.
    static const QString kNoDrawing;

    // box in logical pixels; the image has box * devicePixelRatio pixels at
    // most and carries that ratio.
    static CPreviewImage Render(const CPidDrawing& drawing, const QSize& box, qreal devicePixelRatio = 1);
    static CPreviewImage RenderFile(const QString& path, const QSize& box, qreal devicePixelRatio = 1,
                                    const CPreviewLimits& limits = CPreviewLimits());
};
