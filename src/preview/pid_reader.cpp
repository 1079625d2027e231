/*
 * Turns the XML of a plant drawing into a CPidDrawing in one streaming pass. ReadFile checks the
 * path and size and loads the bytes, Read mends stray bytes, and CParse::Run feeds the tokens to
 * Start and End, which push and pop one frame per element so that the stack mirrors the nesting.
 * Points, primitives, items and presentations go into flat arrays of the drawing and refer to each
 * other by index, while m_ops keeps the order of painting. A child is understood by its parent's
 * role first and its own name second. Any failure leaves an empty drawing and a reason in error.
 */
#include "preview/pid_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>
#include <vector>

namespace {

using L1 = QLatin1StringView;

// Coordinates beyond this are taken as garbage: products of two such values
// with scales stay finite.
constexpr double kMaxCoordinate = 1e12;
// Scales get a tighter bound than coordinates: 1e12 times 1e6 is 1e18, well within a double.
constexpr double kMaxScale = 1e6;

// Start gives each element its role from its name and its parent's role; the role then decides how
// the children are read and what End has left to do.
enum class ERole : std::uint8_t {
    Ignore, // nothing below matters
    Plain,  // no meaning of its own; its children may have one
    Root,
    PlantInformation,
    Drawing,
    Extent,
    BoxExtent, // a Text's or an item's own box
    Catalogue,
    Symbol,
    SymbolAttributes, // a catalogue entry's GenericAttributes
    Item,
    Position,
    Primitive,
    CurveCircle, // the Circle of a TrimmedCurve: fills in the arc
};

// One open element. A new frame copies its parent's presentation index, so a style reaches the
// elements that start after it was read and not the ones before.
struct CFrame {
    ERole m_role = ERole::Plain;
    // Set for a BoxExtent too, where it tells an item's box from a text's.
    ERole m_ownerRole = ERole::Plain;   // a Position's owner
    std::uint32_t m_index = 0;          // item or primitive
    std::uint32_t m_presentation = 0;   // what primitives below inherit
    std::uint32_t m_firstPrimitive = 0; // an item's: primitives read since belong to it
};

bool Number(QStringView text, double& value, double limit = kMaxCoordinate) {
    if (text.isEmpty())
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > limit)
        return false;
    value = v;
    return true;
}

// A missing, malformed or out-of-range attribute gives the fallback, so one bad number does not
// fail the file.
double NumberOr(const QXmlStreamAttributes& attributes, QLatin1StringView name, double fallback,
                double limit = kMaxCoordinate) {
    double value = fallback;
    Number(attributes.value(name), value, limit);
    return value;
}

// The shifts round down: 1,572,864 bytes give "1 MB".
QString SizeText(std::int64_t bytes) {
    if (bytes >= (1 << 20))
        return QStringLiteral("%L1 MB").arg(bytes >> 20);
    if (bytes >= 1024)
        return QStringLiteral("%L1 KB").arg(bytes >> 10);
    return QStringLiteral("%L1 bytes").arg(bytes);
}

// What drawing a primitive costs, in points and characters.
std::int64_t Cost(const CPidPrimitive& p) {
    // The 1 makes a primitive without points or text count as well. A polyline of four points
    // costs 5, a text of ten characters 11.
    return 1 + p.m_pointCount + p.m_text.size();
}

bool Is(QStringView name, QStringView what) {
    return name == what;
}

// Accepts a number or a name in any case; what it does not know becomes Solid, so an odd line type
// still draws.
CPidPresentation::ELineType LineType(QStringView text) {
    using P = CPidPresentation;
    const QString t = text.trimmed().toString().toLower();
    bool number = false;
    const int n = t.toInt(&number);
    // The number is taken as the enumerator's own value, so reordering ELineType would change what
    // files mean.
    if (number)
        return n >= 0 && n <= P::DashShort ? static_cast<P::ELineType>(n) : P::Solid;
    if (t.isEmpty() || t == u"solid" || t == u"continuous")
        return P::Solid;
    if (t.startsWith(u"dot"))
        return P::Dotted;
    // These names have to be tested before the "dash" prefix below, which would turn "dashdot"
    // into Dashed.
    if (t == u"dashdot" || t == u"dash dot" || t == u"center" || t == u"centre")
        return P::LongShort;
    if (t == u"dashdotdot" || t == u"dash dot dot" || t == u"phantom")
        return P::LongShortShort;
    if (t.startsWith(u"dash") || t == u"hidden")
        return P::Dashed;
    return P::Solid;
}

// Parses one document into one drawing. It keeps references to the limits and the drawing, so both
// must outlive it, and its state is not reset between runs. The root frame starts with
// presentation 0, so the drawing must hold that entry before parsing begins.
class CParse {
public:
    CParse(const CPreviewLimits& limits, CPidDrawing& drawing) : m_limits(limits), m_d(drawing) {}

