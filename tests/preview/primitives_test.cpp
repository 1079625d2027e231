// Each primitive and its presentation, drawn on a 100 x 100 mm sheet.
#include "preview_fixture.h"

#include "preview/pid_painter.h"

#include <gtest/gtest.h>

namespace {

// The extra text lands right behind the Radius attribute, so it must begin with a space.
QString Circle(double x, double y, double radius, const QString& extra = QString()) {
    return QStringLiteral("<Circle Radius=\"%1\"%2>%3</Circle>").arg(radius).arg(extra, Position(x, y));
}

} // namespace

TEST(PrimitivesTest, LinesPolyLinesAndCenterLinesRunThroughTheirCoordinates) {
    const CRendered r = Sheet(QStringLiteral(
        "<Line><Coordinate X=\"10\" Y=\"10\"/><Coordinate X=\"90\" Y=\"10\"/></Line>"
        "<PolyLine><Coordinate X=\"10\" Y=\"30\"/><Coordinate X=\"50\" Y=\"30\"/><Coordinate X=\"50\" "
        "Y=\"70\"/>"
        "</PolyLine>"
        "<PipingNetworkSegment><CenterLine><Coordinate X=\"70\" Y=\"30\"/><Coordinate X=\"70\" Y=\"90\"/>"
        "</CenterLine></PipingNetworkSegment>"));
    // Points between the coordinates, not on them, so the strokes themselves are tested. (50, 50)
    // lies on the second leg of the PolyLine.
    for (const QPointF& p : {QPointF(50, 10), QPointF(30, 30), QPointF(50, 50), QPointF(70, 60)})
        EXPECT_TRUE(r.Ink(p.x(), p.y())) << p.x() << "," << p.y();
    // Y is up: nothing is drawn where a flipped picture would have it.
    EXPECT_FALSE(r.Ink(50, 90, 2));
    EXPECT_FALSE(r.Ink(30, 50, 2));
}

TEST(PrimitivesTest, CirclesArcsAndShapesOutlineOrFill) {
    const CRendered r =
        Sheet(Circle(25, 75, 10) + Circle(75, 75, 10, QStringLiteral(" Filled=\"Solid\"")) +
              QStringLiteral("<TrimmedCurve StartAngle=\"0\" EndAngle=\"90\">%1</TrimmedCurve>")
                  .arg(Circle(25, 25, 10)) +
              QStringLiteral("<Shape Filled=\"Solid\"><Coordinate X=\"60\" Y=\"10\"/>"
                             "<Coordinate X=\"90\" Y=\"10\"/><Coordinate X=\"90\" Y=\"40\"/></Shape>"));
    // A ring: ink on the circle, none inside.
    EXPECT_TRUE(r.Ink(35, 75));
    EXPECT_TRUE(r.Ink(25, 85));
    // Radius 3 is under a millimetre at 4 pixels each, well clear of the ring 10 mm away.
    EXPECT_FALSE(r.Ink(25, 75, 3));
    // A disc.
    EXPECT_TRUE(r.Ink(75, 75, 0));
    // About 5.8 mm from the centre, so the fill is shown to reach beyond the middle.
    EXPECT_TRUE(r.Ink(80, 78, 0));
    // The quarter from 0 to 90 degrees, counter-clockwise: upper right only.
    EXPECT_TRUE(r.Ink(25 + 7.071, 25 + 7.071));
    EXPECT_FALSE(r.Ink(25 - 7.071, 25 - 7.071, 2));
    EXPECT_FALSE(r.Ink(25 + 7.071, 25 - 7.071, 2));
    // A filled triangle: inside, not beyond its hypotenuse.
    EXPECT_TRUE(r.Ink(85, 20, 0));
    EXPECT_FALSE(r.Ink(65, 35, 2));
}

