// A P&ID exchange file as the preview needs it: the sheet, the symbols of its
// shape catalogue and what is drawn on the sheet, in document order. Sheet
// coordinates are drawing units with Y up; symbol primitives are in the
// symbol's own coordinates until an item places them.
#pragma once

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstdint>
#include <vector>

// How a primitive is stroked or filled.
struct CPidPresentation {
    // The profile's numbers: 0 solid, 1 dotted, 2 dashed, 3 long dash, 4 long
    // and short dash, 5 short dash, 6 long and two short, 7 dash and short.
    enum ELineType : std::uint8_t {
        Solid,
        Dotted,
        Dashed,
        LongDash,
        LongShort,
        ShortDash,
        LongShortShort,
        DashShort
    };

    QColor m_color = Qt::black;
    double m_lineWeight = -1; // drawing units; negative: not given
    ELineType m_lineType = Solid;
};

// Where an item stands: a local point (u, v) lands at
// location + sx*u*R + sy*v*(A x R), R the reference direction and A the axis
// (Z = -1 mirrors).
struct CPidPlacement {
    QPointF m_location;
    QPointF m_reference{1, 0};
    bool m_mirrored = false;
    double m_scaleX = 1;
    double m_scaleY = 1;

    // Local to sheet coordinates.
    QTransform Matrix() const;
};

struct CPidPrimitive {
    enum EKind : std::uint8_t { Polyline, Polygon, Circle, Arc, Text };
    // Text justification, as the file spells it (LeftBottom, CenterCenter...).
    enum EHorizontal : std::uint8_t { Left, Center, Right };
    enum EVertical : std::uint8_t { Bottom, Middle, Top };

    EKind m_kind = Polyline;
    bool m_filled = false;
    bool m_ownPresentation = false; // false: it takes its item's presentation, if any
    EHorizontal m_horizontal = Left;
    EVertical m_vertical = Bottom;
    std::uint32_t m_presentation = 0; // index into CPidDrawing::m_presentations
    std::uint32_t m_firstPoint = 0;   // polyline and polygon points in CPidDrawing::m_points
    std::uint32_t m_pointCount = 0;
    // Circle and arc: the circle's frame (centre, reference, axis) and radius;
    // angles in degrees, counter-clockwise from the reference.
    CPidPlacement m_frame;
    double m_radius = 0;
    double m_startAngle = 0;
    double m_sweepAngle = 360;
    // Text: anchor in m_frame.m_location, direction in m_frame.m_reference.
    QString m_text; // lines split by '\n'
    double m_height = 0;
    // The box the writer fitted the text into (null when not given) and the
    // string's width (0 when not given), in the coordinates of its anchor.
    QRectF m_box;
    double m_width = 0;
    double m_textAngle = 0; // degrees
    bool m_hasTextAngle = false;
    bool m_itemScaled = false; // an arc that took the scale of its item

    // A text's direction in radians, counter-clockwise: its angle where the
    // file gives one, else its frame's reference.
    double TextRadians() const;
};

// A catalogue entry: a run of m_primitives.
struct CPidSymbol {
    std::uint32_t m_firstPrimitive = 0;
    std::uint32_t m_primitiveCount = 0;
    // The symbol standard's number of an entry drawn from a symbol library
    // (SymbolRegistrationNumberAssignmentClass); empty when none is given.
    QString m_registration;
};

// An element outside the catalogue whose ComponentName may name a symbol.
struct CPidItem {
    QString m_componentName;
    QString m_element; // Equipment, Nozzle, PipingComponent...
    QString m_id;
    QString m_tag; // TagName, for an item whose symbol is missing
    CPidPlacement m_placement;
    QRectF m_box; // its Extent in sheet coordinates; null when not given
    bool m_hasPosition = false;
    bool m_hasPresentation = false;
    std::uint32_t m_presentation = 0;
};

class CPidDrawing {
public:
    // One step of painting: a primitive in sheet coordinates or an item.
    struct COp {
        bool m_item = false;
        std::uint32_t m_index = 0;
    };

    CPidDrawing();

    // The sheet: Drawing/Extent, else the bounds of everything drawn; never
    // empty (normalised, Y up).
    QRectF Sheet() const;
    // Millimetres per drawing unit (1 for millimetres, 1000 for metres).
    double MillimetresPerUnit() const { return m_mmPerUnit; }

    // The catalogue entry an item names, or null.
    const CPidSymbol* SymbolOf(const CPidItem& item) const;
    // Bounds in sheet coordinates of an item's placed symbol (empty when it
    // has none, no position or only texts) and of one primitive under a
    // transform.
    QRectF PlacedBounds(const CPidItem& item) const;
    QRectF PrimitiveBounds(const CPidPrimitive& primitive, const QTransform& toSheet) const;

    // Bounds of everything drawn, in sheet coordinates.
    QRectF ContentBounds() const;

    int PlacedSymbolCount() const;
    // False for a model without a picture: nothing drawn outside the
    // catalogue and no placed item that names an entry of it.
    bool HasGraphics() const;

    QRectF m_extent; // as the file gives it; null when absent
    bool m_hasExtent = false;
    QColor m_sheetColor = Qt::white;
    QString m_units; // PlantInformation@Units as written
    double m_mmPerUnit = 1;
    QString m_title;
    // What the reader put right, for the user ("bytes that are not UTF-8...").
    QStringList m_notes;

    std::vector<CPidPresentation> m_presentations; // [0] the default
    std::vector<QPointF> m_points;
    std::vector<CPidPrimitive> m_primitives;
    std::vector<CPidItem> m_items;
    std::vector<COp> m_ops;
    QHash<QString, CPidSymbol> m_catalogue;
};
