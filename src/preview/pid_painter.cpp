#include "preview/pid_painter.h"

#include "preview/pid_geometry.h"
#include "preview/symbol_library.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPicture>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Curves stray at most this far from the true shape, in target units.
constexpr double kTolerance = 0.25;
// A line weight the file does not give, in millimetres.
constexpr double kDefaultWeightMm = 0.25;
// Texts are drawn a little narrower than the font, as CAD fonts are; by
// the painter, so that an SVG shows the same.
constexpr double kCondensed = 0.86;
// The heaviest line a sheet has, in millimetres (and 5 % of its short side).
constexpr double kMaxWeightMm = 5;

// Undoes the sRGB curve on each channel and adds the channels by weights that sum to 1, so black
// gives 0 and white 1.
double Luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A font with its metrics on the painter's device, measured once per size step.
struct CFontEntry {
    QFont m_font;
    double m_ascent = 0;
    double m_capHeight = 0;
    double m_lineSpacing = 0;
};

// The state of one Paint call.
class CPaintRun {
public:
    CPaintRun(const CPidDrawing& drawing, QPainter& painter, const QRectF& target, double minWidth,
              const QStringList& folders, CSymbolLibrary& library)
        : m_d(drawing), m_p(painter), m_minWidth(minWidth), m_folders(folders), m_library(library) {
        const QRectF sheet = drawing.Sheet();
        m_toTarget = CPidPainter::SheetToTarget(sheet, target);
        m_sheetRect = m_toTarget.mapRect(sheet);
        m_pixelsPerUnit = std::fabs(m_toTarget.m11());
        m_pixelsPerMm = m_pixelsPerUnit / drawing.MillimetresPerUnit();
        const QSizeF sheetMm = sheet.size() * drawing.MillimetresPerUnit();
        m_maxWeightMm = std::min(kMaxWeightMm, 0.05 * std::min(sheetMm.width(), sheetMm.height()));
        m_sheetColor = drawing.m_sheetColor.isValid() ? drawing.m_sheetColor : QColor(Qt::white);
        m_sheetColor.setAlpha(255);
        // Strokes may stand a little over the sheet's edge; nothing farther
        // reaches the painter.
        m_guard = m_sheetRect.adjusted(-16, -16, 16, 16);
        const QPaintDevice* device = painter.device();
        m_dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    }

    void Run() {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setRenderHint(QPainter::TextAntialiasing, true);
        m_p.fillRect(m_sheetRect, m_sheetColor);
        m_p.setClipRect(m_sheetRect, Qt::IntersectClip);
        for (const CPidDrawing::COp& op : m_d.m_ops) {
            if (!op.m_item) {
                const CPidPrimitive& primitive = m_d.m_primitives[op.m_index];
                Draw(primitive, m_d.m_presentations[primitive.m_presentation], m_toTarget);
                continue;
            }
            const CPidItem& item = m_d.m_items[op.m_index];
            const CPidSymbol* symbol = item.m_hasPosition ? m_d.SymbolOf(item) : nullptr;
            if (!symbol)
                continue;
            ++m_counts.m_items;
            if (symbol->m_primitiveCount == 0) {
                // An entry with nothing to draw and no symbol to look up is
                // drawn as nothing, as the writer meant (a pipe tee, say).
                if (symbol->m_registration.isEmpty())
                    continue;
                if (DrawFromLibrary(item, *symbol))
                    ++m_counts.m_fromLibrary;
                else {
                    DrawMissing(item, *symbol);
                    ++m_counts.m_missing;
                }
                continue;
            }
            ++m_counts.m_fromFile;
            const QTransform place = item.m_placement.Matrix() * m_toTarget;
            for (std::uint32_t i = 0; i < symbol->m_primitiveCount; ++i) {
                const CPidPrimitive& primitive = m_d.m_primitives[symbol->m_firstPrimitive + i];
                const std::uint32_t presentation = primitive.m_ownPresentation || !item.m_hasPresentation
                                                       ? primitive.m_presentation
                                                       : item.m_presentation;
                Draw(primitive, m_d.m_presentations[presentation], place);
            }
        }
        m_p.restore();
    }

