/*
 * Turns curves into points and cuts points to a rectangle, for both bounds and painting.
 * FlattenArc asks MaxStretch how large the circle becomes on the target and picks its segment
 * count from that. ClipSegment serves the open runs of ClipRun, while ClipPolygon handles closed
 * shapes, which must stay closed along the rectangle's border. The methods keep no state; results
 * go into the caller's variables and buffers.
 */
#include "preview/pid_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Enough for a sheet-sized circle; more would only cost time.
constexpr int kMaxArcSegments = 1024;

} // namespace

double CPidGeometry::MaxStretch(const QTransform& t) {
    // The larger singular value of the linear part.
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double s = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    // The squared singular values have the sum s and the product det * det, so they are the roots
    // of a quadratic. Scales of 3 and 2 give s = 13, det = 6, root = 5 and a result of 3. The
    // clamp at 0 absorbs rounding when both values are equal.
    const double root = std::sqrt(std::max(0.0, s * s - 4 * det * det));
    return std::sqrt(std::max(0.0, (s + root) / 2));
}

void CPidGeometry::FlattenArc(double radius, double startDegrees, double sweepDegrees,
                              const QTransform& frame, const QTransform& toTarget, double tolerance,
                              std::vector<QPointF>& out) {
    // The frame applies first, then the target transform.
    const QTransform toOut = frame * toTarget;
    const double size = radius * MaxStretch(toOut);
    const double sweep = sweepDegrees * kPi / 180;
    int segments = 4;
    if (size > tolerance && std::isfinite(size)) {
        // The chord of angle step s strays r(1 - cos(s/2)) from the curve.
        const double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / size));
        // For size 100 and tolerance 0.25 the step is about 0.141, so a full turn takes 45
        // segments. The floor on step prevents a division by zero when tolerance / size is lost in
        // rounding.
        segments = static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-6)));
    }
    segments = std::clamp(segments, std::fabs(sweepDegrees) >= 359.999 ? 8 : 2, kMaxArcSegments);
    const double start = startDegrees * kPi / 180;
    out.reserve(out.size() + segments + 1);
    for (int i = 0; i <= segments; ++i) {
        const double angle = start + sweep * i / segments;
        out.push_back(toOut.map(QPointF(radius * std::cos(angle), radius * std::sin(angle))));
    }
}

bool CPidGeometry::ClipSegment(QPointF& a, QPointF& b, const QRectF& clip) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(),
                         clip.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // Both ends are computed from the original a. With a = (-5, 5), b = (15, 5) and a clip from 0
    // to 10, t0 = 0.25 and t1 = 0.75 give (0, 5) and (10, 5). An end already inside stays
    // untouched, which ClipRun relies on to join pieces.
    const QPointF from = a;
    if (t1 < 1)
        b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
    if (t0 > 0)
        a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
    return std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y());
}

void CPidGeometry::ClipPolygon(const QPointF* points, int count, const QRectF& clip,
                               std::vector<QPointF>& out) {
    // The points must not lie in out, which is overwritten here.
    out.assign(points, points + count);
    std::vector<QPointF> input;
    // Each edge of the rectangle: keep what lies on its inner side.
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        input.swap(out);
        out.clear();
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0:
                return p.x() >= clip.left();
            case 1:
                return p.x() <= clip.right();
            case 2:
                return p.y() >= clip.top();
            default:
                return p.y() <= clip.bottom();
            }
        };
        auto cut = [&](const QPointF& a, const QPointF& b) {
            double t = 0;
            switch (edge) {
            case 0:
                t = (clip.left() - a.x()) / (b.x() - a.x());
                break;
            case 1:
                t = (clip.right() - a.x()) / (b.x() - a.x());
                break;
            case 2:
                t = (clip.top() - a.y()) / (b.y() - a.y());
                break;
            default:
                t = (clip.bottom() - a.y()) / (b.y() - a.y());
                break;
            }
            return a + (b - a) * t;
        };
        const int n = static_cast<int>(input.size());
        for (int i = 0; i < n; ++i) {
            const QPointF& current = input[i];
            // The first point pairs with the last, which closes the ring.
            const QPointF& previous = input[(i + n - 1) % n];
            const bool in = inside(current), wasIn = inside(previous);
            // The ends lie on different sides, so cut does not divide by 0. The crossing goes in
            // before current to keep the ring's order.
            if (in != wasIn)
                out.push_back(cut(previous, current));
            if (in)
                out.push_back(current);
        }
    }
}
