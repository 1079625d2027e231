// A drawing's preview as an image: read, fitted and painted in one call,
// on any thread. A file that gives no preview gives the reason instead.
#pragma once

#include "preview/pid_painter.h"
#include "preview/pid_reader.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct CPreviewImage {
    QImage m_image;   // null when there is no preview
    QString m_error;  // why not, for "No preview: ..."
    QSizeF m_sheetMm; // the sheet's size in millimetres
    CPidPaintCounts m_counts;
    QString m_title;
    QStringList m_notes; // what the reader put right

    bool Ok() const { return !m_image.isNull(); }
    // "841 x 594 mm, 119 items, 80 symbols drawn (2 from the file, 78 from a
    // symbol library), 39 missing, 245 texts"
    QString Summary() const;
    static QString Summary(const QSizeF& sheetMm, const CPidPaintCounts& counts);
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
    // Catalogue entries without geometry take their symbols from the
    // folders, searched in order.
    static CPreviewImage Render(const CPidDrawing& drawing, const QSize& box, qreal devicePixelRatio = 1,
                                const QStringList& symbolFolders = QStringList());
    static CPreviewImage RenderFile(const QString& path, const QSize& box, qreal devicePixelRatio = 1,
                                    const CPreviewLimits& limits = CPreviewLimits(),
                                    const QStringList& symbolFolders = QStringList());
};