    const CPidPaintCounts& Counts() const { return m_counts; }

private:
    // A library's symbol: its SVG's units are millimetres with Y down, about
    // its origin; the item places it like a catalogue symbol.
    bool DrawFromLibrary(const CPidItem& item, const CPidSymbol& symbol) {
        if (symbol.m_registration.isEmpty() || m_folders.isEmpty())
            return false;
        auto found = m_symbols.find(symbol.m_registration);
        if (found == m_symbols.end()) {
            CRunSymbol run;
            run.m_svg = m_library.Find(m_folders, symbol.m_registration);
            if (run.m_svg)
                run.m_picture = ThreadPicture(run.m_svg);
            found = m_symbols.insert(symbol.m_registration, run);
        }
        if (!found->m_svg)
            return false;
        const CSymbolSvg& svg = *found->m_svg;
        const double unit = svg.m_unitMm / m_d.MillimetresPerUnit();
        const QTransform place = QTransform::fromTranslate(-svg.m_origin.x(), -svg.m_origin.y()) *
                                 QTransform::fromScale(unit, -unit) * item.m_placement.Matrix() * m_toTarget;
        // Far off or absurdly scaled: nothing to see, nothing to cost.
        const QRectF bounds = place.mapRect(svg.m_bounds);
        if (!bounds.intersects(m_guard) || bounds.width() > 64 * m_guard.width() ||
            bounds.height() > 64 * m_guard.height())
            return true;
        // drawPicture keeps the painter's state but for the transform. It
        // scales a picture to the device's resolution (an SVG's is not the
        // screen's); the symbol's size is set here already.
        const QTransform before = m_p.worldTransform();
        const double dpi = m_p.device() ? m_p.device()->logicalDpiX() : 0;
        const double pictureDpi = found->m_picture->logicalDpiX();
        const double unscale = dpi > 0 && pictureDpi > 0 ? pictureDpi / dpi : 1;
        m_p.setWorldTransform(QTransform::fromScale(unscale, unscale) * place, true);
        m_p.drawPicture(QPointF(0, 0), *found->m_picture);
        m_p.setWorldTransform(before);
        return true;
    }

    // Where no symbol is found the item still shows: a light outline of its
    // extent, or a small square at its position, with its tag.
    void DrawMissing(const CPidItem& item, const CPidSymbol& symbol) {
        const QColor light = Luminance(m_sheetColor) > 0.4 ? QColor(140, 140, 140) : QColor(120, 120, 120);
        m_p.setPen(QPen(light, std::max(1.0, 0.25 * m_pixelsPerMm)));
        m_p.setBrush(Qt::NoBrush);
        QRectF box;
        if (!item.m_box.isNull() && item.m_box.width() > 0 && item.m_box.height() > 0)
            box = m_toTarget.mapRect(item.m_box);
        if (box.isNull() || !(box.width() < 4 * m_guard.width() && box.height() < 4 * m_guard.height())) {
            const QPointF at = m_toTarget.map(item.m_placement.m_location);
            const double side = std::max(3.0 * m_pixelsPerMm, 3.0);
            box = QRectF(at - QPointF(side / 2, side / 2), QSizeF(side, side));
        }
        if (!box.intersects(m_guard))
            return;
        m_p.drawRect(box);
        const QString tag = item.m_tag.isEmpty() ? symbol.m_registration : item.m_tag;
        const double pixels = 2.5 * m_pixelsPerMm;
        if (tag.isEmpty() || pixels < 4)
            return;
        m_p.setFont(Font(pixels).m_font);
        m_p.setPen(light);
        m_p.drawText(box.topRight() + QPointF(pixels * 0.2, -pixels * 0.2), tag.left(64));
    }

