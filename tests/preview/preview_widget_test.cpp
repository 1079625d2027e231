// The cache of rendered previews and the widget that shows them.
#include "common/test_env.h"
#include "preview_fixture.h"

#include "preview/preview_cache.h"
#include "preview/preview_widget.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

#include <chrono>
#include <thread>

namespace {

// Only the size matters to the cache, so the pixels are left unset. At 4 bytes a pixel, 100 x 100
// costs 40000 bytes.
CPreviewImage Picture(int width, int height) {
    CPreviewImage p;
    p.m_image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    return p;
}

class PreviewWidgetTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        // The shared cache outlives a single test, so it is emptied before and after each one;
        // otherwise the counts and the "not there yet" checks would depend on the tests run
        // earlier.
        CPreviewCache::Shared().Clear();
        WriteText("pump.xml", PidDocument(PolyLine({{10, 50}, {90, 50}})));
        m_pump = QString::fromStdString(Path("pump.xml"));
    }
    void TearDown() override {
        CPreviewCache::Shared().Clear();
        CTestEnv::TearDown();
    }
    QString m_pump;
};

} // namespace

// Goes through the key first, then through a small cache of its own, so that the shared one plays
// no part in the byte budget.
TEST_F(PreviewWidgetTest, TheCacheKnowsAFileBySizeTimeAndPixelsAndForgetsTheOldestFirst) {
    const CPreviewKey key = CPreviewKey::For(m_pump, QSize(100, 100));
    EXPECT_GT(key.m_size, 0);
    EXPECT_EQ(CPreviewKey::For(m_pump, QSize(100, 100)), key);
    EXPECT_FALSE(CPreviewKey::For(m_pump, QSize(200, 100)) == key);
    // Rewritten with the same size but a later time: another key.
    QFile file(m_pump);
    // setFileTime needs an open file, and ReadWrite opens it without truncating, so the size stays
    // the same and only the time can change the key.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(CPreviewKey::For(m_pump, QSize(100, 100)) == key);
    WriteText("pump.xml", "<PlantModel/>");
    EXPECT_FALSE(CPreviewKey::For(m_pump, QSize(100, 100)).m_size == key.m_size);

    // Room for two 100 x 100 pictures.
    CPreviewCache cache(2 * 40000 + 2000);
    CPreviewKey a = key, b = key, c = key, failed = key;
    // Other pixel sizes are enough to make separate entries for the same file.
    b.m_pixels = QSize(2, 2);
    c.m_pixels = QSize(3, 3);
    failed.m_path = QStringLiteral("/bad.xml");
    cache.Insert(a, Picture(100, 100));
    cache.Insert(b, Picture(100, 100));
    CPreviewImage found;
    ASSERT_TRUE(cache.Find(a, found)); // a is now the most recent
    EXPECT_EQ(found.m_image.size(), QSize(100, 100));
    // Finding a has made b the least recently used, so b is the one that goes, although a was
    // inserted before it.
    cache.Insert(c, Picture(100, 100));
    EXPECT_TRUE(cache.Find(a, found));
    EXPECT_FALSE(cache.Find(b, found));
    EXPECT_TRUE(cache.Find(c, found));
    EXPECT_LE(cache.Bytes(), 2 * 40000 + 2000);
    // Failures are kept as well, so a bad file is not read again and again.
    CPreviewImage bad;
    bad.m_error = QStringLiteral("it is not XML");
    cache.Insert(failed, bad);
    ASSERT_TRUE(cache.Find(failed, found));
    EXPECT_EQ(found.m_error, bad.m_error);
    // Replacing an entry keeps one of it; a picture over the budget alone stays.
    cache.Insert(failed, bad);
    // The three are a, c and the failure; the second insert under the same key adds none.
    EXPECT_EQ(cache.Count(), 3);
    // 400 x 400 takes 640000 bytes, far over the budget. All other entries go, yet the newest is
    // kept, or a large preview could never be found again.
    cache.Insert(a, Picture(400, 400));
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_TRUE(cache.Find(a, found));
}

