// Symbols a drawing names only by registration number, drawn from symbol
// folders; and what shows where no folder has one.
#include "common/test_env.h"
#include "preview_fixture.h"

#include "preview/symbol_library.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// An SVG of the library's kind: a unit a millimetre, Y down, the editor's
// layers beside the symbol's.
QByteArray Svg(const QString& viewBox, const QString& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG "
               "1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg "
               "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"80mm\" height=\"80mm\" "
               "viewBox=\"%1\"><g>%2</g></svg>")
        .arg(viewBox, body)
        .toUtf8();
}

QString Stroke(const QString& d, double width = 0.25) {
    return QStringLiteral("<g layer=\"Symbol\"><path d=\"%1\" fill=\"none\" stroke=\"rgb(0, 0, 0)\" "
                          "stroke-width=\"%2\"/></g>")
        .arg(d)
        .arg(width);
}

// A red placeholder and a red origin mark, as the symbol editor leaves them.
const QString kEditorLayers = QStringLiteral(
    "<g layer=\"Label\"><path d=\"M-9 9L9 9\" stroke=\"#ff0000\" stroke-width=\"1\"/>"
    "<text x=\"0\" y=\"9\" fill=\"#FF0000\" font-size=\"4\">%LabelIndex%</text></g>"
    "<g layer=\"Origo\"><ellipse cx=\"0\" cy=\"0\" rx=\"1\" ry=\"1\" fill=\"#ff0000\"/></g>"
    "<g layer=\"Connection\"><ellipse cx=\"-5\" cy=\"0\" rx=\"1\" ry=\"1\" fill=\"#ff0000\"/></g>");

// Its origin at (0, 0): an arm 10 to the right and one 10 up the sheet
// (-10 in the SVG).
const QByteArray kArms =
    Svg(QStringLiteral("-10 -10 20 20"),
        Stroke(QStringLiteral("M0 0L10 0")) + Stroke(QStringLiteral("M0 0L0-10")) + kEditorLayers);

// Catalogue entries without geometry that name their registration number.
QString Entry(const QString& name, const QString& number) {
    return QStringLiteral("<Equipment ComponentName=\"%1\"><GenericAttributes Set=\"DexpiAttributes\">"
                          "<GenericAttribute Name=\"SymbolRegistrationNumberAssignmentClass\" Value=\"%2\"/>"
                          "</GenericAttributes></Equipment>")
        .arg(name, number);
}

QString Item(const QString& name, double x, double y, const QString& extra = QString(),
             const QString& children = QString()) {
    return QStringLiteral("<Equipment ComponentName=\"%1\" %2>%3%4</Equipment>")
        .arg(name, extra, Position(x, y), children);
}

class SymbolLibraryTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        CSymbolLibrary::Shared().Clear();
        MakeFolder("symbols/Origo");
    }
    QString Folder(const std::string& name) const { return QString::fromStdString(Path(name)); }
};

bool Reddish(const QColor& c) {
    return c.red() > 150 && c.green() < 120;
}

} // namespace

TEST_F(SymbolLibraryTest, SymbolsAreDrawnAboutTheirOriginPlacedLikeCatalogueSymbols) {
    WriteText("symbols/Origo/XA001_Origo.svg", kArms);
    // A plain file has its origin at its mark, else in the middle.
    WriteText("symbols/XB002.svg", Svg(QStringLiteral("0 0 10 10"), Stroke(QStringLiteral("M5 5L5 0"))));
    WriteText("symbols/XC003.svg", Svg(QStringLiteral("0 0 20 20"),
                                       Stroke(QStringLiteral("M2 2L12 2")) +
                                           QStringLiteral("<g layer=\"Origo\"><ellipse cx=\"2\" cy=\"2\" "
                                                          "rx=\"0.2\" ry=\"0.2\"/></g>")));
    const QString catalogue = Entry(QStringLiteral("ARMS"), QStringLiteral("XA001")) +
                              Entry(QStringLiteral("MID"), QStringLiteral("xb002")) +
                              Entry(QStringLiteral("MARK"), QStringLiteral("XC003"));
    const QString body =
        Item(QStringLiteral("ARMS"), 20, 70) +
        // Turned a quarter and scaled twice.
        Item(QStringLiteral("ARMS"), 70, 70, QString(), QStringLiteral("<Scale X=\"2\" Y=\"2\"/>"))
            .replace(Position(70, 70), Position(70, 70, 0, 1)) +
        Item(QStringLiteral("MID"), 20, 20) + Item(QStringLiteral("MARK"), 60, 20);
    const CRendered r = Render(PidDocument(body, catalogue), 400, {Folder("symbols")});
    ASSERT_TRUE(r.m_ok) << r.m_error.toStdString();
    EXPECT_TRUE(r.Ink(28, 70));
    EXPECT_TRUE(r.Ink(20, 78));
    EXPECT_FALSE(r.Ink(20, 62, 2));
    EXPECT_FALSE(r.Ink(12, 70, 2));
    // Turned: the right arm points up, the up arm left; twice as long.
    EXPECT_TRUE(r.Ink(70, 88));
    EXPECT_TRUE(r.Ink(52, 70));
    EXPECT_FALSE(r.Ink(85, 70, 2));
    // The middle of the view box: an arm up from (20, 20) by 5.
    EXPECT_TRUE(r.Ink(20, 24));
    EXPECT_FALSE(r.Ink(20, 16, 2));
    // The mark: an arm right from (60, 20) by 10.
    EXPECT_TRUE(r.Ink(68, 20));
    EXPECT_FALSE(r.Ink(58, 18, 2));
    // The editor's layers are not drawn.
    for (int y = 0; y < r.m_image.height(); ++y)
        for (int x = 0; x < r.m_image.width(); ++x)
            ASSERT_FALSE(Reddish(r.m_image.pixelColor(x, y))) << x << "," << y;
    EXPECT_EQ(r.m_preview.m_counts.m_items, 4);
    EXPECT_EQ(r.m_preview.m_counts.m_fromLibrary, 4);
    EXPECT_EQ(r.m_preview.m_counts.m_missing, 0);
}

