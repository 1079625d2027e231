// The two published exchange files: a reference P&ID in millimetres and a
// drawing in metres that starts with a byte-order mark. They are read from
// their folder outside the project and the tests skip when it is absent.
#include "preview_fixture.h"

#include "preview/pid_preview.h"
#include "preview/pid_reader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

QString DataFile(const char* name) {
    const QByteArray dir = qgetenv("HALVO_DEXPI_DIR");
    return QString::fromLocal8Bit(dir.isEmpty() ? QByteArray(HALVO_DEXPI_DIR) : dir) + QLatin1Char('/') +
           QString::fromLatin1(name);
}

// The file's bytes, or empty when it is not there.
QByteArray Load(const char* name) {
    QFile file(DataFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#define LOAD_OR_SKIP(bytes, name)                                                                            \
    const QByteArray bytes = Load(name);                                                                     \
    if (bytes.isEmpty())                                                                                     \
        GTEST_SKIP() << "no " << DataFile(name).toStdString()                                                \
                     << " (the published exchange files; set HALVO_DEXPI_DIR to their folder)";

const CPidItem* Item(const CPidDrawing& d, const QString& id) {
    for (const CPidItem& item : d.m_items)
        if (item.m_id == id)
            return &item;
    return nullptr;
}

} // namespace

TEST(RealFilesTest, TheReferencePidRendersItsSheetAndPlacesItsEquipment) {
    LOAD_OR_SKIP(bytes, "C01V04-VER.EX01.xml");
    const CRendered r = Render(bytes, 800);
    ASSERT_TRUE(r.m_ok) << r.m_error.toStdString();
    const CPidDrawing& d = r.m_drawing;
    EXPECT_EQ(d.Sheet(), QRectF(0, 0, 420, 297));
    EXPECT_DOUBLE_EQ(d.MillimetresPerUnit(), 1);
    // 800 wide keeps A3's aspect.
    EXPECT_EQ(r.m_image.size(), QSize(800, 566));
    EXPECT_EQ(d.m_catalogue.size(), 24);
    EXPECT_GE(d.PlacedSymbolCount(), 50);
    // Not blank, and not a smear either.
    EXPECT_GT(r.InkShare(), 0.02);
    EXPECT_LT(r.InkShare(), 0.4);
    // The border's outer frame runs 1 mm inside the sheet's edges.
    EXPECT_TRUE(r.Ink(210, 1));
    EXPECT_TRUE(r.Ink(419, 150));

    // Every equipment symbol of this file is symmetric about its origin: its
    // bounds are centred on its location, sized by its scale, turned by its
    // reference.
    const struct {
        const char* id;
        QPointF location;
        QSizeF size;
    } equipment[] = {
        {"CentrifugalPump-1", {84, 143}, {15 * 0.7, 15 * 0.7}},
        {"ReciprocatingPump-1", {251, 143}, {15 * 0.7, 15 * 0.7}},
        {"PlateHeatExchanger-1", {140, 153.5}, {10 * 0.8, 30 * 0.85}}, // turned a quarter
        {"TubularHeatExchanger-1", {334, 167}, {35 * 0.7, 10 * 0.7}},
        {"Tank-1", {194, 198}, {20 * 1.5, 30 * 1.7}},
    };
    for (const auto& e : equipment) {
        SCOPED_TRACE(e.id);
        const CPidItem* item = Item(d, QString::fromLatin1(e.id));
        ASSERT_NE(item, nullptr);
        const QRectF bounds = d.PlacedBounds(*item);
        EXPECT_NEAR(bounds.center().x(), e.location.x(), 0.01);
        EXPECT_NEAR(bounds.center().y(), e.location.y(), 0.01);
        EXPECT_NEAR(bounds.width(), e.size.width(), 0.05);
        EXPECT_NEAR(bounds.height(), e.size.height(), 0.05);
        // Drawn there: the symbol's outline reaches its bounds' left edge.
        EXPECT_TRUE(r.Ink(bounds.left(), bounds.center().y(), 2));
    }
    // The pump's casing circle, 5.25 mm round its centre, and its empty middle
    // but for the horizontal stroke.
    EXPECT_TRUE(r.Ink(84, 143 + 5.25, 1));
    EXPECT_FALSE(r.Ink(84 - 2.5, 143 + 2.5, 0));
}

TEST(RealFilesTest, TheDrawingInMetresWithAByteOrderMarkMatchesItsOwnExtents) {
    LOAD_OR_SKIP(bytes, "C04V01-HEX.EX02.xml");
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const CRendered r = Render(bytes, 841);
    ASSERT_TRUE(r.m_ok) << r.m_error.toStdString();
    const CPidDrawing& d = r.m_drawing;
    EXPECT_DOUBLE_EQ(d.MillimetresPerUnit(), 1000);
    EXPECT_EQ(d.Sheet(), QRectF(0, 0, 0.841, 0.594));
    EXPECT_EQ(r.m_image.size(), QSize(841, 594));
    EXPECT_EQ(d.m_catalogue.size(), 8);
    EXPECT_EQ(d.PlacedSymbolCount(), 8);
    EXPECT_GT(r.InkShare(), 0.002);
    // The exporter wrote each item's extent: the placed symbols fill them
    // (within a tenth of a millimetre, the exporter's stroke allowance).
    const struct {
        const char* id;
        QRectF extent;
    } equipment[] = {
        {"SPA5FA3BDDC77E49E1A32A4E1FFF873515", QRectF(QPointF(0.13249109240189452, 0.27249221757053665),
                                                      QPointF(0.14750665726080794, 0.28750778242945008))},
        {"SP70F8BA8209BA468FA5F8CF0799E2E752", QRectF(QPointF(0.19496587531210524, 0.27246329627120897),
                                                      QPointF(0.21383582998099524, 0.32500092782142043))},
    };
    for (const auto& e : equipment) {
        SCOPED_TRACE(e.id);
        const CPidItem* item = Item(d, QString::fromLatin1(e.id));
        ASSERT_NE(item, nullptr);
        const QRectF bounds = d.PlacedBounds(*item);
        EXPECT_NEAR(bounds.left(), e.extent.left(), 1e-4);
        EXPECT_NEAR(bounds.right(), e.extent.right(), 1e-4);
        EXPECT_NEAR(bounds.top(), e.extent.top(), 1e-4);
        EXPECT_NEAR(bounds.bottom(), e.extent.bottom(), 1e-4);
        EXPECT_TRUE(r.Ink(bounds.right(), bounds.center().y(), 1));
    }
    // Its tag, "P4705", stands above the pump.
    EXPECT_TRUE(r.Ink(0.1425, 0.295, 3));
}

TEST(RealFilesTest, EveryCutOfTheReferenceFileGivesAResultAndNoCrash) {
    LOAD_OR_SKIP(bytes, "C01V04-VER.EX01.xml");
    for (int cut = 1; cut < 20; ++cut) {
        CPidDrawing d;
        QString error;
        const QByteArray part = bytes.left(bytes.size() * cut / 20);
        EXPECT_FALSE(CPidReader().Read(part, d, error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("the file ends before the drawing does")))
            << error.toStdString();
    }
}

TEST(RealFilesTest, TheSymbolStandardsExampleIsDrawnFromItsSymbolFolder) {
    LOAD_OR_SKIP(bytes, "disc/DISC_EXAMPLE-02-01.xml");
    const QString folder = DataFile("disc/symbols");
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(bytes, d, error)) << error.toStdString();
    const CPreviewImage without = CPidPreview::Render(d, QSize(3364, 0));
    const CPreviewImage with = CPidPreview::Render(d, QSize(3364, 0), 1, {folder});
    ASSERT_TRUE(with.Ok());
    // All but the frame, which the folder lacks, come from it; without it
    // every item is an outline.
    EXPECT_EQ(with.m_counts.m_items, 119);
    EXPECT_EQ(with.m_counts.m_fromLibrary, 118);
    EXPECT_EQ(with.m_counts.m_missing, 1);
    EXPECT_EQ(without.m_counts.m_missing, 119);
    EXPECT_EQ(without.m_counts.m_fromLibrary, 0);
    // The pump at (159, 356) is a circle of radius 8 about its origin (4
    // pixels a millimetre).
    const QTransform toImage =
        CPidPainter::SheetToTarget(d.Sheet(), QRectF(QPointF(0, 0), QSizeF(with.m_image.size())));
    auto dark = [&](const QImage& image, double x, double y) {
        const QPoint p = toImage.map(QPointF(x, y)).toPoint();
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min(darkest, qGray(image.pixel(p.x() + dx, p.y() + dy)));
        return darkest < 128;
    };
    EXPECT_TRUE(dark(with.m_image, 159, 356 + 8));
    EXPECT_TRUE(dark(with.m_image, 159, 356 - 8));
    EXPECT_FALSE(dark(without.m_image, 159, 356 + 8));
}