    bool Run(const QByteArray& bytes, QString& error);

private:
    bool Start(QString& error);
    void End();
    void ReadPresentation(const QXmlStreamAttributes& a, CFrame& parent);
    void ReadPositionPart(QStringView name, const QXmlStreamAttributes& a, const CFrame& position);
    std::uint32_t AddPrimitive(CPidPrimitive::EKind kind, const CFrame& parent, bool filled);
    void ReadText(const QXmlStreamAttributes& a, CPidPrimitive& text);
    CPidPlacement* PlacementOf(ERole role, std::uint32_t index);
    void MoveLocalGeometry(const CFrame& frame);

    const CPreviewLimits& m_limits;
    CPidDrawing& m_d;
    QXmlStreamReader m_reader;
    std::vector<CFrame> m_stack;
    std::int64_t m_elements = 0;
    // The catalogue entry being read.
    bool m_inSymbol = false;
    QString m_symbolName;
    QString m_symbolRegistration;
    // Where the entry's primitives begin in m_primitives; End takes the count from the array's
    // size by then.
    std::uint32_t m_symbolFirst = 0;
    // Set once PlantInformation's own Units were understood, so that a later UnitsOfMeasure does
    // not override them.
    bool m_unitsGiven = false;
};

// The pointer leads into a vector of the drawing and is good only until the next item or primitive
// is added. A CurveCircle shares its arc's index, so the circle's Position places the arc.
CPidPlacement* CParse::PlacementOf(ERole role, std::uint32_t index) {
    if (role == ERole::Item)
        return &m_d.m_items[index].m_placement;
    if (role == ERole::Primitive || role == ERole::CurveCircle)
        return &m_d.m_primitives[index].m_frame;
    return nullptr;
}

// Copies the inherited presentation, overlays the attributes that are given and appends the result
// as a new entry. The parent's frame on the stack is then pointed at it, which is how later
// children inherit it; an attribute that is absent or unreadable keeps the inherited value.
void CParse::ReadPresentation(const QXmlStreamAttributes& a, CFrame& parent) {
    CPidPresentation p = m_d.m_presentations[parent.m_presentation];
    bool colour = false;
    double r = 0, g = 0, b = 0;
    const bool hasR = Number(a.value(L1("R")), r), hasG = Number(a.value(L1("G")), g),
               hasB = Number(a.value(L1("B")), b);
    // One channel is enough; the others count as 0. R=128 alone exceeds 1, so the scale is 255 and
    // red becomes about 0.5, while 1, 1, 1 stays white on the scale of 1.
    if (hasR || hasG || hasB) {
        // Some writers give 0..255.
        const double scale = (r > 1 || g > 1 || b > 1) ? 255.0 : 1.0;
        auto unit = [scale](double v) { return std::clamp(v / scale, 0.0, 1.0); };
        p.m_color = QColor::fromRgbF(float(unit(r)), float(unit(g)), float(unit(b)));
        colour = true;
    } else {
        const QStringView name = a.value(L1("Color")).trimmed();
        if (!name.isEmpty()) {
            const QColor named = QColor::fromString(name.toString().toLower());
            if (named.isValid()) {
                p.m_color = named;
                colour = true;
            }
        }
    }
    // The drawing's own presentation colours the sheet and nothing else. Returning before the
    // append keeps the lines below from inheriting the background's colour.
    if (parent.m_role == ERole::Drawing) {
        if (colour)
            m_d.m_sheetColor = p.m_color;
        return;
    }
    double weight = 0;
    if (Number(a.value(L1("LineWeight")), weight) && weight >= 0)
        p.m_lineWeight = weight;
    if (a.hasAttribute(L1("LineType")) && !a.value(L1("LineType")).trimmed().isEmpty())
        p.m_lineType = LineType(a.value(L1("LineType")));

    const auto index = static_cast<std::uint32_t>(m_d.m_presentations.size());
    m_d.m_presentations.push_back(p);
    parent.m_presentation = index;
    if (parent.m_role == ERole::Primitive) {
        m_d.m_primitives[parent.m_index].m_presentation = index;
        m_d.m_primitives[parent.m_index].m_ownPresentation = true;
    } else if (parent.m_role == ERole::CurveCircle) {
        CPidPrimitive& arc = m_d.m_primitives[parent.m_index];
        // The curve's own presentation wins over its circle's in either order: if it came first
        // the circle's is skipped here, and if it comes later the Primitive branch above
        // overwrites.
        if (!arc.m_ownPresentation) {
            arc.m_presentation = index;
            arc.m_ownPresentation = true;
        }
    } else if (parent.m_role == ERole::Item) {
        m_d.m_items[parent.m_index].m_presentation = index;
        m_d.m_items[parent.m_index].m_hasPresentation = true;
    }
}