    QPen Pen(const CPidPresentation& p) const {
        double weight = kDefaultWeightMm * m_pixelsPerMm;
        if (p.m_lineWeight >= 0) {
            // A weight too heavy for the sheet is mostly millimetres written
            // in a drawing of metres; beyond that it is damaged.
            if (p.m_lineWeight * m_d.MillimetresPerUnit() <= m_maxWeightMm)
                weight = p.m_lineWeight * m_pixelsPerUnit;
            else if (p.m_lineWeight <= m_maxWeightMm)
                weight = p.m_lineWeight * m_pixelsPerMm;
        }
        const double width = std::max(weight, m_minWidth);
        QPen pen(CPidPainter::StrokeColor(p.m_color, m_sheetColor), width, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        if (p.m_lineType != CPidPresentation::Solid) {
            // Dashes sized on the sheet, in units of the pen's width, never
            // shorter than a few pixels.
            QVector<qreal> pattern = CPidPainter::DashPatternMm(p.m_lineType);
            for (int i = 0; i < pattern.size(); ++i)
                pattern[i] = std::max(pattern[i] * m_pixelsPerMm, i % 2 ? 2.5 : 1.0) / width;
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern(pattern);
        }
        return pen;
    }

    // The line may come out in several pieces, and a dash pattern starts afresh on each. The run
    // handed to the lambda is valid only during that call.
    void StrokeRun(const QPointF* points, int count) {
        CPidGeometry::ClipRun(points, count, m_guard, m_scratch,
                              [this](const QPointF* run, int n) { m_p.drawPolyline(run, n); });
    }

    // A fill keeps its colour even where it matches the sheet: a white disc
    // in a valve masks the lines behind it. Its edge is part of it.
    void FillPolygon(QPen pen, const QColor& fill) {
        CPidGeometry::ClipPolygon(m_mapped.data(), static_cast<int>(m_mapped.size()), m_guard, m_clipped);
        if (m_clipped.size() < 3)
            return;
        // The pen is a copy, so recolouring it and dropping its dashes stays local to this fill.
        pen.setColor(fill);
        pen.setStyle(Qt::SolidLine);
        m_p.setPen(pen);
        m_p.setBrush(fill);
        m_p.drawPolygon(m_clipped.data(), static_cast<int>(m_clipped.size()));
        m_p.setBrush(Qt::NoBrush);
    }

    void Draw(const CPidPrimitive& primitive, const CPidPresentation& presentation, const QTransform& t) {
        if (primitive.m_kind == CPidPrimitive::Text) {
            DrawText(primitive, presentation, t);
            return;
        }
        m_mapped.clear();
        switch (primitive.m_kind) {
        case CPidPrimitive::Polyline:
        case CPidPrimitive::Polygon:
            for (std::uint32_t i = 0; i < primitive.m_pointCount; ++i)
                m_mapped.push_back(t.map(m_d.m_points[primitive.m_firstPoint + i]));
            break;
        case CPidPrimitive::Circle:
        case CPidPrimitive::Arc:
            // Without a positive radius there is no curve to flatten.
            if (primitive.m_radius <= 0)
                return;
            CPidGeometry::FlattenArc(primitive.m_radius, primitive.m_startAngle, primitive.m_sweepAngle,
                                     primitive.m_frame.Matrix(), t, kTolerance, m_mapped);
            break;
        default:
            break;
        }
        // A single point leaves no mark.
        if (m_mapped.size() < 2)
            return;
        const QPen pen = Pen(presentation);
        const bool closed =
            primitive.m_kind == CPidPrimitive::Polygon || primitive.m_kind == CPidPrimitive::Circle;
        // Only closed shapes are filled; a polyline or arc marked as filled is still just stroked.
        if (closed && primitive.m_filled && m_mapped.size() >= 3) {
            FillPolygon(pen, presentation.m_color);
            return;
        }
        // The outline is drawn as an open run, so the edge back to the first point has to be
        // added. A full circle normally ends where it began and needs none.
        if (closed && m_mapped.front() != m_mapped.back())
            m_mapped.push_back(m_mapped.front());
        m_p.setPen(pen);
        StrokeRun(m_mapped.data(), static_cast<int>(m_mapped.size()));
    }

    // One family for every text: the CAD fonts files name are seldom
    // installed, and a file naming thousands of them must not cost thousands
    // of font look-ups.
    const CFontEntry& Font(double pixels) {
        // Sizes within 2 % share a font, so that a drawing has a few hundred
        // at most.
        const int step = static_cast<int>(std::lround(std::log(pixels) / std::log(1.02)));
        auto it = m_fonts.find(step);
        if (it != m_fonts.end())
            return it->second;
        CFontEntry entry;
        entry.m_font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        entry.m_font.setPointSizeF(std::pow(1.02, step) * 72.0 / m_dpi);
        entry.m_font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF metrics(entry.m_font, m_p.device());
        entry.m_ascent = metrics.ascent();
        entry.m_capHeight = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
        entry.m_lineSpacing = metrics.lineSpacing();
        return m_fonts.emplace(step, std::move(entry)).first->second;
    }

    void DrawText(const CPidPrimitive& text, const CPidPresentation& presentation, const QTransform& t) {
        if (text.m_text.trimmed().isEmpty() || text.m_height <= 0)
            return;
        const double angle = text.TextRadians();
        const QPointF anchorLocal = text.m_frame.m_location;
        const QPointF anchor = t.map(anchorLocal);
        QPointF along = t.map(anchorLocal + QPointF(std::cos(angle), std::sin(angle))) - anchor;
        const QPointF up = t.map(anchorLocal + QPointF(-std::sin(angle), std::cos(angle))) - anchor;
        double pixels = text.m_height * std::hypot(up.x(), up.y());
        // Too small to see, or absurdly large.
        if (!(pixels >= 1.0) || pixels > 4 * std::max(m_sheetRect.width(), m_sheetRect.height()))
            return;
        const double reach = pixels * (text.m_text.size() + 2);
        if (!m_guard.adjusted(-reach, -reach, reach, reach).contains(anchor))
            return;
        // Kept readable as the exporters draw it: a text that would read
        // downwards-left, (90, 270] degrees on the sheet, is turned by half a
        // turn about its box.
        CPidPrimitive::EHorizontal horizontal = text.m_horizontal;
        CPidPrimitive::EVertical vertical = text.m_vertical;
        double sheetDegrees = std::fmod(std::atan2(-along.y(), along.x()) * 180 / kPi + 360, 360);
        if (sheetDegrees > 90 + 1e-6 && sheetDegrees <= 270 + 1e-6) {
            along = -along;
            horizontal = horizontal == CPidPrimitive::Left    ? CPidPrimitive::Right
                         : horizontal == CPidPrimitive::Right ? CPidPrimitive::Left
                                                              : horizontal;
            vertical = vertical == CPidPrimitive::Top      ? CPidPrimitive::Bottom
                       : vertical == CPidPrimitive::Bottom ? CPidPrimitive::Top
                                                           : vertical;
        }
        const QStringList lines = text.m_text.split(QLatin1Char('\n'));
        // The box the file gives decides the size: the width along the
        // text, the height across it (a little wider or narrower glyphs
        // make up for a font other than the writer's).
        double stretch = kCondensed;
        double alongPixels = 0, acrossPixels = 0;
        BoxPixels(text, t, along, alongPixels, acrossPixels);
        if (alongPixels > 0) {
            const CFontEntry& natural = Font(pixels);
            const QFontMetricsF naturalMetrics(natural.m_font, m_p.device());
            double width = 0;
            for (const QString& line : lines)
                width = std::max(width, naturalMetrics.horizontalAdvance(line) * kCondensed);
            if (width > 0) {
                // A width alone keeps the height and makes the glyphs wider
                // or narrower.
                const double fit = alongPixels / width;
                double size = 1;
                if (acrossPixels > 0)
                    size = std::min(fit, acrossPixels / (natural.m_lineSpacing * lines.size()));
                size = std::clamp(size, 0.5, 3.0);
                stretch = kCondensed * std::clamp(fit / size, 0.7, 1.6);
                pixels *= size;
            }
        }
        const CFontEntry& font = Font(pixels);
        const QFontMetricsF metrics(font.m_font, m_p.device());
        const double block = font.m_lineSpacing * (lines.size() - 1);
        double baseline = 0; // of the first line, below the anchor
        switch (vertical) {
        case CPidPrimitive::Top:
            baseline = font.m_ascent;
            break;
        case CPidPrimitive::Middle:
            baseline = font.m_capHeight / 2 - block / 2;
            break;
        case CPidPrimitive::Bottom:
            baseline = -block;
            break;
        }
        m_p.save();
        m_p.translate(anchor);
        m_p.rotate(std::atan2(along.y(), along.x()) * 180 / kPi);
        m_p.scale(stretch, 1);
        m_p.setFont(font.m_font);
        m_p.setPen(CPidPainter::StrokeColor(presentation.m_color, m_sheetColor));
        for (const QString& line : lines) {
            double x = 0;
            if (horizontal != CPidPrimitive::Left) {
                const double width = metrics.horizontalAdvance(line);
                x = horizontal == CPidPrimitive::Center ? -width / 2 : -width;
            }
            m_p.drawText(QPointF(x, baseline), line);
            baseline += font.m_lineSpacing;
        }
        m_p.restore();
        ++m_counts.m_texts;
    }

    // The pixels of the text's box along its direction and across it; 0
    // when the file gives none to go by. A box counts where its height is
    // about the text's (some writers give one twice as high, loosely round
    // the text), a width only where it is plainly the string's (some give
    // one character's).
    void BoxPixels(const CPidPrimitive& text, const QTransform& t, const QPointF& along, double& alongPixels,
                   double& acrossPixels) const {
        alongPixels = acrossPixels = 0;
        if (!text.m_box.isNull()) {
            QRectF box = t.mapRect(text.m_box);
            if (std::fabs(along.x()) < std::fabs(along.y()))
                box = QRectF(box.top(), box.left(), box.height(), box.width());
            const QPointF o = t.map(QPointF(0, 0)), h = t.map(QPointF(0, text.m_height)) - o;
            const double lines = text.m_text.count(QLatin1Char('\n')) + 1;
            const double ratio = box.height() / (std::hypot(h.x(), h.y()) * lines);
            if (ratio >= 0.8 && ratio <= 1.5) {
                alongPixels = box.width();
                acrossPixels = box.height();
                return;
            }
        }
        if (text.m_width < 1.5 * text.m_height)
            return;
        const QPointF o = t.map(QPointF(0, 0)), x = t.map(QPointF(text.m_width, 0)) - o;
        alongPixels = std::hypot(x.x(), x.y());
    }

    struct CRunSymbol {
        std::shared_ptr<const CSymbolSvg> m_svg;
        std::shared_ptr<QPicture> m_picture;
    };

    // The thread's own picture of a symbol: playing one picture on two
    // threads at once is not safe, and making one checks its data, which
    // costs more than a small symbol's drawing.
    static std::shared_ptr<QPicture> ThreadPicture(const std::shared_ptr<const CSymbolSvg>& svg) {
        struct CKept {
            std::shared_ptr<const CSymbolSvg> m_svg; // keeps the key alive
            std::shared_ptr<QPicture> m_picture;     // and runs keep theirs
        };
        thread_local std::map<const CSymbolSvg*, CKept> pictures;
        auto it = pictures.find(svg.get());
        if (it != pictures.end())
            return it->second.m_picture;
        // Symbols read anew leave old ones here: a bound keeps it small.
        if (pictures.size() >= 4096)
            pictures.clear();
        CKept& kept = pictures[svg.get()];
        kept.m_svg = svg;
        kept.m_picture = std::make_shared<QPicture>();
        kept.m_picture->setData(svg->m_picture.constData(), static_cast<uint>(svg->m_picture.size()));
        return kept.m_picture;
    }

    const CPidDrawing& m_d;
    QPainter& m_p;
    double m_minWidth;
    const QStringList& m_folders;
    CSymbolLibrary& m_library;
    QHash<QString, CRunSymbol> m_symbols;
    CPidPaintCounts m_counts;
    QTransform m_toTarget;
    QRectF m_sheetRect;
    QRectF m_guard;
    QColor m_sheetColor;
    double m_pixelsPerUnit = 1;
    double m_pixelsPerMm = 1;
    double m_maxWeightMm = kMaxWeightMm;
    int m_dpi = 96;
    // The current primitive's points in target units, refilled by Draw.
    std::vector<QPointF> m_mapped;
    std::vector<QPointF> m_clipped;
    // Must be separate from m_mapped, which ClipRun reads while it fills this.
    std::vector<QPointF> m_scratch;
    // Keyed by the size step of Font. It lasts for one run, as the metrics belong to that run's
    // device.
    std::map<int, CFontEntry> m_fonts;
};

} // namespace

