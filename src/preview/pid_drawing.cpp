/*
 * Works out where a P&ID drawing's symbols land, how far its content reaches and which rectangle
 * is its sheet. Bounds are built from below: a primitive yields points, their enclosing rectangle
 * is united per placed symbol, then over the paint steps, and the sheet weighs the result against
 * the extent the file gives. Nothing is cached, so each call walks the shared vectors again. The
 * indices held by primitives, symbols and steps are used unchecked and must lie within those
 * vectors.
 */
#include "preview/pid_drawing.h"

#include "preview/pid_geometry.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

QTransform CPidPlacement::Matrix() const {
    double rx = m_reference.x(), ry = m_reference.y();
    const double length = std::hypot(rx, ry);
    // Only the direction of the reference counts, so (0, 5) acts as (0, 1). A zero or non-finite
    // one falls back to the sheet's X axis, which avoids a division by zero.
    if (length > 0 && std::isfinite(length)) {
        rx /= length;
        ry /= length;
    } else {
        rx = 1;
        ry = 0;
    }
    // A x R with A = (0, 0, +-1).
    const double az = m_mirrored ? -1 : 1;
    // QTransform takes the images of the local axes row by row: u goes to sx * R, v to sy * (A x
    // R). With R = (0, 1), unmirrored and unscaled, local (0, 1) lands at (-1, 0) from the
    // location; mirrored, at (1, 0).
    return QTransform(m_scaleX * rx, m_scaleX * ry, m_scaleY * -az * ry, m_scaleY * az * rx, m_location.x(),
                      m_location.y());
}

double CPidPrimitive::TextRadians() const {
    constexpr double kPi = 3.14159265358979323846;
    return m_hasTextAngle ? m_textAngle * kPi / 180
                          : std::atan2(m_frame.m_reference.y(), m_frame.m_reference.x());
}

CPidDrawing::CPidDrawing() {
    // Index 0 must exist: it is what m_presentation holds by default in primitives and items.
    m_presentations.emplace_back();
}

const CPidSymbol* CPidDrawing::SymbolOf(const CPidItem& item) const {
    if (item.m_componentName.isEmpty())
        return nullptr;
    const auto it = m_catalogue.constFind(item.m_componentName);
    // The pointer leads into the hash itself, so it must not be kept across a change to the
    // catalogue.
    return it == m_catalogue.cend() ? nullptr : &it.value();
}

namespace {

// The corners of the box a text fills: the one the file gives, else one
// its height, length and justification suggest.
void TextCorners(const CPidPrimitive& text, const QTransform& toSheet, std::vector<QPointF>& out) {
    // A given box is mapped as it stands; the text's own angle is not applied to it.
    if (!text.m_box.isNull()) {
        const QRectF& b = text.m_box;
        for (const QPointF& p : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
            out.push_back(toSheet.map(p));
        return;
    }
    const QPointF anchor = text.m_frame.m_location;
    // A blank text or one without height still counts as a point at its anchor.
    if (text.m_text.trimmed().isEmpty() || text.m_height <= 0) {
        out.push_back(toSheet.map(anchor));
        return;
    }
    const QStringList lines = text.m_text.split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, line.size());
    // A character is taken as 0.6 of the height wide, a line as 1.2 high. Ten characters of height
    // 2 give a width of 12 and a block of 2.4; centred both ways, the box starts at (-6, -1.2)
    // from the anchor.
    const double h = text.m_height, width = std::max(text.m_width, 0.6 * h * double(longest));
    const double block = 1.2 * h * double(lines.size());
    const double left = text.m_horizontal == CPidPrimitive::Left     ? 0
                        : text.m_horizontal == CPidPrimitive::Center ? -width / 2
                                                                     : -width;
    // Y points up, so bottom is the lower edge. Bottom-justified text still reaches a quarter of
    // its height below the anchor.
    const double bottom = text.m_vertical == CPidPrimitive::Bottom   ? -0.25 * h
                          : text.m_vertical == CPidPrimitive::Middle ? -block / 2
                                                                     : -block;
    const double angle = text.TextRadians();
    const double c = std::cos(angle), s = std::sin(angle);
    // The box is turned about the anchor first, then taken to the sheet, so a symbol's placement
    // turns or mirrors it as a whole.
    for (const QPointF& p : {QPointF(left, bottom), QPointF(left + width, bottom),
                             QPointF(left, bottom + block), QPointF(left + width, bottom + block)})
        out.push_back(toSheet.map(anchor + QPointF(c * p.x() - s * p.y(), s * p.x() + c * p.y())));
}

} // namespace