// Follows one file through a first render, a cache hit and a change on disk. WaitForRender is
// called only where a render is expected.
TEST_F(PreviewWidgetTest, RendersOffTheInterfaceThreadFittedAndShowsACachedFileAtOnce) {
    CPreviewWidget widget;
    // 412 less the 400 inside leaves 12 pixels for the margins in each direction.
    widget.resize(412, 412);
    QSignalSpy changed(&widget, &CPreviewWidget::PreviewChanged);
    widget.SetFile(m_pump);
    // The call returns before the picture is there: it is drawn elsewhere.
    EXPECT_TRUE(widget.Image().isNull());
    EXPECT_EQ(widget.Message(), QStringLiteral("Drawing the preview\u2026"));
    widget.WaitForRender();
    ASSERT_FALSE(widget.Image().isNull()) << widget.Message().toStdString();
    // One signal covers SetFile and its render together, so showing the waiting message does not
    // count as a change of preview.
    EXPECT_EQ(changed.count(), 1);
    // A square sheet in the 400 x 400 pixels inside the margins.
    EXPECT_EQ(widget.Image().size(), QSize(400, 400) * widget.devicePixelRatioF());
    // The bare PolyLine belongs to no equipment or piping element, hence 0 items although a line
    // is drawn.
    EXPECT_EQ(widget.Summary(),
              QStringLiteral("100 \u00d7 100 mm, 0 items, 0 symbols drawn (0 from the file, 0 from a symbol "
                             "library), 0 missing, 0 texts"));
    EXPECT_EQ(CPreviewCache::Shared().Count(), 1);

    widget.SetFile(QString());
    EXPECT_EQ(widget.Message(), QStringLiteral("No drawing selected"));
    // Seen before: shown by SetFile itself.
    widget.SetFile(m_pump);
    EXPECT_FALSE(widget.IsRendering());
    EXPECT_FALSE(widget.Image().isNull());
    EXPECT_EQ(CPreviewCache::Shared().Count(), 1);

    // Changed on disk: drawn anew.
    WriteText("pump.xml", PidDocument(PolyLine({{10, 50}, {190, 50}}), QString(), QStringLiteral("mm"),
                                      QStringLiteral("<Min X=\"0\" Y=\"0\"/><Max X=\"200\" Y=\"100\"/>")));
    QFile file(m_pump);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Two minutes ahead makes the time differ for certain, however coarse the file system's clock
    // is.
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime));
    file.close();
    widget.SetFile(m_pump);
    widget.WaitForRender();
    // The new sheet is 200 x 100, so the width of 400 is the limit and the height becomes 200.
    EXPECT_EQ(widget.Image().size(), QSize(400, 200) * widget.devicePixelRatioF());
}

// One widget takes all the files in turn, so each message also has to replace the one before it.
TEST_F(PreviewWidgetTest, AFileWithoutAPreviewSaysWhy) {
    WriteText("notes.xml", "meeting notes, not a drawing");
    CPreviewWidget widget;
    widget.resize(300, 200);
    widget.SetFile(QString::fromStdString(Path("notes.xml")));
    widget.WaitForRender();
    EXPECT_TRUE(widget.Image().isNull());
    // Only the start is compared, because the rest of the message may hold the parser's own words.
    EXPECT_TRUE(widget.Message().startsWith(QStringLiteral("No preview: it is not well-formed XML")))
        << widget.Message().toStdString();
    widget.SetFile(QString::fromStdString(Path("gone.xml")));
    widget.WaitForRender();
    EXPECT_EQ(widget.Message(), QStringLiteral("No preview: the file does not exist"));
    WriteText("model.xml", "<PlantModel><Equipment ID=\"E1\" TagName=\"T-1\"/></PlantModel>");
    widget.SetFile(QString::fromStdString(Path("model.xml")));
    widget.WaitForRender();
    EXPECT_EQ(widget.Message(), QStringLiteral("No preview: the file has no drawing, only the plant model"));
    // Moving on before a render ends shows only the last file.
    widget.SetFile(m_pump);
    // The pump file would give a picture. A "No preview:" message at the end shows that its result
    // did not replace that of the later file.
    widget.SetFile(QString::fromStdString(Path("notes.xml")));
    widget.WaitForRender();
    EXPECT_TRUE(widget.Message().startsWith(QStringLiteral("No preview:")));
}

// The square sheet is limited by the height of 200. Ratio 2 doubles the pixels to 400 x 400, and
// dividing by the ratio gives the same 200 x 200 on screen.
TEST(PreviewRender, AHighDensityScreenGetsMorePixelsForTheSameSize) {
    CPidDrawing d;
    QString error;
    ASSERT_TRUE(CPidReader().Read(PidDocument(PolyLine({{10, 50}, {90, 50}})), d, error));
    const CPreviewImage one = CPidPreview::Render(d, QSize(300, 200), 1);
    const CPreviewImage two = CPidPreview::Render(d, QSize(300, 200), 2);
    EXPECT_EQ(one.m_image.size(), QSize(200, 200));
    EXPECT_EQ(two.m_image.size(), QSize(400, 400));
    EXPECT_EQ(two.m_image.devicePixelRatio(), 2.0);
    EXPECT_EQ(QSizeF(two.m_image.size()) / two.m_image.devicePixelRatio(), QSizeF(one.m_image.size()));
}