// Handles one child of a Position. A part that is absent leaves the placement's default, and a
// single missing number takes the fallback given here.
void CParse::ReadPositionPart(QStringView name, const QXmlStreamAttributes& a, const CFrame& position) {
    CPidPlacement* placement = PlacementOf(position.m_ownerRole, position.m_index);
    if (!placement)
        return;
    if (Is(name, u"Location")) {
        placement->m_location = QPointF(NumberOr(a, L1("X"), 0), NumberOr(a, L1("Y"), 0));
        if (position.m_ownerRole == ERole::Item)
            m_d.m_items[position.m_index].m_hasPosition = true;
    } else if (Is(name, u"Reference")) {
        // Falls back to (1, 0), the direction of the x axis, so an unreadable Reference does not
        // become a zero vector.
        placement->m_reference = QPointF(NumberOr(a, L1("X"), 1), NumberOr(a, L1("Y"), 0));
    } else if (Is(name, u"Axis")) {
        placement->m_mirrored = NumberOr(a, L1("Z"), 1) < 0;
    }
}

// The caller's Coordinate children append to the shared m_points, so the array's end at this
// moment is where the primitive's points will start. The returned index stays valid as the vector
// grows, unlike a reference.
std::uint32_t CParse::AddPrimitive(CPidPrimitive::EKind kind, const CFrame& parent, bool filled) {
    CPidPrimitive primitive;
    primitive.m_kind = kind;
    primitive.m_filled = filled;
    primitive.m_presentation = parent.m_presentation;
    primitive.m_firstPoint = static_cast<std::uint32_t>(m_d.m_points.size());
    const auto index = static_cast<std::uint32_t>(m_d.m_primitives.size());
    m_d.m_primitives.push_back(std::move(primitive));
    // A catalogue entry's primitives get no operation of their own; they are reached through the
    // items that use the symbol.
    if (!m_inSymbol)
        m_d.m_ops.push_back({false, index});
    return index;
}

void CParse::ReadText(const QXmlStreamAttributes& a, CPidPrimitive& text) {
    // The replacements below take the pairs first; with single carriage returns first, one "\r\n"
    // would become two line breaks.
    text.m_text = a.value(L1("String")).toString();
    // Writers break lines with carriage returns (&#xD;), line feeds or both.
    text.m_text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.m_text.size() > m_limits.m_maxTextLength)
        text.m_text.truncate(m_limits.m_maxTextLength);
    text.m_height = std::fabs(NumberOr(a, L1("Height"), 0));
    text.m_width = std::fabs(NumberOr(a, L1("Width"), 0));
    // The flag keeps a given angle of 0 apart from no angle at all.
    double angle = 0;
    if (Number(a.value(L1("TextAngle")), angle, 1e6)) {
        text.m_textAngle = angle;
        text.m_hasTextAngle = true;
    }
    // One word holds both directions: "CenterTop" gives Center and Top, "LeftCenter" gives Middle.
    // The length test below keeps a plain "center", six letters long, from also setting the
    // vertical.
    const QString justification = a.value(L1("Justification")).trimmed().toString().toLower();
    if (justification.startsWith(u"center") || justification.startsWith(u"centre"))
        text.m_horizontal = CPidPrimitive::Center;
    else if (justification.startsWith(u"right"))
        text.m_horizontal = CPidPrimitive::Right;
    if (justification.endsWith(u"top"))
        text.m_vertical = CPidPrimitive::Top;
    else if (justification.size() > 6 &&
             (justification.endsWith(u"center") || justification.endsWith(u"centre") ||
              justification.endsWith(u"middle")))
        text.m_vertical = CPidPrimitive::Middle;
}