// Expects a normalised sheet, whose bottom() is its largest Y. An empty one gives the identity. A
// 100 by 50 sheet in a 200 by 200 target at the origin gets scale min(2, 4) = 2 and top = 50, so
// sheet Y 50 lands at 50 and Y 0 at 150.
QTransform CPidPainter::SheetToTarget(const QRectF& sheet, const QRectF& target) {
    if (sheet.width() <= 0 || sheet.height() <= 0)
        return QTransform();
    const double scale = std::min(target.width() / sheet.width(), target.height() / sheet.height());
    const double width = sheet.width() * scale, height = sheet.height() * scale;
    const double left = target.left() + (target.width() - width) / 2;
    const double top = target.top() + (target.height() - height) / 2;
    // x' = left + (x - minX) * s;  y' = top + (maxY - y) * s
    return QTransform(scale, 0, 0, -scale, left - sheet.left() * scale, top + sheet.bottom() * scale);
}

QVector<qreal> CPidPainter::DashPatternMm(CPidPresentation::ELineType type) {
    constexpr qreal dot = 0.3, shortDash = 1.5, dash = 3, longDash = 6, gap = 1.5;
    switch (type) {
    case CPidPresentation::Solid:
        return {};
    case CPidPresentation::Dotted:
        return {dot, gap};
    case CPidPresentation::Dashed:
        return {dash, gap};
    case CPidPresentation::LongDash:
        return {longDash, gap};
    case CPidPresentation::LongShort:
        return {longDash, gap, shortDash, gap};
    case CPidPresentation::ShortDash:
        return {shortDash, gap};
    case CPidPresentation::LongShortShort:
        return {longDash, gap, shortDash, gap, shortDash, gap};
    case CPidPresentation::DashShort:
        return {dash, gap, shortDash, gap};
    }
    return {};
}

