// Reading: units, encodings, sheets, the catalogue, and input that gives no
// preview.
#include "common/test_env.h"
#include "preview_fixture.h"

#include "preview/pid_preview.h"
#include "preview/pid_reader.h"

#include <gtest/gtest.h>

namespace {

// A closed square of 10 by 10 about its own origin, so an item placed at (30, 30) shows edges from
// 25 to 35 both ways. The probes below rely on those numbers.
const QString kBox = QStringLiteral("<Equipment ComponentName=\"BOX\">%1</Equipment>")
                         .arg(PolyLine({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}}));

// Gives the item a name and a position but no geometry of its own, so whatever is drawn for it has
// to come from the catalogue entry of the same name.
QString Placed(const QString& name, double x, double y) {
    return QStringLiteral("<Equipment ComponentName=\"%1\">%2</Equipment>").arg(name, Position(x, y));
}

// The fixture supplies the folder that Path, MakeFolder and WriteText work in. The tests that read
// from memory do without it.
class PreviewReaderTest : public CTestEnv {};

} // namespace

TEST(PreviewReader, UnitsGiveMillimetresPerDrawingUnit) {
    // Both spellings, short forms and mixed case are covered. A unit that is unknown or empty
    // counts as a millimetre and does not fail the read.
    const struct {
        const char* units;
        double mm;
    } cases[] = {{"mm", 1},       {"Millimetre", 1}, {"millimeter", 1}, {"Metre", 1000}, {"m", 1000},
                 {"Meter", 1000}, {"cm", 10},        {"Inch", 25.4},    {"parsec", 1},   {"", 1}};
    // The drawing is made anew for each case, so a factor left by the case before cannot satisfy
    // the next one.
    for (const auto& c : cases) {
        CPidDrawing d;
        QString error;
        ASSERT_TRUE(
            CPidReader().Read(PidDocument(QString(), QString(), QString::fromLatin1(c.units)), d, error));
        EXPECT_DOUBLE_EQ(d.MillimetresPerUnit(), c.mm) << c.units;
    }
    // A sheet of 0.841 x 0.594 metres is A1 whatever its units.
    const QByteArray metres =
        PidDocument(PolyLine({{0.1, 0.1}, {0.5, 0.1}}), QString(), QStringLiteral("Metre"),
                    QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"0.841\" Y=\"0.594\"/>"));
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(metres, d, error));
    // The height of 0 leaves it to be worked out from the sheet's aspect: 841 pixels for 0.841 m
    // is one pixel a millimetre, hence 594 rows.
    const CPreviewImage preview = CPidPreview::Render(d, QSize(841, 0));
    // The sheet's size is given in millimetres after the factor of 1000. The loose polyline
    // belongs to no item and names no symbol, so the counts stay at 0.
    EXPECT_EQ(preview.Summary(),
              QStringLiteral(
                  "841 \u00d7 594 mm, 0 items, 0 symbols drawn (0 from the file, 0 from a symbol library), "
                  "0 missing, 0 texts"));
    EXPECT_EQ(preview.m_image.size(), QSize(841, 594));
    // Line weights are drawing units too: 0.0005 m is half a millimetre.
    const CRendered r =
        Render(PidDocument(
                   PolyLine({{0.1, 0.3}, {0.7, 0.3}}, QStringLiteral("<Presentation LineWeight=\"0.003\"/>")),
                   QString(), QStringLiteral("Metre"),
                   QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"0.841\" Y=\"0.594\"/>")),
               841);
    ASSERT_TRUE(r.m_ok);
    // The weight of 0.003 m is 3 mm, or 1.5 mm to each side of the line's centre. A point 1.2 mm
    // off is therefore inside the stroke and one 2.5 mm off is outside.
    EXPECT_TRUE(r.Ink(0.4, 0.3 + 0.0012, 0));
    EXPECT_FALSE(r.Ink(0.4, 0.3 + 0.0025, 0));
}