TEST_F(SymbolLibraryTest, MissingSymbolsShowAsLightOutlinesWithTheirTags) {
    // An entry with neither geometry nor a number is drawn as nothing and
    // is not missing: a pipe tee, say.
    const QString catalogue = Entry(QStringLiteral("GONE"), QStringLiteral("ZZ999")) +
                              QStringLiteral("<PipingComponent ComponentName=\"TEE\"/>") +
                              QStringLiteral("<Equipment ComponentName=\"BOX\">%1</Equipment>")
                                  .arg(PolyLine({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}}));
    const QString extent =
        QStringLiteral("<Extent><Min X=\"10\" Y=\"10\"/><Max X=\"40\" Y=\"30\"/></Extent>");
    const QString body = Item(QStringLiteral("TEE"), 80, 80) +
                         Item(QStringLiteral("GONE"), 50, 70, QStringLiteral("TagName=\"P-101\"")) +
                         Item(QStringLiteral("GONE"), 25, 20, QStringLiteral("TagName=\"T-1\""), extent) +
                         Item(QStringLiteral("BOX"), 80, 20);
    for (const QStringList& folders : {QStringList(), QStringList{Folder("symbols")}}) {
        const CRendered r = Render(PidDocument(body, catalogue), 400, folders);
        ASSERT_TRUE(r.m_ok);
        // A small square at the position, the extent's outline, and tags:
        // light, never black.
        EXPECT_TRUE(r.Ink(51.5, 70, 1));
        EXPECT_TRUE(r.Ink(10, 20, 1));
        EXPECT_TRUE(r.Ink(25, 30, 1));
        const QRectF tag = QRectF(52, 71, 14, 5);
        bool inked = false;
        for (double x = tag.left(); x < tag.right(); x += 0.25)
            for (double y = tag.top(); y < tag.bottom(); y += 0.25)
                inked = inked || r.Ink(x, y, 0);
        EXPECT_TRUE(inked);
        for (const QPointF& p : {QPointF(10, 20), QPointF(25, 30), QPointF(51.5, 70)})
            EXPECT_GT(qGray(r.At(p.x(), p.y()).rgb()), 100) << p.x() << "," << p.y();
        EXPECT_FALSE(r.Ink(80, 80, 4));
        EXPECT_EQ(r.m_preview.m_counts.m_items, 4);
        EXPECT_EQ(r.m_preview.m_counts.m_fromFile, 1);
        EXPECT_EQ(r.m_preview.m_counts.m_missing, 2);
        EXPECT_EQ(r.m_preview.Summary(),
                  QStringLiteral("100 \u00d7 100 mm, 4 items, 1 symbol drawn (1 from the file, "
                                 "0 from a symbol library), 2 missing, 0 texts"));
    }
}

