// The sheet a drawing is shown on, the weight of its lines, and files that
// hold no drawing at all.
#include "preview_fixture.h"

#include "preview/pid_preview.h"
#include "preview/pid_reader.h"

#include <gtest/gtest.h>

namespace {

const QString kFrame = PolyLine({{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}});

} // namespace

TEST(PreviewSheet, WhatLiesOutsideTheExtentIsShown) {
    const struct {
        const char* what;
        QString extent;
        QString body;
        QPointF ink;
    } cases[] = {
        // A label above an extent that ends a little too low.
        {"label above",
         QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"100\" Y=\"88.46\"/>"),
         kFrame +
             TextAt(QStringLiteral("TAG"), 50, 92.5, 3, QStringLiteral("Justification=\"CenterBottom\"")),
         {50, 93.5}},
        // An extent written tightly around part of the drawing.
        {"tight", QStringLiteral("<Min X=\"40\" Y=\"40\"/><Max X=\"60\" Y=\"60\"/>"), kFrame, {10, 50}},
        // An absurd value: the sheet would be a hair's breadth high.
        {"flat", QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"100\" Y=\"1e-9\"/>"), kFrame, {50, 90}},
        {"far", QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"1e11\" Y=\"100\"/>"), kFrame, {90, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CRendered r = Render(PidDocument(c.body, QString(), QStringLiteral("mm"), c.extent));
        ASSERT_TRUE(r.m_ok) << r.m_error.toStdString();
        EXPECT_TRUE(r.Ink(c.ink.x(), c.ink.y(), 2));
        EXPECT_GT(r.m_image.height(), 200);
        EXPECT_LT(r.m_drawing.Sheet().width(), 200);
    }
    // A right extent stays the sheet.
    const CRendered a4 = Render(PidDocument(kFrame));
    EXPECT_EQ(a4.m_drawing.Sheet(), QRectF(0, 0, 100, 100));
}

TEST(PreviewSheet, LineWeightsStayInProportionToTheSheet) {
    const QString metres = QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"0.841\" Y=\"0.594\"/>");
    const QString millimetres = QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"841\" Y=\"594\"/>");
    const struct {
        const char* what;
        QString units;
        QString extent;
        QString body;
    } cases[] = {
        {"millimetres in a metre drawing", QStringLiteral("Metre"), metres,
         PolyLine({{0.1, 0.3}, {0.7, 0.3}}, QStringLiteral("<Presentation LineWeight=\"0.5\"/>"))},
        {"damaged", QStringLiteral("mm"), millimetres,
         PolyLine({{100, 300}, {700, 300}}, QStringLiteral("<Presentation LineWeight=\"1e9\"/>"))},
        {"a tenth of the sheet", QStringLiteral("mm"), millimetres,
         PolyLine({{100, 300}, {700, 300}}, QStringLiteral("<Presentation LineWeight=\"60\"/>"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CRendered r = Render(PidDocument(c.body, QString(), c.units, c.extent), 841);
        ASSERT_TRUE(r.m_ok);
        // A line is seen, and no band floods the sheet.
        EXPECT_GT(r.InkShare(), 0);
        EXPECT_LT(r.InkShare(), 0.01);
    }
    // Half a millimetre, written as such in a metre drawing.
    const CRendered r = Render(
        PidDocument(PolyLine({{0.1, 0.3}, {0.7, 0.3}}, QStringLiteral("<Presentation LineWeight=\"0.5\"/>")),
                    QString(), QStringLiteral("Metre"), metres),
        841 * 4);
    EXPECT_TRUE(r.Ink(0.4, 0.3 + 0.0002, 0));
    EXPECT_FALSE(r.Ink(0.4, 0.3 + 0.0006, 0));
}

TEST(PreviewSheet, AFileWithoutGraphicsHasNoDrawing) {
    const QString model = QStringLiteral(
        "<Equipment ID=\"E1\" ComponentClass=\"Tank\" TagName=\"T-1\"><GenericAttributes>"
        "<GenericAttribute Name=\"Volume\" Value=\"10\"/></GenericAttributes></Equipment>"
        "<PipingNetworkSystem ID=\"P1\"><PipingNetworkSegment ID=\"S1\"/></PipingNetworkSystem>");
    const QByteArray bare =
        QByteArrayLiteral("<PlantModel><PlantInformation Units=\"mm\"/><Equipment ID=\"E1\"/>"
                          "</PlantModel>");
    for (const QByteArray& bytes : {PidDocument(model), bare}) {
        CPidDrawing d;
        QString error;
        ASSERT_TRUE(CPidReader().Read(bytes, d, error)) << error.toStdString();
        const CPreviewImage preview = CPidPreview::Render(d, QSize(400, 0));
        EXPECT_FALSE(preview.Ok());
        EXPECT_EQ(preview.m_error, QStringLiteral("the file has no drawing, only the plant model"));
    }
    // One line is a drawing.
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(PidDocument(model + kFrame), d, error));
    EXPECT_TRUE(CPidPreview::Render(d, QSize(400, 0)).Ok());
}