TEST(PrimitivesTest, ArcsOfTurnedAndMirroredCirclesAndOfPlacedSymbols) {
    // The arc's angles count from its circle's reference, clockwise when its
    // axis points down; in a symbol they turn and mirror with the item.
    const QString turned =
        QStringLiteral("<TrimmedCurve StartAngle=\"0\" EndAngle=\"90\"><Circle Radius=\"10\">"
                       "%1</Circle></TrimmedCurve>")
            .arg(Position(25, 25, 0, 1));
    // With the axis pointing down the angles run clockwise from the right, which puts the middle
    // of the arc at -45 degrees.
    const QString mirrored =
        QStringLiteral("<TrimmedCurve StartAngle=\"0\" EndAngle=\"90\"><Circle Radius=\"10\">"
                       "%1</Circle></TrimmedCurve>")
            .arg(Position(75, 25, 1, 0, -1));
    const QString symbol =
        QStringLiteral("<PipingComponent ComponentName=\"ARC\"><TrimmedCurve StartAngle=\"0\" "
                       "EndAngle=\"90\"><Circle Radius=\"5\">%1</Circle></TrimmedCurve>"
                       "</PipingComponent>")
            .arg(Position(0, 0));
    // The scale makes the symbol's radius 5 into 10, so the 7.071 offsets fit here too. The
    // reference (-1, 0) turns it by 180 degrees, taking the middle of the arc from 45 to 225.
    const QString placed =
        QStringLiteral("<PipingComponent ComponentName=\"ARC\">%1<Scale X=\"2\" Y=\"2\"/></PipingComponent>")
            .arg(Position(50, 75, -1, 0));
    const CRendered r = Sheet(turned + mirrored + placed, symbol);
    EXPECT_TRUE(r.Ink(25 - 7.071, 25 + 7.071)); // upper left
    EXPECT_FALSE(r.Ink(25 + 7.071, 25 + 7.071, 2));
    EXPECT_TRUE(r.Ink(75 + 7.071, 25 - 7.071)); // lower right
    EXPECT_FALSE(r.Ink(75 + 7.071, 25 + 7.071, 2));
    EXPECT_TRUE(r.Ink(50 - 7.071, 75 - 7.071)); // turned half round: lower left
    EXPECT_FALSE(r.Ink(50 + 7.071, 75 + 7.071, 2));
}