TEST_F(SymbolLibraryTest, FoldersAreSearchedInOrderAndTheMarkedOriginWins) {
    MakeFolder("second");
    const QByteArray across = Svg(QStringLiteral("-10 -10 20 20"), Stroke(QStringLiteral("M-8 0L8 0")));
    const QByteArray upright = Svg(QStringLiteral("-10 -10 20 20"), Stroke(QStringLiteral("M0-8L0 8")));
    WriteText("symbols/Origo/XA001_Origo.svg", across);
    // The plain drawing of the same symbol, off its origin, loses.
    WriteText("symbols/XA001.svg", Svg(QStringLiteral("0 0 40 40"), Stroke(QStringLiteral("M30 30L38 38"))));
    WriteText("second/XA001.svg", upright);
    WriteText("second/XD004.svg", upright);
    const QByteArray document =
        PidDocument(Item(QStringLiteral("A"), 30, 50) + Item(QStringLiteral("D"), 70, 50),
                    Entry(QStringLiteral("A"), QStringLiteral("XA001")) +
                        Entry(QStringLiteral("D"), QStringLiteral("XD004")));
    const CRendered first = Render(document, 400, {Folder("symbols"), Folder("second")});
    EXPECT_TRUE(first.Ink(36, 50));
    EXPECT_FALSE(first.Ink(30, 56, 2));
    EXPECT_TRUE(first.Ink(70, 56)); // only the second folder has it
    const CRendered second = Render(document, 400, {Folder("second"), Folder("symbols")});
    EXPECT_TRUE(second.Ink(30, 56));
    EXPECT_FALSE(second.Ink(36, 50, 2));
    // A folder that is not there is passed over.
    const CRendered gone = Render(document, 400, {Folder("none"), Folder("second")});
    EXPECT_TRUE(gone.Ink(30, 56));
}

TEST_F(SymbolLibraryTest, AFolderIsListedAgainOnlyWhenItChanges) {
    WriteText("symbols/XA001.svg", kArms);
    // A folder changed within a tick of the clock is listed again each time.
    const auto tick = std::chrono::milliseconds(40);
    std::this_thread::sleep_for(tick);
    CSymbolLibrary library;
    const QStringList folders{Folder("symbols")};
    const auto found = library.Find(folders, QStringLiteral("XA001"));
    ASSERT_NE(found, nullptr);
    // Read once: the same symbol again, even when its file has changed but
    // the folder has not.
    WriteText("symbols/XA001.svg", "not an SVG any more");
    EXPECT_EQ(library.Find(folders, QStringLiteral("xa001")), found);
    EXPECT_EQ(library.Find(folders, QStringLiteral("XE005")), nullptr);
    // A new file changes the folder: it is listed and read anew.
    WriteText("symbols/XE005.svg", kArms);
    EXPECT_NE(library.Find(folders, QStringLiteral("XE005")), nullptr);
    EXPECT_EQ(library.Find(folders, QStringLiteral("XA001")), nullptr);
}

TEST_F(SymbolLibraryTest, BadSymbolFilesCountAsMissing) {
    WriteText("symbols/XA001.svg", "<svg><g><path d=\"M0 0L10 0\"");
    WriteText("symbols/XB002.svg", "P&ID symbol, not drawn yet");
    WriteText("symbols/XC003.svg", QByteArray(CSymbolSvg::kMaxBytes + 10, ' '));
    MakeFolder("symbols/XD004.svg");
    WriteText("symbols/XE005.svg", "<html><body>a page</body></html>");
    CSymbolLibrary library;
    for (const char* number : {"XA001", "XB002", "XC003", "XD004", "XE005", "", "../symbols/XA001"})
        EXPECT_EQ(library.Find({Folder("symbols")}, QString::fromLatin1(number)), nullptr) << number;
}

TEST_F(SymbolLibraryTest, AnSvgWithLinesUnitsWideIsScaledToTheLibrarysLines) {
    // Drawn in points: lines 2.25 wide, a bar 90 long is 10 mm.
    WriteText("symbols/XA001.svg",
              Svg(QStringLiteral("-50 -50 100 100"), Stroke(QStringLiteral("M-45 0L45 0"), 2.25)));
    CSymbolSvg svg;
    QString error;
    ASSERT_TRUE(CSymbolSvg::Read(QString::fromStdString(Path("symbols/XA001.svg")), svg, error))
        << error.toStdString();
    EXPECT_NEAR(svg.m_unitMm, 0.25 / 2.25, 1e-9);
    const CRendered r = Render(
        PidDocument(Item(QStringLiteral("A"), 50, 50), Entry(QStringLiteral("A"), QStringLiteral("XA001"))),
        400, {Folder("symbols")});
    EXPECT_TRUE(r.Ink(54, 50));
    EXPECT_FALSE(r.Ink(57, 50, 2));
    EXPECT_FALSE(r.Ink(50, 51, 1));
}

TEST_F(SymbolLibraryTest, TheSettingNamesFoldersSeparatedBySemicolons) {
    EXPECT_TRUE(CSymbolLibrary::SettingFolders().isEmpty());
    SetSetting("Suite.ini", "InstallDirs", "PIDSymbolsDir",
               Path("symbols") + "; " + Path("second") + ";;" + Path("symbols"));
    EXPECT_EQ(CSymbolLibrary::SettingFolders(), QStringList({Folder("symbols"), Folder("second")}));
}