// Returns true after pushing exactly one frame, which End pops again; that balance holds for
// ignored elements too. On false, error is set and nothing was pushed, so parsing must stop there.
bool CParse::Start(QString& error) {
    const QStringView name = m_reader.name();
    if (++m_elements > m_limits.m_maxElements) {
        error = QStringLiteral("it has more than %L1 elements").arg(m_limits.m_maxElements);
        return false;
    }
    const auto parts =
        static_cast<std::int64_t>(m_d.m_primitives.size() + m_d.m_items.size() + m_d.m_presentations.size());
    if (parts > m_limits.m_maxParts) {
        error = QStringLiteral("it has more than %L1 things to draw").arg(m_limits.m_maxParts);
        return false;
    }
    // The stack's size is the number of elements still open around this one, so at most m_maxDepth
    // are open at a time.
    if (static_cast<int>(m_stack.size()) >= m_limits.m_maxDepth) {
        error = QStringLiteral("it nests elements deeper than %1 levels").arg(m_limits.m_maxDepth);
        return false;
    }
    if (m_stack.empty()) {
        if (!Is(name, u"PlantModel")) {
            error = QStringLiteral("it is not a P&ID exchange file (its root is <%1>, not <PlantModel>)")
                        .arg(name.left(64).toString());
            return false;
        }
        m_stack.push_back({ERole::Root, ERole::Plain, 0, 0});
        return true;
    }
    // This refers into m_stack, so the push has to be the last step: it may move the frames. It
    // must not be a copy either, since ReadPresentation changes the stored frame.
    CFrame& parent = m_stack.back();
    CFrame frame{ERole::Plain, ERole::Plain, 0, parent.m_presentation};
    const ERole role = parent.m_role;
    // Ignore passes down to everything below. A Position's children are read here and then ignored
    // in turn, so nothing nested inside a Location counts.
    if (role == ERole::Ignore || role == ERole::Position) {
        frame.m_role = ERole::Ignore;
        if (role == ERole::Position)
            ReadPositionPart(name, m_reader.attributes(), parent);
        m_stack.push_back(frame);
        return true;
    }
    if (role == ERole::Extent || role == ERole::BoxExtent) {
        const QXmlStreamAttributes a = m_reader.attributes();
        QRectF& box = role == ERole::Extent               ? m_d.m_extent
                      : parent.m_ownerRole == ERole::Item ? m_d.m_items[parent.m_index].m_box
                                                          : m_d.m_primitives[parent.m_index].m_box;
        // Each setter moves one corner and leaves the other, so Min and Max may come in either
        // order. Min (10, 20) and Max (50, 60) give a box of 40 by 40 whose top is the smaller y.
        // A corner with an unreadable number is skipped.
        double x = 0, y = 0;
        if (Number(a.value(L1("X")), x) && Number(a.value(L1("Y")), y)) {
            if (Is(name, u"Min"))
                box.setTopLeft(QPointF(x, y));
            else if (Is(name, u"Max"))
                box.setBottomRight(QPointF(x, y));
        }
        frame.m_role = ERole::Ignore;
        m_stack.push_back(frame);
        return true;
    }

    // Has to come before the branch that ignores GenericAttributes, because a catalogue entry's
    // registration number sits inside them. The first value that is not empty is kept.
    if (role == ERole::Symbol && Is(name, u"GenericAttributes")) {
        frame.m_role = ERole::SymbolAttributes;
    } else if (role == ERole::SymbolAttributes) {
        const QXmlStreamAttributes a = m_reader.attributes();
        if (Is(name, u"GenericAttribute") && m_symbolRegistration.isEmpty() &&
            a.value(L1("Name")).compare(u"SymbolRegistrationNumberAssignmentClass", Qt::CaseInsensitive) == 0)
            m_symbolRegistration = a.value(L1("Value")).trimmed().left(200).toString();
        frame.m_role = ERole::Ignore;
    } else if (Is(name, u"GenericAttributes") || Is(name, u"ConnectionPoints") || Is(name, u"Association") ||
               Is(name, u"PersistentID") || Is(name, u"MetaData")) {
        frame.m_role = ERole::Ignore;
    } else if (Is(name, u"Presentation")) {
        ReadPresentation(m_reader.attributes(), parent);
        frame.m_role = ERole::Ignore;
    } else if (Is(name, u"Position")) {
        // Lines and polygons carry their coordinates themselves, and an arc takes its centre from
        // the Circle inside it, so a Position directly under those is ignored.
        const bool owned =
            role == ERole::Item || role == ERole::CurveCircle ||
            (role == ERole::Primitive && (m_d.m_primitives[parent.m_index].m_kind == CPidPrimitive::Circle ||
                                          m_d.m_primitives[parent.m_index].m_kind == CPidPrimitive::Text));
        frame.m_role = owned ? ERole::Position : ERole::Ignore;
        frame.m_ownerRole = role;
        frame.m_index = parent.m_index;
    } else if (Is(name, u"Coordinate")) {
        // Coordinates count for polylines and polygons. A point with an unreadable x or y is left
        // out, and the outline then joins its neighbours.
        if (role == ERole::Primitive) {
            CPidPrimitive& primitive = m_d.m_primitives[parent.m_index];
            if (primitive.m_kind == CPidPrimitive::Polyline || primitive.m_kind == CPidPrimitive::Polygon) {
                const QXmlStreamAttributes a = m_reader.attributes();
                double x = 0, y = 0;
                if (Number(a.value(L1("X")), x) && Number(a.value(L1("Y")), y)) {
                    if (static_cast<std::int64_t>(m_d.m_points.size()) >= m_limits.m_maxPoints) {
                        error = QStringLiteral("it has more than %L1 points").arg(m_limits.m_maxPoints);
                        return false;
                    }
                    m_d.m_points.emplace_back(x, y);
                    ++primitive.m_pointCount;
                }
            }
        }
        frame.m_role = ERole::Ignore;
    } else if (role == ERole::Root && Is(name, u"PlantInformation")) {
        const QXmlStreamAttributes a = m_reader.attributes();
        m_d.m_units = a.value(L1("Units")).toString();
        // 0 means the unit is not known; the drawing then keeps the factor it has.
        const double mm = CPidReader::MillimetresPerUnit(m_d.m_units);
        if (mm > 0) {
            m_d.m_mmPerUnit = mm;
            m_unitsGiven = true;
        }
        frame.m_role = ERole::PlantInformation;
    } else if (role == ERole::PlantInformation && Is(name, u"UnitsOfMeasure")) {
        const QString distance = m_reader.attributes().value(L1("Distance")).toString();
        const double mm = CPidReader::MillimetresPerUnit(distance);
        if (!m_unitsGiven && mm > 0) {
            m_d.m_mmPerUnit = mm;
            if (m_d.m_units.isEmpty())
                m_d.m_units = distance;
        }
        frame.m_role = ERole::Ignore;
    } else if (Is(name, u"Extent") &&
               (role == ERole::Item || (role == ERole::Primitive &&
                                        m_d.m_primitives[parent.m_index].m_kind == CPidPrimitive::Text))) {
        frame.m_role = ERole::BoxExtent;
        frame.m_ownerRole = role;
        frame.m_index = parent.m_index;
    } else if (Is(name, u"Extent")) {
        // The drawing's extent is the sheet; the model's is a fallback.
        const bool sheet = role == ERole::Drawing || (role == ERole::Root && !m_d.m_hasExtent);
        // Starting from an empty box keeps a corner of the model's extent from surviving in the
        // drawing's. A model extent that comes after the drawing's is ignored, because m_hasExtent
        // is set by then.
        if (sheet) {
            m_d.m_extent = QRectF();
            m_d.m_hasExtent = true;
        }
        frame.m_role = sheet ? ERole::Extent : ERole::Ignore;
    } else if (role == ERole::Root && Is(name, u"Drawing")) {
        const QXmlStreamAttributes a = m_reader.attributes();
        m_d.m_title = a.value(L1("Title")).toString();
        if (m_d.m_title.isEmpty())
            m_d.m_title = a.value(L1("Name")).toString();
        m_d.m_title.truncate(m_limits.m_maxTextLength);
        frame.m_role = ERole::Drawing;
    } else if (role == ERole::Root && Is(name, u"ShapeCatalogue")) {
        frame.m_role = ERole::Catalogue;
    } else if (role == ERole::Catalogue) {
        // Until End closes this entry, new primitives get no operation and no items are created,
        // so the catalogue does not paint itself onto the sheet.
        m_inSymbol = true;
        m_symbolName = m_reader.attributes().value(L1("ComponentName")).toString();
        m_symbolRegistration.clear();
        m_symbolFirst = static_cast<std::uint32_t>(m_d.m_primitives.size());
        frame.m_role = ERole::Symbol;
    } else if (Is(name, u"Line") || Is(name, u"PolyLine") || Is(name, u"CenterLine") || Is(name, u"Shape")) {
        const QStringView filled = m_reader.attributes().value(L1("Filled"));
        // The kind and the filling are separate: a Shape is a Polygon even when unfilled, and a
        // line marked Solid becomes a filled Polygon.
        const bool solid = filled.compare(u"Solid", Qt::CaseInsensitive) == 0;
        const auto kind = Is(name, u"Shape") || solid ? CPidPrimitive::Polygon : CPidPrimitive::Polyline;
        frame.m_role = ERole::Primitive;
        frame.m_index = AddPrimitive(kind, parent, solid);
    } else if (Is(name, u"Circle") && role == ERole::Primitive &&
               m_d.m_primitives[parent.m_index].m_kind == CPidPrimitive::Arc) {
        // This circle is not drawn itself. It lends the arc its radius, and its frame carries the
        // arc's index so that its Position and Presentation reach the arc.
        m_d.m_primitives[parent.m_index].m_radius =
            std::fabs(NumberOr(m_reader.attributes(), L1("Radius"), 0));
        frame.m_role = ERole::CurveCircle;
        frame.m_index = parent.m_index;
    } else if (Is(name, u"Circle")) {
        const QXmlStreamAttributes a = m_reader.attributes();
        const bool solid = a.value(L1("Filled")).compare(u"Solid", Qt::CaseInsensitive) == 0;
        frame.m_role = ERole::Primitive;
        frame.m_index = AddPrimitive(CPidPrimitive::Circle, parent, solid);
        m_d.m_primitives[frame.m_index].m_radius = std::fabs(NumberOr(a, L1("Radius"), 0));
    } else if (Is(name, u"TrimmedCurve")) {
        const QXmlStreamAttributes a = m_reader.attributes();
        frame.m_role = ERole::Primitive;
        frame.m_index = AddPrimitive(CPidPrimitive::Arc, parent, false);
        CPidPrimitive& arc = m_d.m_primitives[frame.m_index];
        const double start = NumberOr(a, L1("StartAngle"), 0, 1e6),
                     end = NumberOr(a, L1("EndAngle"), 360, 1e6);
        // Brings the sweep into the range above 0 up to 360. From 270 to 90 the remainder is -180,
        // which becomes 180; from 0 to 360 it is 0, which becomes a full circle, as do equal
        // angles.
        double sweep = std::fmod(end - start, 360.0);
        if (sweep <= 0)
            sweep += 360;
        arc.m_startAngle = std::fmod(start, 360.0);
        arc.m_sweepAngle = sweep;
    } else if (Is(name, u"Text") ||
               (Is(name, u"Label") && m_reader.attributes().hasAttribute(L1("String")))) {
        // A Label counts as text when it has a String; without one it can still become an item
        // further down.
        frame.m_role = ERole::Primitive;
        frame.m_index = AddPrimitive(CPidPrimitive::Text, parent, false);
        ReadText(m_reader.attributes(), m_d.m_primitives[frame.m_index]);
    } else if (Is(name, u"Scale") && role == ERole::Item) {
        const QXmlStreamAttributes a = m_reader.attributes();
        CPidPlacement& placement = m_d.m_items[parent.m_index].m_placement;
        // A missing or oversized factor becomes 1, not a clamped value.
        placement.m_scaleX = NumberOr(a, L1("X"), 1, kMaxScale);
        placement.m_scaleY = NumberOr(a, L1("Y"), 1, kMaxScale);
        frame.m_role = ERole::Ignore;
    } else if (!m_inSymbol && (m_reader.attributes().hasAttribute(L1("ComponentName")) ||
                               m_reader.attributes().hasAttribute(L1("ID")))) {
        // Items name their symbol; some writers draw an item's geometry
        // right under it and name none.
        const QXmlStreamAttributes a = m_reader.attributes();
        CPidItem item;
        item.m_componentName = a.value(L1("ComponentName")).toString();
        item.m_element = name.toString();
        item.m_id = a.value(L1("ID")).left(m_limits.m_maxTextLength).toString();
        item.m_tag = a.value(L1("TagName")).trimmed().left(m_limits.m_maxTextLength).toString();
        frame.m_role = ERole::Item;
        frame.m_index = static_cast<std::uint32_t>(m_d.m_items.size());
        // Primitives are appended in document order, so when the item ends, those from this index
        // to the end of the array were read below it, nested items' included.
        frame.m_firstPrimitive = static_cast<std::uint32_t>(m_d.m_primitives.size());
        m_d.m_items.push_back(std::move(item));
        // Queued before the children are read, so the item's operation comes ahead of those of the
        // geometry below it.
        m_d.m_ops.push_back({true, frame.m_index});
    }
    // An element that matched no branch goes on as Plain with the inherited presentation, so
    // geometry inside unknown wrappers is still found.
    m_stack.push_back(frame);
    return true;
}