// Returns a colour that stands out from the sheet, unchanged if its contrast is already 1.6 or
// more.
QColor CPidPainter::StrokeColor(const QColor& stroke, const QColor& sheet) {
    if (Contrast(stroke, sheet) >= 1.6)
        return stroke;
    const bool lightSheet = Luminance(sheet) > 0.4;
    // Greys have hardly any hue to keep, so they go straight to black or white.
    if (stroke.hsvSaturationF() < 0.25)
        return lightSheet ? QColor(Qt::black) : QColor(Qt::white);
    if (lightSheet) {
        // The same hue, darker: lime becomes green, aqua teal, yellow olive.
        return QColor::fromRgbF(stroke.redF() * 0.5f, stroke.greenF() * 0.5f, stroke.blueF() * 0.5f);
    }
    // On a dark sheet each channel moves halfway to 1: (0, 0, 0.5) becomes (0.5, 0.5, 0.75).
    return QColor::fromRgbF(0.5f + stroke.redF() * 0.5f, 0.5f + stroke.greenF() * 0.5f,
                            0.5f + stroke.blueF() * 0.5f);
}

CPidPaintCounts CPidPainter::Paint(const CPidDrawing& drawing, QPainter& painter,
                                   const QRectF& target) const {
    if (!painter.isActive() || target.width() <= 0 || target.height() <= 0)
        return {};
    CPaintRun run(drawing, painter, target, m_minLineWidth, m_symbolFolders,
                  m_library ? *m_library : CSymbolLibrary::Shared());
    run.Run();
    return run.Counts();
}
