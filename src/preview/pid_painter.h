// Paints a CPidDrawing with a QPainter: the sheet fitted into a target
// rectangle (aspect kept, centred, Y flipped for the screen), then every
// primitive and placed symbol in document order.
#pragma once

#include "preview/pid_drawing.h"

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QTransform>
#include <QVector>

class QPainter;
class CSymbolLibrary;

// What a Paint call drew.
struct CPidPaintCounts {
    int m_items = 0; // placed items that name a catalogue entry
    int m_fromFile = 0;
    int m_fromLibrary = 0;
    int m_missing = 0; // entries that name a symbol no library has
    int m_texts = 0;
};

class CPidPainter {
public:
    // Thinnest stroke, in target units (device pixels for an image).
    double m_minLineWidth = 0.75;
    // Where catalogue entries without geometry find their symbols, in order.
    QStringList m_symbolFolders;
    CSymbolLibrary* m_library = nullptr; // null: the process's

    CPidPaintCounts Paint(const CPidDrawing& drawing, QPainter& painter, const QRectF& target) const;

    // Sheet coordinates (Y up) into the largest rectangle of the sheet's
    // aspect centred in target (Y down).
    static QTransform SheetToTarget(const QRectF& sheet, const QRectF& target);
    // Dash and gap lengths on paper, in millimetres; empty for solid.
    static QVector<qreal> DashPatternMm(CPidPresentation::ELineType type);
    // A stroke colour chosen for a black CAD screen (white, lime, aqua...)
    // made to show on the sheet; others are kept.
    static QColor StrokeColor(const QColor& stroke, const QColor& sheet);
};
