// One symbol of a symbol library, read from its SVG: the drawing recorded
// once, in the SVG's own units (Y down), their size and the point that is
// the symbol's origin. Library symbols are drawn a unit a millimetre, with
// lines a fraction of a unit wide; an SVG whose lines are units wide (one
// drawn in points, say) is scaled so that they are a quarter millimetre. The editor's layers (labels'
// placeholders, connection points, the origin's mark) are left out of the drawing.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>

struct CSymbolSvg {
    QByteArray m_picture; // QPicture data; a paint run plays its own copy
    QPointF m_origin;     // in the SVG's units
    QRectF m_bounds;      // the SVG's view box
    double m_unitMm = 1;  // millimetres per unit of the SVG

    // The symbol of a file, or false with a reason. NAME_Origo.svg files
    // have their origin at (0, 0); others at their mark of the origin if
    // they have one, else at the middle of their view box.
    static bool Read(const QString& path, CSymbolSvg& symbol, QString& error);
    // The same for the bytes of a file of that name.
    static bool FromBytes(const QByteArray& bytes, bool origoFile, CSymbolSvg& symbol, QString& error);

    static constexpr qint64 kMaxBytes = 4 << 20;
};