TEST(PreviewRender, FittedSizesKeepTheSheetsAspect) {
    // A bound of 0 means no limit: 800 * 297 / 420 is 565.7, rounded to 566. In the next line the
    // height is the limit, and 400 * 420 / 297 gives a width of 566.
    EXPECT_EQ(CPidPreview::FittedSize(QSizeF(420, 297), QSize(800, 0)), QSize(800, 566));
    EXPECT_EQ(CPidPreview::FittedSize(QSizeF(420, 297), QSize(800, 400)), QSize(566, 400));
    // Width 800 would ask for a height of 800000, so the longer side stops at 16384 and the width
    // shrinks with it to 16.
    EXPECT_EQ(CPidPreview::FittedSize(QSizeF(1, 1000), QSize(800, 0)), QSize(16, 16384));
    // The height would be 0.8; a side never comes out below 1 here, not even for the empty sheet
    // and negative bounds that follow.
    EXPECT_EQ(CPidPreview::FittedSize(QSizeF(1000, 1), QSize(800, 0)), QSize(800, 1));
    EXPECT_EQ(CPidPreview::FittedSize(QSizeF(0, 0), QSize(-5, -5)), QSize(1, 1));
}

TEST_F(PreviewWidgetTest, ThePaneTakesSymbolsFromTheFoldersOfTheSetting) {
    // The catalogue entry has a registration number but no shapes, so the symbol can only come
    // from a folder, as a file named after that number.
    WriteText(
        "disc.xml",
        PidDocument(QStringLiteral("<Equipment ComponentName=\"P\">%1</Equipment>").arg(Position(50, 50)),
                    QStringLiteral("<Equipment ComponentName=\"P\"><GenericAttributes><GenericAttribute "
                                   "Name=\"SymbolRegistrationNumberAssignmentClass\" Value=\"PP003A\"/>"
                                   "</GenericAttributes></Equipment>")));
    MakeFolder("lib");
    // The folder is set while still empty and before the widget exists, so the first render has to
    // report the symbol as missing.
    SetSetting("Suite.ini", "InstallDirs", "PIDSymbolsDir", Path("lib"));
    CPreviewWidget widget;
    widget.resize(212, 212);
    widget.SetFile(QString::fromStdString(Path("disc.xml")));
    widget.WaitForRender();
    EXPECT_TRUE(widget.Summary().contains(QStringLiteral("0 from a symbol library), 1 missing")))
        << widget.Summary().toStdString();
    // The symbol put into the folder later is drawn: the folder's change is
    // a new picture, not the one kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    WriteText("lib/PP003A.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-10 -10 20 20\">"
                                "<circle r=\"8\" fill=\"none\" stroke=\"black\"/></svg>");
    widget.SetFile(QString::fromStdString(Path("disc.xml")));
    widget.WaitForRender();
    EXPECT_TRUE(widget.Summary().contains(QStringLiteral("1 from a symbol library), 0 missing")))
        << widget.Summary().toStdString();
}

TEST_F(PreviewWidgetTest, AStrayLatin1ByteIsNamedWithItsLine) {
    QByteArray bytes = PidDocument(PolyLine({{10, 50}, {90, 50}}) + QStringLiteral("\n") +
                                   TextAt(QStringLiteral("CAF#"), 20, 20, 5));
    // Swapped in after the encoding to UTF-8, which would have turned the letter into two valid
    // bytes. A lone C9 before the closing quote is not valid UTF-8.
    bytes.replace("CAF#", "CAF\xC9");
    WriteText("latin.xml", bytes);
    CPreviewWidget widget;
    widget.resize(212, 212);
    widget.SetFile(QString::fromStdString(Path("latin.xml")));
    widget.WaitForRender();
    ASSERT_FALSE(widget.Image().isNull()) << widget.Message().toStdString();
    EXPECT_EQ(widget.toolTip(),
              widget.Summary() + QStringLiteral("\nbytes that are not UTF-8 were read as Latin-1 "
                                                "(first on line 6)"));
}
