// halvo preview: a drawing of the sample library into PNG and SVG files,
// and what it says when it cannot.
#include "cli_run.h"
#include "common/read_only_folder.h"
#include "common/test_env.h"

#include <QFile>
#include <QImage>

#include <string>
#include <vector>

namespace {

// Each test runs the real command on one sample drawing and checks three things: the exit code,
// the text printed, and the file written or left alone.
class PreviewCommand : public CTestEnv {
protected:
    // halvo preview with the arguments.
    static CRun Run(std::vector<std::string> args) {
        // The subcommand goes in front here, so a test lists only what follows it.
        args.insert(args.begin(), "preview");
        return RunHalvo(args);
    }
    const std::string m_pump = HALVO_SAMPLE "/system/Drawings/pump_centrifugal_ansi.xml";
};

} // namespace

TEST_F(PreviewCommand, WritesAPngOfTheWidthAsked) {
    const std::string out = Path("pump.png");
    const CRun run = Run({m_pump, "-o", out, "--width", "400"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The height follows from the sheet: 400 * 594 / 841 is 282.5, which comes out as 283 both
    // here and in the image.
    EXPECT_EQ(run.out, out + ": 400 x 283, 841 \u00d7 594 mm, 11 symbols\n");
    QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 283));
    // A white sheet with a drawing on it.
    EXPECT_EQ(image.pixelColor(200, 2), QColor(Qt::white));
    // Counts the pixels darker than mid grey. A blank sheet would give 0, so more than 1000 out of
    // 113200 shows that something was drawn.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 1000);

    // The default width, and --width=N.
    EXPECT_EQ(Run({m_pump, "--output=" + out}).exitCode, 0);
    // The runs below write to the same file, each with a width that differs from the one before
    // (400, 1200, 64, 32), so a picture left over from an earlier run cannot pass.
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 1200);
    EXPECT_EQ(Run({"--width=64", m_pump, "-o", out}).exitCode, 0);
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 64);
    // A path as the look-up commands print it, with a backslash before the
    // file name in other letters.
    const std::string composed = HALVO_SAMPLE "/system/Drawings\\PUMP_Centrifugal_ANSI.xml";
    EXPECT_EQ(Run({composed, "-o", out, "--width", "32"}).exitCode, 0);
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 32);
}

TEST_F(PreviewCommand, WritesAnSvgSizedLikeTheSheet) {
    const std::string out = Path("pump.svg");
    const CRun run = Run({m_pump, "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QByteArray svg = ReadText("pump.svg");
    EXPECT_TRUE(svg.contains("<svg"));
    // The default width again, with the height from the sheet: 1200 * 594 / 841 is 847.6, so 848.
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 1200 848\""));
    // 841 mm wide on paper, within a millimetre of rounding.
    const int at = svg.indexOf("width=\"");
    // The number starts 7 characters on, after width=", and ends before the unit. Without this
    // check a missing attribute would make the offsets below meaningless.
    ASSERT_GE(at, 0);
    const double mm = svg.mid(at + 7, svg.indexOf("mm\"", at) - at - 7).toDouble();
    EXPECT_NEAR(mm, 841, 12);
    // Found only if the drawing's text is written as characters and not as outlines.
    EXPECT_TRUE(svg.contains("P-101"));
}

TEST_F(PreviewCommand, SaysWhyThereIsNoPictureAndWritesNothing) {
    WriteText("notes.xml", "minutes of the meeting");
    const std::string out = Path("notes.png");
    // Exit code 1 goes with a file that cannot be read or written, 2 with a command line that is
    // wrong before any file matters.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{Path("notes.xml"), "-o", out},
         1,
         "halvo: no preview of " + Path("notes.xml") + ": it is not well-formed XML"},
        {{Path("none.xml"), "-o", out},
         1,
         "halvo: no preview of " + Path("none.xml") + ": the file does not exist"},
        {{m_pump, "-o", Path("pump.xyz")},
         1,
         "halvo: cannot write " + Path("pump.xyz") + ": no image format for '.xyz'"},
        {{m_pump}, 2, "halvo: preview needs FILE and -o OUT"},
        {{"-o", out}, 2, "halvo: preview needs FILE and -o OUT"},
        {{m_pump, "-o"}, 2, "halvo: -o needs a value"},
        {{m_pump, "-o", out, "--width", "8"}, 2, "halvo: --width takes a number of pixels from 16 to 16384"},
        {{m_pump, "-o", out, "--width", "wide"}, 2, "halvo: --width takes a number of pixels"},
        {{m_pump, "-o", out, "--json"}, 2, "halvo: unknown option '--json' of preview"},
        {{m_pump, m_pump, "-o", out}, 2, "halvo: preview takes one FILE"},
    };
    for (const auto& c : cases) {
        const CRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.err;
        // Only the start of the message is compared, so the command may add more after it.
        EXPECT_EQ(run.err.compare(0, c.err.size(), c.err), 0) << run.err;
        EXPECT_FALSE(FileExists("notes.png"));
        EXPECT_FALSE(FileExists("pump.xyz"));
    }

    // A folder that takes no new file: the old picture stays whole.
    MakeFolder("locked");
    WriteText("locked/pump.png", "old picture");
    // Locked only after the old picture is in place, since the folder takes no new file from here
    // on. The destructor unlocks it when the test returns, also on a skip.
    CReadOnlyFolder locked(Path("locked"));
    if (!locked.IsReadOnly())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    const CRun run = Run({m_pump, "-o", Path("locked/pump.png")});
    EXPECT_EQ(run.exitCode, 1);
    // rfind with position 0 matches only at the very start, so the reason that follows the path is
    // left open.
    EXPECT_EQ(run.err.rfind("halvo: cannot write " + Path("locked/pump.png"), 0), 0u) << run.err;
    // The lock is on the folder's entries, not on the bytes of the file in it, so writing straight
    // into the old picture could still have damaged it.
    EXPECT_EQ(ReadText("locked/pump.png"), "old picture");
}