TEST(PreviewReader, AByteOrderMarkAndOtherEncodingsAreRead) {
    const QByteArray plain = PidDocument(Placed(QStringLiteral("BOX"), 50, 50), kBox);
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(QByteArray("\xEF\xBB\xBF") + plain, d, error)) << error.toStdString();
    // Counting the placed symbol shows that the item and its catalogue entry were both understood,
    // not merely that the bytes were accepted.
    EXPECT_EQ(d.PlacedSymbolCount(), 1);
    QByteArray utf16 = QByteArray("\xFF\xFE");
    // The declaration has to name the new encoding too, or it would contradict the bytes that
    // follow the mark.
    const QString text = QString::fromUtf8(plain).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
    // Each UTF-16 unit takes two bytes, hence the doubled size. utf16() gives them in the
    // machine's own byte order, which fits the mark FF FE on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(CPidReader().Read(utf16, d, error)) << error.toStdString();
    // Still 1 and not 2, although the same drawing was filled before: a read replaces what the
    // drawing held.
    EXPECT_EQ(d.PlacedSymbolCount(), 1);
}

TEST(PreviewReader, SheetsAnywhereAndWithoutAnExtent) {
    // Negative and far from the origin: the sheet is what is shown.
    const struct {
        const char* extent;
        // The second extent has its Min and Max swapped, so this corner is the smaller value of
        // each axis and not what the file calls Min.
        QPointF corner; // its lower left
    } sheets[] = {
        {"<Min X=\"-300\" Y=\"-200\"/><Max X=\"-200\" Y=\"-100\"/>", {-300, -200}},
        {"<Min X=\"1000100\" Y=\"2000100\"/><Max X=\"1000000\" Y=\"2000000\"/>", {1000000, 2000000}}};
    for (const auto& s : sheets) {
        SCOPED_TRACE(s.extent);
        const QPointF c = s.corner;
        const CRendered r =
            Render(PidDocument(PolyLine({c + QPointF(10, 10), c + QPointF(90, 10)}), QString(),
                               QStringLiteral("mm"), QString::fromLatin1(s.extent)));
        ASSERT_TRUE(r.m_ok);
        // Y points up on the sheet, so the rectangle's top() is the sheet's lower edge. Its size
        // must come out positive for the swapped extent as well.
        EXPECT_EQ(r.m_drawing.Sheet(), QRectF(c, QSizeF(100, 100)));
        // 400 pixels for 100 mm is 4 pixels a millimetre, the scale behind the pixel row checked
        // below.
        EXPECT_EQ(r.m_image.size(), QSize(400, 400));
        EXPECT_TRUE(r.Ink(c.x() + 50, c.y() + 10));
        // Pixel row 360 is 10 mm above the sheet's bottom.
        EXPECT_LT(qGray(r.m_image.pixel(200, 360)), 200);
    }
    // No extent: the sheet is what is drawn, with a margin.
    const QByteArray none = QByteArrayLiteral(
        "<PlantModel><PolyLine><Coordinate X=\"10\" Y=\"10\"/><Coordinate X=\"110\" Y=\"60\"/></PolyLine>"
        "</PlantModel>");
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(none, d, error));
    const QRectF sheet = d.Sheet();
    EXPECT_TRUE(sheet.contains(QRectF(10, 10, 100, 50)));
    // The line is 100 wide, so the margins left and right may add up to less than 20.
    EXPECT_LT(sheet.width(), 120);
}

TEST(PreviewReader, TheCatalogueMayFollowItsItemsAndMayLackEntries) {
    const QString empty = QStringLiteral("<Equipment ComponentName=\"EMPTY\"/>");
    // A second entry under a name already taken. Placed at (30, 30), its line would run from -10
    // to 70 and show at (60, 30), where the test expects nothing.
    const QString second =
        QStringLiteral("<Equipment ComponentName=\"BOX\">%1</Equipment>").arg(PolyLine({{-40, 0}, {40, 0}}));
    const CRendered r =
        Render(PidDocument(Placed(QStringLiteral("BOX"), 30, 30) + Placed(QStringLiteral("NONE"), 70, 70) +
                               Placed(QStringLiteral("EMPTY"), 70, 30),
                           kBox + empty + second));
    ASSERT_TRUE(r.m_ok);
    // BOX and EMPTY. The repeated BOX adds no entry, and neither does NONE, which is named by an
    // item but defined nowhere.
    EXPECT_EQ(r.m_drawing.m_catalogue.size(), 2);
    EXPECT_TRUE(r.Ink(35, 30)); // the box, as the first entry of its name has it
    EXPECT_FALSE(r.Ink(60, 30, 2));
    EXPECT_FALSE(r.Ink(70, 70, 3));
    // An entry without geometry still counts as found, so BOX and EMPTY make two. The item naming
    // NONE is kept without a symbol and does not fail the read.
    EXPECT_EQ(r.m_drawing.PlacedSymbolCount(), 2);
    EXPECT_TRUE(r.m_drawing.PlacedBounds(r.m_drawing.m_items[2]).isNull());
    // An item without a position is not drawn at the origin.
    const CRendered unplaced =
        Render(PidDocument(QStringLiteral("<Equipment ComponentName=\"BOX\"/>"), kBox));
    // A box wrongly put at (0, 0) would leave its upper right corner on the sheet, at (5, 5), and
    // the share would not be 0.
    EXPECT_EQ(unplaced.InkShare(), 0);
}