TEST(RealFilesTest, TheVesselHeadsOfTheScaledTankMeetItsWalls) {
    LOAD_OR_SKIP(bytes, "C03V01-SAG.EX01.XML");
    const CRendered r = Render(bytes, 1188);
    ASSERT_TRUE(r.m_ok) << r.m_error.toStdString();
    EXPECT_EQ(r.m_drawing.Sheet(), QRectF(0, 0, 594, 420));
    // Walls at X 120 and 200 from Y 215.8 to 324.2; the heads' crowns at
    // the tank's origin (160, 205) and at 335, their ends on the walls.
    for (const QPointF& p : {QPointF(160, 205), QPointF(160, 335), QPointF(120, 220), QPointF(200, 320)})
        EXPECT_TRUE(r.Ink(p.x(), p.y(), 1)) << p.x() << "," << p.y();
    EXPECT_FALSE(r.Ink(160, 285, 2));
}

TEST(RealFilesTest, ATightExtentAndLabelsRelativeToTheirPosition) {
    LOAD_OR_SKIP(bytes, "E01V01-AUD.EX01.xml");
    const CRendered r = Render(bytes, 400);
    ASSERT_TRUE(r.m_ok) << r.m_error.toStdString();
    // The tank fills its extent; the label's underline and tag stand on it,
    // not at the sheet's origin.
    EXPECT_EQ(r.m_drawing.Sheet(), QRectF(QPointF(182, 204.8177), QPointF(222, 275.129)));
    EXPECT_TRUE(r.Ink(199, 218.46, 1));
    EXPECT_TRUE(r.m_drawing.Sheet().adjusted(-0.5, -0.5, 0.5, 0.5).contains(r.m_drawing.ContentBounds()));
}

TEST(RealFilesTest, InstrumentTagsWithCarriageReturnsTakeTwoLines) {
    LOAD_OR_SKIP(bytes, "C01V01-HEX.EX02.xml");
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(bytes, d, error)) << error.toStdString();
    int broken = 0;
    for (const CPidPrimitive& p : d.m_primitives) {
        EXPECT_FALSE(p.m_text.contains(QLatin1Char('\r')));
        broken += p.m_text.contains(QLatin1Char('\n')) ? 1 : 0;
    }
    EXPECT_GT(broken, 5);
    EXPECT_EQ(d.Sheet(), QRectF(0, 0, 0.841, 0.594));
}
