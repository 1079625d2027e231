// The sample library's drawings preview as P&IDs: every one reads, every
// item that names a symbol finds it in the drawing's own catalogue, and the
// symbols stand on the sheet.
#include "preview_fixture.h"

#include "preview/pid_reader.h"

#include <gtest/gtest.h>

#include <QDirIterator>

TEST(SampleDrawingsTest, EveryDrawingHasItsSymbolsOnItsSheet) {
    QDirIterator it(QStringLiteral(HALVO_SAMPLE_DIR), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int drawings = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        CPidDrawing d;
        QString error;
        ASSERT_TRUE(CPidReader().ReadFile(path, d, error)) << error.toStdString();
        ++drawings;
        EXPECT_EQ(d.m_sheetColor, QColor(Qt::white));
        EXPECT_EQ(d.Sheet(), QRectF(0, 0, 841, 594));
        if (path.endsWith(QStringLiteral("/blank.xml"))) {
            EXPECT_TRUE(d.m_items.empty());
            continue;
        }
        int named = 0;
        for (const CPidItem& item : d.m_items) {
            // Labels, and elements with only an ID, name no symbol.
            if (item.m_element == QStringLiteral("Label") || item.m_componentName.isEmpty())
                continue;
            ++named;
            EXPECT_NE(d.SymbolOf(item), nullptr) << item.m_componentName.toStdString();
            EXPECT_TRUE(item.m_hasPosition) << item.m_componentName.toStdString();
            EXPECT_TRUE(d.Sheet().contains(d.PlacedBounds(item))) << item.m_componentName.toStdString();
        }
        EXPECT_GE(named, 5);
    }
    EXPECT_EQ(drawings, 23);
}