TEST(PreviewReader, NumbersThatAreNoNumbersAreLeftOut) {
    const CRendered r = Render(
        PidDocument(QStringLiteral("<PolyLine><Coordinate X=\"10\" Y=\"50\"/><Coordinate X=\"nan\" "
                                   "Y=\"1\"/><Coordinate X=\"1e400\" Y=\"1\"/>"
                                   "<Coordinate X=\"inf\" Y=\"2\"/><Coordinate X=\"90\" Y=\"50\"/></PolyLine>"
                                   "<Circle Radius=\"1e300\">%1</Circle><Circle Radius=\"-10\">%2</Circle>")
                        .arg(Position(50, 50), Position(20, 20))));
    ASSERT_TRUE(r.m_ok);
    // Of five coordinates, the nan, the inf and 1e400, which is beyond a double's range, are
    // dropped. The two left are joined directly, which is why (50, 50) has ink.
    EXPECT_EQ(r.m_drawing.m_points.size(), 2u);
    EXPECT_TRUE(r.Ink(50, 50));
    EXPECT_TRUE(r.Ink(30, 20)); // the radius's sign is dropped
    EXPECT_FALSE(r.Ink(10, 90, 2));
}

TEST_F(PreviewReaderTest, BadInputGivesNoPreviewAndAReason) {
    // No element is closed here, yet the reason expected is the depth: the level limit has to stop
    // the read long before the input runs out.
    QByteArray deep = "<PlantModel>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Well-formed and only about 1.2 KB, so with the small limits below it is the element count
    // that refuses it, not the size.
    QByteArray many = "<PlantModel>";
    for (int i = 0; i < 300; ++i)
        many += "<a/>";
    many += "</PlantModel>";
    const QByteArray whole = PidDocument(Placed(QStringLiteral("BOX"), 50, 50), kBox);
    // The PNG bytes need their length of 16 given, since a zero byte would end the string. In the
    // last case each entity repeats the one before ten times, so &d; stands for 10,000 characters
    // and the attribute for 110,000.
    const struct {
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"", "the file is empty"},
        {"   \n", "the file is empty"},
        {"P&ID drawing, version 2\n", "it is not well-formed XML"},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "it is not well-formed XML"},
        {"<html><body>not a drawing</body></html>", "it is not a P&ID exchange file (its root is <html>"},
        {whole.left(whole.size() / 2), "the file ends before the drawing does"},
        {"<PlantModel><Drawing></PlantModel>", "it is not well-formed XML"},
        {deep, "it nests elements deeper than 200 levels"},
        {"<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<PlantModel><Text String=\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"/></PlantModel>",
         "it is not well-formed XML"},
    };
    for (const auto& c : cases) {
        CPidDrawing d;
        QString error;
        EXPECT_FALSE(CPidReader().Read(c.bytes, d, error)) << c.reason;
        // Compared by its start, because a message may go on with details after the reason.
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.reason))) << error.toStdString();
        // A failed read leaves nothing to draw, even where it failed part of the way through.
        EXPECT_TRUE(d.m_ops.empty());
    }
    CPreviewLimits small;
    small.m_maxElements = 100;
    small.m_maxBytes = 4096;
    small.m_maxPoints = 8;
    CPidDrawing d;
    QString error;
    EXPECT_FALSE(CPidReader(small).Read(many, d, error));
    EXPECT_EQ(error, QStringLiteral("it has more than 100 elements"));
    // Blank input would otherwise be called empty, so this also fixes the order: the size is
    // checked before the content.
    EXPECT_FALSE(CPidReader(small).Read(QByteArray(5000, ' '), d, error));
    EXPECT_EQ(error, QStringLiteral("the file is larger than 4 KB"));
    QString points;
    // Nine points, one more than the limit allows.
    for (int i = 0; i < 9; ++i)
        points += QStringLiteral("<Coordinate X=\"%1\" Y=\"1\"/>").arg(i);
    EXPECT_FALSE(
        CPidReader(small).Read(PidDocument(QStringLiteral("<PolyLine>%1</PolyLine>").arg(points)), d, error));
    EXPECT_EQ(error, QStringLiteral("it has more than 8 points"));
    // The points limit is put back first, because the 30 lines below hold 60 points and would run
    // into the 8 before reaching the parts limit.
    small.m_maxPoints = CPreviewLimits().m_maxPoints;
    small.m_maxParts = 20;
    QString lines;
    for (int i = 0; i < 30; ++i)
        lines += PolyLine({{0, 0}, {1, 1}});
    EXPECT_FALSE(CPidReader(small).Read(PidDocument(lines), d, error));
    EXPECT_EQ(error, QStringLiteral("it has more than 20 things to draw"));
    // A symbol placed so often that drawing it would never end.
    small = CPreviewLimits();
    // The 200 items share one small catalogue entry, so the file itself stays within the default
    // limits. What is limited here is the drawing after each placement is counted.
    small.m_maxDrawn = 1000;
    QString items;
    for (int i = 0; i < 200; ++i)
        items += Placed(QStringLiteral("BOX"), 50, 50);
    EXPECT_FALSE(CPidReader(small).Read(PidDocument(items, kBox), d, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("it has too much to draw")));

    // Files: missing, a folder, too large, unreadable is the same message.
    EXPECT_FALSE(CPidReader().ReadFile(QString::fromStdString(Path("none.xml")), d, error));
    EXPECT_EQ(error, QStringLiteral("the file does not exist"));
    // A folder named like a drawing does exist, so it has to be refused for its kind and get a
    // different message from a missing file.
    MakeFolder("folder.xml");
    EXPECT_FALSE(CPidReader().ReadFile(QString::fromStdString(Path("folder.xml")), d, error));
    EXPECT_EQ(error, QStringLiteral("it is not a regular file"));
    WriteText("big.xml", QByteArray(5000, ' '));
    CPreviewLimits tiny;
    tiny.m_maxBytes = 4096;
    EXPECT_FALSE(CPidReader(tiny).ReadFile(QString::fromStdString(Path("big.xml")), d, error));
    // The same wording as for bytes read from memory.
    EXPECT_EQ(error, QStringLiteral("the file is larger than 4 KB"));
    WriteText("fine.xml", whole);
    // The same drawing and error were used for the failures above, and a good file still reads
    // into them completely.
    EXPECT_TRUE(CPidReader().ReadFile(QString::fromStdString(Path("fine.xml")), d, error));
    EXPECT_EQ(d.PlacedSymbolCount(), 1);
}

