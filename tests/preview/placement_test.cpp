// Items place their catalogue symbol by Location, Reference, Axis and Scale.
#include "preview_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An L: a long arm along the symbol's x axis, a short one along y.
const QString kEll = QStringLiteral("<Equipment ComponentName=\"ELL\">%1%2</Equipment>")
                         .arg(PolyLine({{0, 0}, {20, 0}}), PolyLine({{0, 0}, {0, 10}}));

// The item sits at the centre of the default 100 x 100 sheet, so arms of 20 and 10 stay on it
// whichever way they turn, and a point's opposite through the location is (100, 100) minus the
// point. The scale goes in as it stands: it must be a whole Scale element or empty.
QByteArray Placed(double rx, double ry, int axisZ, const QString& scale = QString()) {
    return PidDocument(QStringLiteral("<Equipment ID=\"E1\" ComponentName=\"ELL\">%1%2</Equipment>")
                           .arg(Position(50, 50, rx, ry, axisZ), scale),
                       kEll);
}

// The tolerance only absorbs rounding, as when a reference such as (3, 4) is brought to length 1.
void ExpectNear(const QPointF& a, const QPointF& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

} // namespace

// The rows follow one rule: u is the unit reference times sx, and v is that direction turned 90
// degrees counter-clockwise times sy, negated when mirrored. For R(0,2) with scale 2 x 0.5 the
// direction is (0, 1), so u is (0, 2) and v is 0.5 * (-1, 0).
TEST(PlacementTest, LocalPointsLandAtLocationPlusScaledReferenceAndAxisCrossReference) {
    const struct {
        QPointF reference;
        bool mirrored;
        double sx, sy;
        QPointF u, v; // where local (1, 0) and (0, 1) go, relative to the location
    } cases[] = {
        {{1, 0}, false, 1, 1, {1, 0}, {0, 1}},
        {{0, 1}, false, 1, 1, {0, 1}, {-1, 0}},
        {{-1, 0}, false, 1, 1, {-1, 0}, {0, -1}},
        {{0, -1}, false, 1, 1, {0, -1}, {1, 0}},
        {{1, 0}, true, 1, 1, {1, 0}, {0, -1}},
        {{0, 1}, true, 1, 1, {0, 1}, {1, 0}},
        {{1, 0}, false, 0.85, 0.8, {0.85, 0}, {0, 0.8}},
        {{0, 2}, false, 2, 0.5, {0, 2}, {-0.5, 0}}, // the reference is a direction only
        {{3, 4}, false, 1, 1, {0.6, 0.8}, {-0.8, 0.6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("R(%1,%2) mirrored %3 scale %4 x %5")
                         .arg(c.reference.x())
                         .arg(c.reference.y())
                         .arg(c.mirrored)
                         .arg(c.sx)
                         .arg(c.sy)
                         .toStdString());
        // The fields are set directly, without a document, so a failure here lies in Matrix() and
        // not in reading.
        CPidPlacement p;
        p.m_location = QPointF(7, -3);
        p.m_reference = c.reference;
        p.m_mirrored = c.mirrored;
        p.m_scaleX = c.sx;
        p.m_scaleY = c.sy;
        const QTransform m = p.Matrix();
        ExpectNear(m.map(QPointF(0, 0)), QPointF(7, -3));
        // Taking the location off again leaves the pure direction and length, which the table
        // lists.
        ExpectNear(m.map(QPointF(1, 0)) - QPointF(7, -3), c.u);
        ExpectNear(m.map(QPointF(0, 1)) - QPointF(7, -3), c.v);
    }
    // No usable reference: the symbol keeps its own orientation.
    CPidPlacement none;
    // A zero reference has no direction, and dividing by its length would give no finite matrix.
    // The other fields keep their defaults, so the whole matrix must leave (2, 1) where it is.
    none.m_reference = QPointF(0, 0);
    ExpectNear(none.Matrix().map(QPointF(2, 1)), QPointF(2, 1));
}

TEST(PlacementTest, TheSymbolIsDrawnTurnedByEachReferenceAndMirroredByTheAxis) {
    const struct {
        double rx, ry;
        int axisZ;
        // Each end is the location plus the turned arm. For R(0,1) with Z -1 the long arm adds (0,
        // 20) and gives (50, 70); the short one is mirrored to the right, adds (10, 0) and gives
        // (60, 50).
        QPointF longEnd, shortEnd; // sheet points the two arms reach
    } cases[] = {
        {1, 0, 1, {70, 50}, {50, 60}},  {0, 1, 1, {50, 70}, {40, 50}},  {-1, 0, 1, {30, 50}, {50, 40}},
        {0, -1, 1, {50, 30}, {60, 50}}, {1, 0, -1, {70, 50}, {50, 40}}, {0, 1, -1, {50, 70}, {60, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("R(%1,%2) Z %3").arg(c.rx).arg(c.ry).arg(c.axisZ).toStdString());
        const CRendered r = Render(Placed(c.rx, c.ry, c.axisZ));
        ASSERT_TRUE(r.m_ok) << r.m_error.toStdString();
        // The middles are probed because both arms put ink at the corner they share, which would
        // say nothing about either one.
        const QPointF middleLong = (QPointF(50, 50) + c.longEnd) / 2;
        const QPointF middleShort = (QPointF(50, 50) + c.shortEnd) / 2;
        EXPECT_TRUE(r.Ink(middleLong.x(), middleLong.y()));
        EXPECT_TRUE(r.Ink(middleShort.x(), middleShort.y()));
        // The short arm's mirror image stays empty.
        const QPointF opposite = QPointF(100, 100) - middleShort;
        EXPECT_FALSE(r.Ink(opposite.x(), opposite.y(), 2));
        const QRectF ink = r.InkBounds();
        // An end may lie left of or below the location, which gives a rectangle of negative width
        // or height; united() evens that out.
        const QRectF expected =
            QRectF(QPointF(50, 50), c.longEnd).united(QRectF(QPointF(50, 50), c.shortEnd));
        // The unit of slack covers half the stroke's width and the rounding to pixels. With y
        // pointing up, top() is the smaller y, the lower edge on the sheet.
        EXPECT_NEAR(ink.left(), expected.left(), 1.0);
        EXPECT_NEAR(ink.right(), expected.right(), 1.0);
        EXPECT_NEAR(ink.top(), expected.top(), 1.0);
        EXPECT_NEAR(ink.bottom(), expected.bottom(), 1.0);
    }
}

TEST(PlacementTest, ScaleStretchesEachAxisOnItsOwnAndLeavesLineWeightAlone) {
    const CRendered r = Render(Placed(1, 0, 1, QStringLiteral("<Scale X=\"1.5\" Y=\"3\"/>")));
    ASSERT_TRUE(r.m_ok);
    const QRectF ink = r.InkBounds();
    EXPECT_NEAR(ink.right(), 80, 1.0);  // 20 * 1.5
    EXPECT_NEAR(ink.bottom(), 80, 1.0); // 10 * 3
    // Both probes lie beyond the unscaled arms, which end at x = 70 and y = 60.
    EXPECT_TRUE(r.Ink(75, 50));
    EXPECT_TRUE(r.Ink(50, 75));
    // The arms stay as thin as unscaled ones: the stroke is not scaled.
    const CRendered plain = Render(Placed(1, 0, 1));
    // top() is the lower edge of the long arm's stroke, half a line width below y = 50. A stroke
    // scaled by Y = 3 would reach three times as far down.
    EXPECT_NEAR(ink.top(), plain.InkBounds().top(), 0.5);

    const CPidItem& item = r.m_drawing.m_items.front();
    // PlacedBounds is compared exactly, unlike the ink: it covers the bare geometry, without the
    // stroke's width.
    const QRectF placed = r.m_drawing.PlacedBounds(item);
    EXPECT_DOUBLE_EQ(placed.left(), 50);
    EXPECT_DOUBLE_EQ(placed.right(), 80);
    EXPECT_DOUBLE_EQ(placed.bottom(), 80);
}

TEST(PlacementTest, PrimitivesUnderAnItemAreInSheetCoordinates) {
    // A label frame and a flow arrow drawn under items: not moved by them.
    const QByteArray document =
        PidDocument(QStringLiteral("<Equipment ComponentName=\"ELL\">%1<Label>%2</Label></Equipment>"
                                   "<PipeFlowArrow>%3%4</PipeFlowArrow>")
                        .arg(Position(80, 80, 0, 1), PolyLine({{10, 10}, {30, 10}}), Position(60, 20, -1, 0),
                             PolyLine({{10, 90}, {30, 90}})),
                    kEll);
    const CRendered r = Render(document);
    ASSERT_TRUE(r.m_ok);
    // Moved with its item, the frame's middle (20, 10) would land at (70, 100) instead.
    EXPECT_TRUE(r.Ink(20, 10));
    EXPECT_TRUE(r.Ink(20, 90));
    EXPECT_TRUE(r.Ink(80, 90)); // the L, turned up from (80, 80)
    // The short arm turns to the left and ends at (70, 80), so this is its middle.
    EXPECT_TRUE(r.Ink(75, 80));
}

TEST(PlacementTest, ArcsUnderAScaledItemTakeItsScale) {
    // A vessel head written as an arc of radius 10 in the symbol's units
    // right under an item scaled 2 x 3: half an ellipse 20 wide and 30 high.
    const QString head =
        QStringLiteral("<TrimmedCurve StartAngle=\"0\" EndAngle=\"180\"><Circle Radius=\"10\">%1</Circle>"
                       "</TrimmedCurve>")
            .arg(Position(50, 50));
    // Whether or not the item names a symbol.
    for (const char* item : {"ComponentName=\"V\"", "ID=\"E1\""}) {
        SCOPED_TRACE(item);
        const CRendered r =
            Render(PidDocument(QStringLiteral("<Equipment %1>%2<Scale X=\"2\" Y=\"3\"/>%3</Equipment>")
                                   .arg(QString::fromLatin1(item), Position(50, 40), head)));
        ASSERT_TRUE(r.m_ok);
        EXPECT_TRUE(r.Ink(70, 50));
        EXPECT_TRUE(r.Ink(30, 50));
        EXPECT_TRUE(r.Ink(50, 80));
        EXPECT_FALSE(r.Ink(50, 60, 2));
    }
    // Outside a scaled item an arc keeps its radius.
    const CRendered plain = Render(PidDocument(head));
    EXPECT_TRUE(plain.Ink(50, 60));
    EXPECT_FALSE(plain.Ink(70, 50, 2));
}

TEST(PlacementTest, LabelLinesGivenRelativeToTheLabelAreMovedOntoIt) {
    // The label's extent is on the sheet, its underline relative to its
    // position and its text at the origin of what it labels.
    const QString label =
        QStringLiteral("<Label ID=\"L1\" ComponentName=\"Tag\"><Extent><Min X=\"40\" Y=\"46\"/>"
                       "<Max X=\"60\" Y=\"46\"/></Extent>%1%2%3</Label>")
            .arg(Position(50, 50), PolyLine({{-10, -4}, {10, -4}}),
                 TextAt(QStringLiteral("T-1"), 10, 10, 4, QStringLiteral("Justification=\"CenterCenter\"")));
    const CRendered r = Render(PidDocument(label));
    ASSERT_TRUE(r.m_ok);
    EXPECT_TRUE(r.Ink(45, 46));
    EXPECT_FALSE(r.Ink(0, 46, 2));
    EXPECT_FALSE(r.Ink(10, 10, 3));
    EXPECT_TRUE(QRectF(39, 44, 22, 10).contains(r.InkBounds()));
    // Lines already on the sheet, inside the extent, stay, and so does the text.
    const QString placed =
        QStringLiteral("<Label ID=\"L1\"><Extent><Min X=\"40\" Y=\"46\"/><Max X=\"60\" Y=\"46\"/></Extent>"
                       "%1%2%3</Label>")
            .arg(Position(50, 50), PolyLine({{40, 46}, {60, 46}}), TextAt(QStringLiteral("T-1"), 10, 10, 4));
    const CRendered kept = Render(PidDocument(placed));
    EXPECT_TRUE(kept.Ink(50, 46));
    EXPECT_FALSE(kept.Ink(90, 42, 2));
    EXPECT_TRUE(kept.Ink(12, 11, 2));
}