// One writer gives the lines under a label relative to the label's
// position, and its text at the origin of the item labelled; the label's
// own extent, in sheet coordinates, shows it. Lines that lie outside it and
// inside it once moved by the position are moved; a text without a box of
// its own that stands outside it is put at the label's position.
void CParse::MoveLocalGeometry(const CFrame& frame) {
    // Runs when the item has ended, since the decision needs its position, its box and the lines
    // below it together.
    const CPidItem& item = m_d.m_items[frame.m_index];
    if (!item.m_hasPosition || item.m_box.isNull())
        return;
    // A margin of 2% of the longer side, so that lines on the box's edge count as inside: a box of
    // 100 by 50 is widened by 2 on each side.
    const double reach = 0.02 * std::max({item.m_box.width(), item.m_box.height(), 1e-9});
    const QRectF box = item.m_box.adjusted(-reach, -reach, reach, reach);
    const QPointF by = item.m_placement.m_location;
    std::vector<std::uint32_t> lines, texts;
    bool moveLines = true;
    for (auto i = frame.m_firstPrimitive; i < m_d.m_primitives.size(); ++i) {
        const CPidPrimitive& p = m_d.m_primitives[i];
        // Texts end before their item, so End has already emptied the boxes that do not fit their
        // text; an empty box here means there is none to rely on.
        if (p.m_kind == CPidPrimitive::Text) {
            if (p.m_box.isNull() && !box.contains(p.m_frame.m_location))
                texts.push_back(i);
            continue;
        }
        if (p.m_kind != CPidPrimitive::Polyline && p.m_kind != CPidPrimitive::Polygon)
            continue;
        // With the label at (200, 100) and a box from (190, 90) to (260, 130), a line from (0, 0)
        // to (40, 10) lies outside, and moved it runs from (200, 100) to (240, 110), inside. A
        // line without points passes both tests and so does not block the others.
        bool outside = true, inside = true;
        for (std::uint32_t k = 0; k < p.m_pointCount; ++k) {
            const QPointF& point = m_d.m_points[p.m_firstPoint + k];
            outside = outside && !box.contains(point);
            inside = inside && box.contains(point + by);
        }
        // It is all or nothing: a single line that fails the test keeps the whole item in place,
        // so its lines do not drift apart.
        moveLines = moveLines && outside && inside;
        lines.push_back(i);
    }
    if (!moveLines || lines.empty())
        return; // the item's lines are on the sheet already
    for (const std::uint32_t i : lines) {
        const CPidPrimitive& p = m_d.m_primitives[i];
        for (std::uint32_t k = 0; k < p.m_pointCount; ++k)
            m_d.m_points[p.m_firstPoint + k] += by;
    }
    // The location is replaced, not shifted, because such a text stands at another item's origin
    // and its own coordinates say nothing about the label.
    for (const std::uint32_t i : texts)
        m_d.m_primitives[i].m_frame.m_location = by;
}