QRectF CPidDrawing::PrimitiveBounds(const CPidPrimitive& primitive, const QTransform& toSheet) const {
    std::vector<QPointF> points;
    switch (primitive.m_kind) {
    case CPidPrimitive::Polyline:
    case CPidPrimitive::Polygon:
        for (std::uint32_t i = 0; i < primitive.m_pointCount; ++i)
            points.push_back(toSheet.map(m_points[primitive.m_firstPoint + i]));
        break;
    case CPidPrimitive::Circle:
    case CPidPrimitive::Arc:
        CPidGeometry::FlattenArc(primitive.m_radius, primitive.m_startAngle, primitive.m_sweepAngle,
                                 primitive.m_frame.Matrix(), toSheet, primitive.m_radius * 1e-3, points);
        break;
    case CPidPrimitive::Text:
        TextCorners(primitive, toSheet, points);
        break;
    }
    if (points.empty())
        return QRectF();
    // Starting from the first point rather than from zero keeps the origin out of the bounds. With
    // Y up, the rectangle's top is the lowest y.
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

namespace {

QRectF Unite(const QRectF& a, const QRectF& b) {
    // Null means zero width and zero height, so the flat bounds of a horizontal line still count.
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

} // namespace

QRectF CPidDrawing::PlacedBounds(const CPidItem& item) const {
    const CPidSymbol* symbol = SymbolOf(item);
    if (!symbol || !item.m_hasPosition)
        return QRectF();
    const QTransform place = item.m_placement.Matrix();
    QRectF bounds;
    for (std::uint32_t i = 0; i < symbol->m_primitiveCount; ++i) {
        const CPidPrimitive& primitive = m_primitives[symbol->m_firstPrimitive + i];
        // The size of a symbol's texts may be an estimate, so they do not widen its bounds; texts
        // drawn directly on the sheet do count in ContentBounds.
        if (primitive.m_kind != CPidPrimitive::Text)
            bounds = Unite(bounds, PrimitiveBounds(primitive, place));
    }
    return bounds;
}

QRectF CPidDrawing::ContentBounds() const {
    QRectF bounds;
    for (const COp& op : m_ops) {
        if (op.m_item)
            bounds = Unite(bounds, PlacedBounds(m_items[op.m_index]));
        else
            bounds = Unite(bounds, PrimitiveBounds(m_primitives[op.m_index], QTransform()));
    }
    return bounds;
}

QRectF CPidDrawing::Sheet() const {
    auto usable = [](const QRectF& r) {
        return r.width() > 0 && r.height() > 0 && std::isfinite(r.width()) && std::isfinite(r.height());
    };
    QRectF content = ContentBounds();
    if (m_hasExtent) {
        const QRectF extent = m_extent.normalized();
        if (usable(extent)) {
            const double side = std::max(extent.width(), extent.height());
            if (content.isNull())
                return extent;
            // An extent a thousand times larger than all that is drawn is a
            // wrong value.
            const double reach = std::max(content.width(), content.height());
            // With content 0.05 across, an extent of side 100 is dropped and the content alone
            // decides below.
            const bool absurd = side > 1000 * reach;
            // Strokes and estimated text boxes at the edge leave it be.
            const double tolerance = 0.005 * side;
            if (!absurd && extent.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(content))
                return extent;
            if (!absurd) {
                // What lies outside a tight or wrong extent is shown, unless
                // it is a stray point far off.
                const double margin = 0.01 * std::max(side, reach);
                const QRectF both = Unite(extent, content.adjusted(-margin, -margin, margin, margin));
                // With an extent of 0 to 100 and content reaching from 0 to 300, the margin is 3
                // and the union 306 wide, within the limit of 500. Content reaching 600 would make
                // it 612, so the extent stands alone.
                if (usable(both) && both.width() <= 5 * side && both.height() <= 5 * side)
                    return both;
                return extent;
            }
        }
    }
    if (!content.isNull()) {
        // A line or a point still gets a sheet around it.
        const double margin = std::max({content.width(), content.height(), 1.0}) * 0.05;
        content.adjust(-margin, -margin, margin, margin);
        if (usable(content))
            return content;
    }
    return QRectF(0, 0, 1, 1);
}

// Counts items, not catalogue entries: a symbol placed three times counts three times.
int CPidDrawing::PlacedSymbolCount() const {
    int count = 0;
    for (const CPidItem& item : m_items)
        count += item.m_hasPosition && SymbolOf(item) ? 1 : 0;
    return count;
}

bool CPidDrawing::HasGraphics() const {
    // Goes by the paint steps, not by m_items, so an item no step refers to does not count here,
    // though PlacedSymbolCount includes it.
    for (const COp& op : m_ops) {
        if (!op.m_item)
            return true;
        const CPidItem& item = m_items[op.m_index];
        if (item.m_hasPosition && SymbolOf(item))
            return true;
    }
    return false;
}
