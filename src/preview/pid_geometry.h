// Geometry of the preview: circles and arcs as point runs fine enough for
// their size on the target, and runs clipped to a guard rectangle so that
// far-off or huge coordinates never reach the painter.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <vector>

class CPidGeometry {
public:
    // The arc of a circle of the radius about the origin of its frame, from
    // start through sweep degrees (counter-clockwise in the frame), mapped by
    // frame then toTarget; points no farther than tolerance target units
    // from the true curve. Appends to out.
    static void FlattenArc(double radius, double startDegrees, double sweepDegrees, const QTransform& frame,
                           const QTransform& toTarget, double tolerance, std::vector<QPointF>& out);

    // The largest factor by which the transform stretches a length.
    static double MaxStretch(const QTransform& t);

    // Cuts an open run of points to the rectangle: each piece that lies in
    // it is passed to take(first, count) in order.
    template <typename Take>
    static void ClipRun(const QPointF* points, int count, const QRectF& clip, std::vector<QPointF>& scratch,
                        Take&& take);
    // Cuts a closed polygon to the rectangle (Sutherland-Hodgman); result in out.
    static void ClipPolygon(const QPointF* points, int count, const QRectF& clip, std::vector<QPointF>& out);
    // Liang-Barsky: false when the segment misses the rectangle, else a and
    // b are moved onto it.
    static bool ClipSegment(QPointF& a, QPointF& b, const QRectF& clip);
};

template <typename Take>
void CPidGeometry::ClipRun(const QPointF* points, int count, const QRectF& clip,
                           std::vector<QPointF>& scratch, Take&& take) {
    bool inside = true;
    for (int i = 0; i < count && inside; ++i)
        inside = clip.contains(points[i]);
    if (inside) {
        take(points, count);
        return;
    }
    scratch.clear();
    for (int i = 0; i + 1 < count; ++i) {
        QPointF a = points[i], b = points[i + 1];
        if (!ClipSegment(a, b, clip)) {
            if (scratch.size() > 1)
                take(scratch.data(), static_cast<int>(scratch.size()));
            scratch.clear();
            continue;
        }
        // A segment that starts where the previous one ended continues the piece.
        if (!scratch.empty() && scratch.back() != a) {
            if (scratch.size() > 1)
                take(scratch.data(), static_cast<int>(scratch.size()));
            scratch.clear();
        }
        if (scratch.empty())
            scratch.push_back(a);
        scratch.push_back(b);
        if (b != points[i + 1]) {
            take(scratch.data(), static_cast<int>(scratch.size()));
            scratch.clear();
        }
    }
    if (scratch.size() > 1)
        take(scratch.data(), static_cast<int>(scratch.size()));
}