// Does the work that needs the whole element: checking boxes, moving or scaling an item's
// geometry, and closing a catalogue entry. The frame is copied because popping destroys it.
void CParse::End() {
    const CFrame frame = m_stack.back();
    m_stack.pop_back();
    if (frame.m_role == ERole::Primitive) {
        // A box that is no box, or lies away from its text's anchor, is
        // none: some writers give boxes offset far from their texts.
        CPidPrimitive& p = m_d.m_primitives[frame.m_index];
        if (p.m_kind == CPidPrimitive::Text) {
            QRectF& box = p.m_box;
            box = box.normalized();
            // A box of 30 by 10 is widened by 30 on each side for the test: an anchor 25 to its
            // left keeps the box, one 40 to its left drops it.
            const double reach = std::max(box.width(), box.height());
            if (!(box.width() > 0 && box.height() > 0) ||
                !box.adjusted(-reach, -reach, reach, reach).contains(p.m_frame.m_location))
                box = QRectF();
        }
    }
    if (frame.m_role == ERole::Item) {
        QRectF& box = m_d.m_items[frame.m_index].m_box;
        // One positive side is enough here, unlike for a text, so the flat box of a horizontal
        // line is kept.
        box = box.normalized();
        if (!(box.width() > 0 || box.height() > 0))
            box = QRectF();
        // Needs the box normalised above, as its inside tests depend on it.
        MoveLocalGeometry(frame);
        // One writer gives the radius of an arc drawn right under a scaled
        // item in the symbol's units: the item's scale makes it an ellipse.
        const CPidPlacement& placement = m_d.m_items[frame.m_index].m_placement;
        // Inner items end before outer ones, so the innermost item claims the arc. The mark is set
        // even for a scale of 1, which keeps an outer item from scaling it again.
        for (auto i = frame.m_firstPrimitive; i < m_d.m_primitives.size(); ++i) {
            CPidPrimitive& p = m_d.m_primitives[i];
            if (p.m_kind == CPidPrimitive::Arc && !p.m_itemScaled) {
                p.m_frame.m_scaleX = placement.m_scaleX;
                p.m_frame.m_scaleY = placement.m_scaleY;
                p.m_itemScaled = true;
            }
        }
    }
    if (frame.m_role == ERole::Symbol) {
        m_inSymbol = false;
        // Nothing else adds primitives while the entry is open, so its geometry is one unbroken
        // range. An entry without geometry is still recorded, with a count of 0 and its
        // registration number.
        const auto count = static_cast<std::uint32_t>(m_d.m_primitives.size()) - m_symbolFirst;
        // The first entry of a name counts.
        if (!m_symbolName.isEmpty() && !m_d.m_catalogue.contains(m_symbolName))
            m_d.m_catalogue.insert(m_symbolName, CPidSymbol{m_symbolFirst, count, m_symbolRegistration});
    }
}

