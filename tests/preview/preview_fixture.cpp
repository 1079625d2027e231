/*
 * Builds small plant documents as XML text, renders them and lets a test ask where the picture has
 * ink. The fragment helpers feed the body or catalogue of PidDocument, whose bytes Render reads,
 * paints and lays on white. Render also keeps the transform from sheet to pixels, and the probes
 * go through it, so tests can speak in sheet millimetres with y up. Render has to succeed before
 * the probes tell anything, since a failed read leaves the image null.
 */
#include "preview_fixture.h"

#include "preview/pid_painter.h"
#include "preview/pid_preview.h"
#include "preview/pid_reader.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// One channel below 200 is enough, so pure red or yellow counts as ink while the faint grey of a
// smoothed edge does not.
bool IsInk(QRgb pixel) {
    return qRed(pixel) < 200 || qGreen(pixel) < 200 || qBlue(pixel) < 200;
}

} // namespace

QByteArray PidDocument(const QString& body, const QString& catalogue, const QString& units,
                       const QString& extent) {
    QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlantModel>\n"
                       "  <PlantInformation Units=\"%1\"/>\n"
                       "  <Drawing Name=\"T\" Title=\"Test\"><Presentation R=\"1\" G=\"1\" B=\"1\"/>"
                       "<Extent>%2</Extent></Drawing>\n%3\n")
            .arg(units, extent, body);
    if (!catalogue.isEmpty())
        text += QStringLiteral("  <ShapeCatalogue>%1</ShapeCatalogue>\n").arg(catalogue);
    text += QStringLiteral("</PlantModel>\n");
    return text.toUtf8();
}

QString Position(double x, double y, double rx, double ry, int axisZ) {
    return QStringLiteral("<Position><Location X=\"%1\" Y=\"%2\" Z=\"0\"/><Axis X=\"0\" Y=\"0\" Z=\"%5\"/>"
                          "<Reference X=\"%3\" Y=\"%4\" Z=\"0\"/></Position>")
        .arg(x)
        .arg(y)
        .arg(rx)
        .arg(ry)
        .arg(axisZ);
}

// The string goes in first and unescaped, so it must hold neither place markers such as %2 nor XML
// special characters.
QString TextAt(const QString& string, double x, double y, double height, const QString& attributes,
               const QString& children) {
    return QStringLiteral(
               "<Text String=\"%1\" Height=\"%2\" %3><Presentation R=\"0\" G=\"0\" B=\"0\"/>%4%5</Text>")
        .arg(string)
        .arg(height)
        .arg(attributes, children, Position(x, y));
}

QString PolyLine(std::initializer_list<QPointF> points, const QString& presentation) {
    QString text = QStringLiteral("<PolyLine NumPoints=\"%1\">%2").arg(points.size()).arg(presentation);
    for (const QPointF& p : points)
        text += QStringLiteral("<Coordinate X=\"%1\" Y=\"%2\"/>").arg(p.x()).arg(p.y());
    return text + QStringLiteral("</PolyLine>");
}

// Searches a square of 2 * radius + 1 pixels a side, so radius 0 tests one pixel. Pixels outside
// the image are skipped.
bool CRendered::Ink(double x, double y, int radius) const {
    const QPointF p = m_toImage.map(QPointF(x, y));
    // floor sends -0.5 to pixel -1, off the image, where a plain cast would give pixel 0.
    const int cx = static_cast<int>(std::floor(p.x())), cy = static_cast<int>(std::floor(p.y()));
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = cx + dx, py = cy + dy;
            if (px >= 0 && py >= 0 && px < m_image.width() && py < m_image.height() &&
                IsInk(m_image.pixel(px, py)))
                return true;
        }
    return false;
}

// Points off the sheet take the nearest edge pixel. The image must not be empty, as clamp needs an
// upper bound of at least 0.
QColor CRendered::At(double x, double y) const {
    const QPointF p = m_toImage.map(QPointF(x, y));
    return m_image.pixelColor(std::clamp(static_cast<int>(p.x()), 0, m_image.width() - 1),
                              std::clamp(static_cast<int>(p.y()), 0, m_image.height() - 1));
}

double CRendered::InkShare() const {
    if (m_image.isNull())
        return 0;
    qint64 ink = 0;
    for (int y = 0; y < m_image.height(); ++y)
        for (int x = 0; x < m_image.width(); ++x)
            ink += IsInk(m_image.pixel(x, y)) ? 1 : 0;
    return double(ink) / (double(m_image.width()) * m_image.height());
}

QRectF CRendered::InkBounds() const {
    // Starting values that the first ink pixel replaces; right stays -1 if there is none.
    int left = m_image.width(), right = -1, top = m_image.height(), bottom = -1;
    for (int y = 0; y < m_image.height(); ++y)
        for (int x = 0; x < m_image.width(); ++x)
            if (IsInk(m_image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return QRectF();
    const QTransform back = m_toImage.inverted();
    // The last pixel's far edge counts, hence + 1: at 4 pixels a millimetre, columns 40 to 359
    // give 10 to 90 mm. With y flipped, top() of the result is the lowest sheet y.
    return back.mapRect(QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1)));
}

CRendered Render(const QByteArray& document, int width, const QStringList& symbolFolders) {
    CRendered r;
    r.m_ok = CPidReader().Read(document, r.m_drawing, r.m_error);
    if (!r.m_ok)
        return r;
    // Height 0 leaves the height to follow from the width and the sheet's aspect.
    const CPreviewImage preview = CPidPreview::Render(r.m_drawing, QSize(width, 0), 1, symbolFolders);
    r.m_preview = preview;
    // On white, as the sheet lies on a pane.
    r.m_image = QImage(preview.m_image.size(), QImage::Format_RGB32);
    r.m_image.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is free to be read afterwards.
    QPainter(&r.m_image).drawImage(0, 0, preview.m_image);
    r.m_toImage =
        CPidPainter::SheetToTarget(r.m_drawing.Sheet(), QRectF(QPointF(0, 0), QSizeF(r.m_image.size())));
    return r;
}

CRendered Sheet(const QString& body, const QString& catalogue) {
    CRendered r = Render(PidDocument(body, catalogue));
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(r.m_ok) << r.m_error.toStdString();
    return r;
}
