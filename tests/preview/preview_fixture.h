// Small P&ID documents made from parts, rendered, and looked at in sheet
// coordinates.
#pragma once

#include "preview/pid_drawing.h"
#include "preview/pid_preview.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

// A PlantModel with the units, a Drawing of the extent (Min and Max
// elements) on a white sheet, the body after it and the catalogue entries.
QByteArray
PidDocument(const QString& body, const QString& catalogue = QString(),
            const QString& units = QStringLiteral("mm"),
            const QString& extent = QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"100\" Y=\"100\"/>"));

// <Position> with a location, reference and axis Z.
QString Position(double x, double y, double rx = 1, double ry = 0, int axisZ = 1);
// A Text of the height at a point, with more attributes and children.
QString TextAt(const QString& string, double x, double y, double height,
               const QString& attributes = QString(), const QString& children = QString());
// A PolyLine through the points, optionally with a presentation.
QString PolyLine(std::initializer_list<QPointF> points, const QString& presentation = QString());

struct CRendered {
    bool m_ok = false;
    QString m_error;
    CPidDrawing m_drawing;
    QImage m_image;
    QTransform m_toImage;    // sheet coordinates to image pixels
    CPreviewImage m_preview; // as rendered, before it was laid on white

    // A pixel within radius pixels of the sheet point that is not the
    // sheet's white.
    bool Ink(double x, double y, int radius = 1) const;
    QColor At(double x, double y) const;
    // The share of pixels that are not white.
    double InkShare() const;
    // Bounds of everything not white, in sheet coordinates.
    QRectF InkBounds() const;
};

// Symbols named only by registration number come from the folders.
CRendered Render(const QByteArray& document, int width = 400,
                 const QStringList& symbolFolders = QStringList());
// The body and catalogue of a PidDocument rendered; a document that does
// not read fails the test.
CRendered Sheet(const QString& body, const QString& catalogue = QString());