// Reads the tokens to the end, sorts out XML errors, then checks what painting would cost. It
// returns false with a reason and may leave a half-filled drawing, which Read clears.
bool CParse::Run(const QByteArray& bytes, QString& error) {
    m_reader.addData(bytes);
    m_reader.setNamespaceProcessing(false);
    // Entities declared in the file stay small.
    m_reader.setEntityExpansionLimit(1024);
    // Spares reallocations at usual depths; deeper files still grow the stack.
    m_stack.reserve(64);
    bool root = false;
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement:
            root = true;
            if (!Start(error))
                return false;
            break;
        case QXmlStreamReader::EndElement:
            End();
            break;
        default:
            break;
        }
    }
    if (m_reader.hasError()) {
        // Whether a root element was seen tells a drawing that was cut short from a file that
        // holds no XML at all.
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            error = root ? QStringLiteral("the file ends before the drawing does (line %1)")
                               .arg(m_reader.lineNumber())
                         : QStringLiteral("it is not XML");
        else
            error = QStringLiteral("it is not well-formed XML: %1 (line %2)")
                        .arg(m_reader.errorString().left(200))
                        .arg(m_reader.lineNumber());
        return false;
    }
    if (!root) {
        error = QStringLiteral("it is not XML");
        return false;
    }
    // What painting costs once every item has its symbol.
    std::int64_t drawn = 0;
    // Counted after parsing because a small file can ask for a lot: a symbol that costs 1,000,
    // used by 1,000 items, costs 1,000,000. The limits on elements and points do not catch that.
    for (const CPidDrawing::COp& op : m_d.m_ops) {
        if (!op.m_item) {
            drawn += Cost(m_d.m_primitives[op.m_index]);
            continue;
        }
        // An item without a position adds no symbol cost; the geometry below it has operations of
        // its own and is counted through them.
        const CPidItem& item = m_d.m_items[op.m_index];
        const CPidSymbol* symbol = item.m_hasPosition ? m_d.SymbolOf(item) : nullptr;
        for (std::uint32_t i = 0; symbol && i < symbol->m_primitiveCount; ++i)
            drawn += Cost(m_d.m_primitives[symbol->m_firstPrimitive + i]);
        if (drawn > m_limits.m_maxDrawn)
            break;
    }
    if (drawn > m_limits.m_maxDrawn) {
        error = QStringLiteral("it has too much to draw (more than %L1 primitives, points and characters)")
                    .arg(m_limits.m_maxDrawn);
        return false;
    }
    return true;
}

