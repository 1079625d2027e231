// Texts as the exporters lay them out: line breaks, readable angles and
// the size of the box the file gives them.
#include "preview_fixture.h"

#include <gtest/gtest.h>

namespace {

// Pixels inked in one picture and not the other, against all inked.
double Mismatch(const CRendered& a, const CRendered& b) {
    if (a.m_image.size() != b.m_image.size())
        return 1;
    auto ink = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    int wrong = 0, inked = 0;
    for (int y = 0; y < a.m_image.height(); ++y)
        for (int x = 0; x < a.m_image.width(); ++x) {
            const bool inA = ink(a.m_image, x, y), inB = ink(b.m_image, x, y);
            inked += inA || inB ? 1 : 0;
            wrong += inA != inB ? 1 : 0;
        }
    return inked ? double(wrong) / inked : 1;
}

} // namespace

TEST(PreviewText, CarriageReturnsAndLineFeedsBreakLines) {
    const CRendered one = Sheet(TextAt(QStringLiteral("AAAA BBBB"), 20, 50, 6));
    const QRectF single = one.InkBounds();
    for (const char* breaks : {"&#xD;", "&#xA;", "&#xD;&#xA;"}) {
        SCOPED_TRACE(breaks);
        const CRendered r =
            Sheet(TextAt(QStringLiteral("AAAA%1BBBB").arg(QString::fromLatin1(breaks)), 20, 50, 6));
        const QRectF bounds = r.InkBounds();
        // Two lines of half the width, one above the other; no empty line
        // between them for a CR LF pair.
        EXPECT_LT(bounds.width(), single.width() * 0.7);
        EXPECT_GT(bounds.height(), single.height() * 1.8);
        EXPECT_LT(bounds.height(), single.height() * 3);
    }
}

TEST(PreviewText, TextsTurnedOverAreDrawnUpright) {
    // Turned by 180 degrees a text reads from its anchor leftwards and
    // downwards; drawn upright it keeps that box, its justification
    // mirrored.
    const struct {
        double angle;
        const char* justification;
        double uprightAngle;
        const char* upright;
    } cases[] = {
        {180, "LeftBottom", 0, "RightTop"},
        {-180, "CenterCenter", 0, "CenterCenter"},
        {200, "RightTop", 20, "LeftBottom"},
        {270, "LeftCenter", 90, "RightCenter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const CRendered turned = Sheet(TextAt(
            QStringLiteral("P-101 Fg"), 50, 50, 8,
            QStringLiteral("TextAngle=\"%1\" Justification=\"%2\"").arg(c.angle).arg(c.justification)));
        const CRendered upright = Sheet(TextAt(
            QStringLiteral("P-101 Fg"), 50, 50, 8,
            QStringLiteral("TextAngle=\"%1\" Justification=\"%2\"").arg(c.uprightAngle).arg(c.upright)));
        EXPECT_GT(upright.InkShare(), 0);
        EXPECT_LT(Mismatch(turned, upright), 0.1);
    }
    // 90 degrees reads upwards and stays.
    const CRendered ninety =
        Sheet(TextAt(QStringLiteral("P-101"), 50, 50, 8, QStringLiteral("TextAngle=\"90\"")));
    const QRectF bounds = ninety.InkBounds();
    EXPECT_GT(bounds.height(), bounds.width());
    EXPECT_LT(bounds.left(), 50);
    EXPECT_GT(bounds.top(), 50);
}

TEST(PreviewText, TextsFillTheExtentTheFileGivesThem) {
    // A tag of height 7 in a box 30 x 8: the box decides, as the exporter
    // drew it there.
    const QString extent =
        QStringLiteral("<Extent><Min X=\"35\" Y=\"46\"/><Max X=\"65\" Y=\"54\"/></Extent>");
    const struct {
        const char* justification;
        QString children;
        double angle;
    } cases[] = {
        {"CenterCenter", extent, 0},
        {"LeftBottom", QStringLiteral("<Extent><Min X=\"50\" Y=\"50\"/><Max X=\"80\" Y=\"58\"/></Extent>"),
         0},
        {"CenterCenter", QStringLiteral("<Extent><Min X=\"46\" Y=\"35\"/><Max X=\"54\" Y=\"65\"/></Extent>"),
         90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.justification);
        const CRendered r = Sheet(TextAt(QStringLiteral("P4705"), 50, 50, 7,
                                         QStringLiteral("Justification=\"%1\" TextAngle=\"%2\"")
                                             .arg(QString::fromLatin1(c.justification))
                                             .arg(c.angle),
                                         c.children));
        const QRectF bounds = r.InkBounds();
        const double along = c.angle == 0 ? bounds.width() : bounds.height();
        EXPECT_GT(along, 30 * 0.85);
        EXPECT_LT(along, 30 * 1.05);
    }
    // A box twice as high as the text is loose: the height decides.
    const CRendered loose =
        Sheet(TextAt(QStringLiteral("P4705"), 50, 50, 5, QStringLiteral("Justification=\"CenterCenter\""),
                     QStringLiteral("<Extent><Min X=\"35\" Y=\"45\"/><Max X=\"65\" Y=\"55\"/></Extent>")));
    const CRendered bare =
        Sheet(TextAt(QStringLiteral("P4705"), 50, 50, 5, QStringLiteral("Justification=\"CenterCenter\"")));
    EXPECT_NEAR(loose.InkBounds().width(), bare.InkBounds().width(), 0.5);
    // A width as long as the string, where no extent is given.
    const CRendered wide = Sheet(TextAt(QStringLiteral("T4712"), 50, 50, 5,
                                        QStringLiteral("Width=\"18\" Justification=\"CenterCenter\"")));
    EXPECT_GT(wide.InkBounds().width(), 18 * 0.85);
    EXPECT_LT(wide.InkBounds().width(), 18 * 1.05);
    // A width of one character's cell changes nothing.
    const CRendered cell = Sheet(TextAt(QStringLiteral("T4712"), 50, 50, 5, QStringLiteral("Width=\"5\"")));
    const CRendered plain = Sheet(TextAt(QStringLiteral("T4712"), 50, 50, 5));
    EXPECT_NEAR(cell.InkBounds().width(), plain.InkBounds().width(), 0.5);
}