TEST(PreviewReader, ABytePastUtf8IsReadAsLatin1AndItsLineNamed) {
    // A label in Latin-1 deep in a file declared UTF-8, and one right at the
    // end of it.
    QByteArray bytes = PidDocument(QStringLiteral("\n\n\n") + TextAt(QStringLiteral("CAF#"), 20, 50, 6) +
                                   TextAt(QStringLiteral("OK \u00e9"), 20, 20, 6) + QStringLiteral("\n") +
                                   TextAt(QStringLiteral("BEH#"), 20, 80, 6));
    // The raw byte is put in after encoding, because a QString holding the letter would have
    // become two sound UTF-8 bytes. Alone before the closing quote, C9 is not valid UTF-8.
    bytes.replace("CAF#", "CAF\xC9");
    bytes.replace("BEH#", "BEH\xD8");
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(bytes, d, error)) << error.toStdString();
    QStringList texts;
    for (const CPidPrimitive& p : d.m_primitives)
        texts << p.m_text;
    // The label between the two damaged ones is sound UTF-8 and must keep its one letter, so the
    // fallback works byte by byte and does not turn the whole file into Latin-1.
    EXPECT_EQ(texts, QStringList({QStringLiteral("CAF\u00c9"), QStringLiteral("OK \u00e9"),
                                  QStringLiteral("BEH\u00d8")}));
    // Two bad bytes give a single note, which names the line of the first, counted from the start
    // of the file.
    EXPECT_EQ(d.m_notes, QStringList({QStringLiteral("bytes that are not UTF-8 were read as Latin-1 "
                                                     "(first on line 8)")}));
    // Sound UTF-8 leaves no note.
    ASSERT_TRUE(CPidReader().Read(PidDocument(TextAt(QStringLiteral("\u00e9"), 20, 20, 6)), d, error));
    // The drawing held a note from the read before, so this also shows that notes are cleared with
    // each read.
    EXPECT_TRUE(d.m_notes.isEmpty());
}