// The length of the UTF-8 sequence at i, or 0 when the bytes there are none.
int Utf8Length(const QByteArray& bytes, qsizetype i) {
    // Expects i to be inside the array. Beyond the lead byte it checks the narrower ranges of the
    // second byte, so that overlong forms, surrogates and values above U+10FFFF count as no
    // sequence.
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as none, so its lead byte is treated as a
    // single character.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// A file declared UTF-8 (or not declared) with a stray Latin-1 byte is
// still the drawing: each such byte is taken as Latin-1. Returns the line of
// the first, 0 when the bytes are sound.
qsizetype MendUtf8(QByteArray& bytes) {
    // A UTF-16 byte order mark: the bytes are not UTF-8 by intent and go to the XML reader as they
    // are.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return 0;
    // Another declared encoding is respected: mending its bytes would garble them. The head is
    // lowercased so that "UTF-8" and "utf-8" both match.
    const QByteArray head = bytes.left(256).toLower();
    const qsizetype declared = head.startsWith("<?xml") ? head.indexOf("encoding") : -1;
    if (declared >= 0 && head.indexOf("utf-8", declared) < 0 && head.indexOf("utf8", declared) < 0)
        return 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = Utf8Length(bytes, i);
        if (length == 0)
            break;
        i += length;
    }
    if (i >= bytes.size())
        return 0;
    const qsizetype line = bytes.left(i).count('\n') + 1;
    QByteArray mended = bytes.left(i);
    mended.reserve(bytes.size() + 64);
    while (i < bytes.size()) {
        const int length = Utf8Length(bytes, i);
        if (length > 0) {
            mended.append(bytes.constData() + i, length);
            i += length;
            continue;
        }
        // Writes the byte as the two-byte UTF-8 form of the same code point: 0xE9 becomes 0xC3
        // 0xA9. One byte is consumed at a time, so a sound sequence right after it is still
        // recognised.
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        mended.append(static_cast<char>(0xC0 | (byte >> 6)));
        mended.append(static_cast<char>(0x80 | (byte & 0x3F)));
    }
    bytes = mended;
    return line;
}

} // namespace

// Ignores case and outer spaces. The short names are compared whole, since a prefix test for "m"
// would also take "mm"; an unknown unit gives 0, which callers must not use as a factor.
double CPidReader::MillimetresPerUnit(const QString& units) {
    const QString u = units.trimmed().toLower();
    if (u == u"mm" || u.startsWith(u"millimet"))
        return 1;
    if (u == u"m" || u == u"metre" || u == u"meter" || u == u"metres" || u == u"meters")
        return 1000;
    if (u == u"cm" || u.startsWith(u"centimet"))
        return 10;
    if (u == u"in" || u == u"inch" || u == u"inches")
        return 25.4;
    if (u == u"ft" || u == u"foot" || u == u"feet")
        return 304.8;
    return 0;
}

// Resets drawing and error first, so nothing from an earlier read shows through.
bool CPidReader::Read(const QByteArray& bytes, CPidDrawing& drawing, QString& error) const {
    drawing = CPidDrawing();
    error.clear();
    if (static_cast<std::int64_t>(bytes.size()) > m_limits.m_maxBytes) {
        error = QStringLiteral("the file is larger than %1").arg(SizeText(m_limits.m_maxBytes));
        return false;
    }
    if (bytes.trimmed().isEmpty()) {
        error = QStringLiteral("the file is empty");
        return false;
    }
    // MendUtf8 changes its argument, so it works on a copy. QByteArray shares its data until
    // written to, so a sound file costs no second buffer here.
    QByteArray text = bytes;
    const qsizetype badLine = MendUtf8(text);
    CParse parse(m_limits, drawing);
    if (!parse.Run(text, error)) {
        // A failed parse may have filled part of the drawing; callers get an empty one instead.
        drawing = CPidDrawing();
        return false;
    }
    if (badLine > 0)
        drawing.m_notes << QStringLiteral("bytes that are not UTF-8 were read as Latin-1 (first on line %1)")
                               .arg(badLine);
    return true;
}

bool CPidReader::ReadFile(const QString& path, CPidDrawing& drawing, QString& error) const {
    drawing = CPidDrawing();
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("the file does not exist");
        return false;
    }
    if (!info.isFile()) {
        error = QStringLiteral("it is not a regular file");
        return false;
    }
    if (info.size() > m_limits.m_maxBytes) {
        error = QStringLiteral("the file is larger than %1").arg(SizeText(m_limits.m_maxBytes));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the file cannot be read");
        return false;
    }
    // The file may grow while it is read: never more than the limit.
    const QByteArray bytes = file.read(m_limits.m_maxBytes + 1);
    // An empty result from a file that has a size is a read failure. A file that really is empty
    // goes on to Read, which reports it as such.
    if (bytes.isEmpty() && info.size() > 0) {
        error = QStringLiteral("the file cannot be read");
        return false;
    }
    // Up to one byte more than the limit was asked for, so a file that grew after the size check
    // is still refused by the size test in Read.
    return Read(bytes, drawing, error);
}