// Each case anchors the same string at (50, 50), so only justification and angle move the ink. H
// and X have no descenders, so the ink starts at the baseline.
TEST(PrimitivesTest, TextsStandWhereTheirJustificationAndAngleSay) {
    const struct {
        const char* extra;
        // Sheet y points up, so the rectangle's top is its lowest y: 49 with height 10 means 49 to
        // 59. The millimetre or so past the anchor leaves room for smoothed edges.
        QRectF inside; // where the ink must lie, in sheet units
    } cases[] = {
        {"Justification=\"LeftBottom\"", QRectF(50, 49, 40, 10)},
        {"Justification=\"RightBottom\"", QRectF(10, 49, 40, 10)},
        {"Justification=\"CenterCenter\"", QRectF(30, 44, 40, 12)},
        {"Justification=\"LeftTop\"", QRectF(50, 40, 40, 10.5)},
        {"Justification=\"LeftBottom\" TextAngle=\"90\"", QRectF(41, 50, 10, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        const CRendered r = Sheet(TextAt(QStringLiteral("HXH"), 50, 50, 8, QString::fromLatin1(c.extra)));
        const QRectF ink = r.InkBounds();
        // Stops this test when nothing was drawn, as the size checks below would only add
        // confusing failures.
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(c.inside.contains(ink))
            << ink.left() << " " << ink.top() << " " << ink.right() << " " << ink.bottom();
        // Capitals of height 8 are about 6 high.
        const double tall = std::max(ink.width(), ink.height()), narrow = std::min(ink.width(), ink.height());
        EXPECT_GT(narrow, 4.5);
        EXPECT_LT(narrow, 8);
        EXPECT_GT(tall, 12);
    }
    // An old-style label carries its string itself.
    const CRendered label =
        Sheet(QStringLiteral("<Label String=\"P-101\" Height=\"6\">%1</Label>").arg(Position(20, 20)));
    EXPECT_FALSE(label.InkBounds().isEmpty());
    // Without a Justification the string starts at its position and runs right and up, so from
    // (20, 20) it has to stay within 19 to 59 by 19 to 27.
    EXPECT_TRUE(QRectF(19, 19, 40, 8).contains(label.InkBounds()));
}

TEST(PrimitivesTest, PresentationGivesColourWeightAndLineType) {
    const QString red = QStringLiteral("<Presentation R=\"1\" G=\"0\" B=\"0\" LineWeight=\"1\"/>");
    const QString heavy = QStringLiteral("<Presentation R=\"0\" G=\"0\" B=\"1\" LineWeight=\"3\"/>");
    const QString dashed =
        QStringLiteral("<Presentation R=\"0\" G=\"0\" B=\"0\" LineWeight=\"0.5\" LineType=\"2\"/>");
    const QString named = QStringLiteral("<Presentation Color=\"DarkGreen\" LineWeight=\"1\"/>");
    const CRendered r = Sheet(PolyLine({{10, 20}, {90, 20}}, red) + PolyLine({{10, 40}, {90, 40}}, heavy) +
                              PolyLine({{10, 60}, {90, 60}}, dashed) + PolyLine({{10, 80}, {90, 80}}, named));
    const QColor c = r.At(50, 20);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 100);
    // An exact match works because the stroke is 4 pixels wide, so the pixel at its centre is not
    // blended with the white.
    EXPECT_EQ(r.At(50, 80), QColor(0, 100, 0));
    // 3 mm wide at 4 pixels a millimetre; the 1 mm one 4 pixels.
    EXPECT_TRUE(r.Ink(50, 41.2, 0));
    EXPECT_TRUE(r.Ink(50, 38.8, 0));
    EXPECT_FALSE(r.Ink(50, 21.2, 0));
    // Gaps along the dashed line.
    int ink = 0, gaps = 0;
    // A step of 0.25 mm is one pixel, giving 280 samples. The range stays 5 mm clear of the line's
    // ends, so a white sample can only be a gap.
    for (double x = 15; x < 85; x += 0.25)
        (r.Ink(x, 60, 0) ? ink : gaps) += 1;
    // Both counts need a lower limit: a solid line would have no gaps, and a missing one no ink.
    EXPECT_GT(ink, 40);
    EXPECT_GT(gaps, 40);
}

// Checks the colour rule by itself first, then in a rendered sheet, where it must apply to lines
// and texts but not to fills.
TEST(PrimitivesTest, StrokesForABlackScreenShowOnTheWhiteSheet) {
    const QColor white(Qt::white);
    const struct {
        QColor stroke, shown;
    } cases[] = {
        {Qt::white, Qt::black},
        {QColor(0, 255, 0), QColor(0, 127, 0)},     // lime
        {QColor(0, 255, 255), QColor(0, 127, 127)}, // aqua
        {QColor(255, 255, 0), QColor(127, 127, 0)}, // yellow
        {Qt::black, Qt::black},
        {QColor(128, 0, 0), QColor(128, 0, 0)},
        {QColor(0, 0, 255), QColor(0, 0, 255)},
    };
    for (const auto& c : cases) {
        const QColor shown = CPidPainter::StrokeColor(c.stroke, white);
        // The tolerance of 1 allows for rounding when a channel is halved.
        EXPECT_NEAR(shown.red(), c.shown.red(), 1) << c.stroke.name().toStdString();
        EXPECT_NEAR(shown.green(), c.shown.green(), 1) << c.stroke.name().toStdString();
        EXPECT_NEAR(shown.blue(), c.shown.blue(), 1) << c.stroke.name().toStdString();
    }
    // On a black sheet black strokes turn white instead.
    EXPECT_EQ(CPidPainter::StrokeColor(Qt::black, Qt::black), QColor(Qt::white));

    // A white line and a white text show; a white fill (a valve's mask) stays white.
    const QString white1 = QStringLiteral("<Presentation R=\"1\" G=\"1\" B=\"1\" LineWeight=\"0.5\"/>");
    const CRendered r = Sheet(
        PolyLine({{10, 20}, {90, 20}}, white1) +
        QStringLiteral("<Text String=\"W\" Height=\"8\">%1%2</Text>").arg(white1, Position(20, 50)) +
        QStringLiteral("<Circle Radius=\"10\" Filled=\"Solid\">%1%2</Circle>").arg(white1, Position(70, 70)));
    EXPECT_TRUE(r.Ink(50, 20));
    EXPECT_FALSE(r.InkBounds().isEmpty());
    // Only the middle of the disc is probed, 1 mm around its centre, because the outline 10 mm
    // away is a stroke and may be darkened.
    EXPECT_FALSE(r.Ink(70, 70, 4));
}

TEST(PrimitivesTest, SymbolPrimitivesWithoutPresentationTakeTheItems) {
    // The symbol is drawn around its own origin, so placing the item at (50, 50) brings the middle
    // of the line there.
    const QString symbol =
        QStringLiteral("<Equipment ComponentName=\"BOX\">%1</Equipment>").arg(PolyLine({{-5, 0}, {5, 0}}));
    const CRendered r =
        Sheet(QStringLiteral("<Equipment ComponentName=\"BOX\">%1<Presentation R=\"0\" G=\"0\" "
                             "B=\"1\" LineWeight=\"1\"/></Equipment>")
                  .arg(Position(50, 50)),
              symbol);
    // Blue can only come from the item's Presentation, as the symbol's line has none of its own.
    const QColor c = r.At(50, 50);
    EXPECT_LT(c.red(), 60);
    EXPECT_GT(c.blue(), 200);
}

// Checks first that numbers and names are read as the same types, then compares the dash patterns
// with each other. Fixed lengths are left out, so they can be adjusted as long as their order and
// reuse hold.
TEST(PrimitivesTest, LineTypesFollowTheProfilesTable) {
    // Dash lengths in millimetres, gaps left out: 0 solid, 1 dotted,
    // 2 dashed, 3 long dash, 4 long and short, 5 short dash, 6 long and two
    // short, 7 dash and short.
    using P = CPidPresentation;
    const struct {
        const char* lineType;
        P::ELineType type;
    } names[] = {{"0", P::Solid},          {"1", P::Dotted},         {"2", P::Dashed},
                 {"3", P::LongDash},       {"4", P::LongShort},      {"5", P::ShortDash},
                 {"6", P::LongShortShort}, {"7", P::DashShort},      {"Dashed", P::Dashed},
                 {"Dotted", P::Dotted},    {"Center", P::LongShort}, {"Phantom", P::LongShortShort},
                 {"Solid", P::Solid}};
    for (const auto& n : names) {
        const CRendered r = Sheet(
            PolyLine({{10, 50}, {90, 50}},
                     QStringLiteral("<Presentation LineType=\"%1\"/>").arg(QString::fromLatin1(n.lineType))));
        // ASSERT guards the index below: the line's own presentation is expected as the second
        // entry.
        ASSERT_EQ(r.m_drawing.m_presentations.size(), 2u);
        EXPECT_EQ(r.m_drawing.m_presentations[1].m_lineType, n.type) << n.lineType;
    }
    auto dashes = [](P::ELineType type) {
        const QVector<qreal> pattern = CPidPainter::DashPatternMm(type);
        std::vector<double> out;
        // The pattern alternates dash and gap, so every second entry from 0 is a dash.
        for (int i = 0; i < pattern.size(); i += 2)
            out.push_back(pattern[i]);
        return out;
    };
    EXPECT_TRUE(dashes(P::Solid).empty());
    // at() throws on an empty pattern, so a type without dashes fails the test instead of reading
    // past the end.
    const double dot = dashes(P::Dotted).at(0), dash = dashes(P::Dashed).at(0);
    const double longDash = dashes(P::LongDash).at(0), shortDash = dashes(P::ShortDash).at(0);
    EXPECT_EQ(dashes(P::Dotted).size(), 1u);
    EXPECT_LT(dot, shortDash);
    EXPECT_LT(shortDash, dash);
    EXPECT_LT(dash, longDash);
    // Compared exactly, so the mixed patterns have to use the very lengths of the plain ones.
    EXPECT_EQ(dashes(P::LongShort), (std::vector<double>{longDash, shortDash}));
    EXPECT_EQ(dashes(P::LongShortShort), (std::vector<double>{longDash, shortDash, shortDash}));
    EXPECT_EQ(dashes(P::DashShort), (std::vector<double>{dash, shortDash}));
}
