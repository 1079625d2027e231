// halvo preview: a drawing of the sample library into PNG and SVG files,
// and what it says when it cannot.
#include "cli_run.h"
#include "common/read_only_folder.h"
#include "common/test_env.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <string>
#include <vector>

namespace {

// Each test runs the real program on files in its own test folder and checks the exit code, the
// printed text and the pictures left on disk. m_pump is the sample drawing used wherever the input
// itself is not what is being tested.
class PreviewCommand : public CTestEnv {
protected:
    // halvo preview with the arguments.
    static CRun Run(std::vector<std::string> args) {
        // The subcommand goes in front, so a test lists only what follows it on the command line.
        // args is taken by value, so the caller's list stays as it was.
        args.insert(args.begin(), "preview");
        return RunHalvo(args);
    }
    const std::string m_pump = HALVO_SAMPLE "/system/Drawings/pump_centrifugal_ansi.xml";
};

// The program on PATH and its answer, or an empty path when it is absent.
struct CTool {
    QString m_path;
    // Stays -1 when the program is absent, does not start, runs longer than a minute or crashes,
    // so a check for 0 fails in each of these cases. Callers look at m_path first to tell an
    // absent tool from a failed one.
    int m_exitCode = -1;
    QByteArray m_err;
};

CTool RunTool(const QString& name, const QStringList& args) {
    CTool tool;
    tool.m_path = QStandardPaths::findExecutable(name);
    if (tool.m_path.isEmpty())
        return tool;
    QProcess process;
    process.start(tool.m_path, args);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        tool.m_exitCode = process.exitCode();
    tool.m_err = process.readAllStandardError();
    return tool;
}

// The share of pixels where one picture has ink (darker than light grey)
// and the other has none within a pixel.
double InkMismatch(const QImage& a, const QImage& b) {
    // The loose test: true when the pixel or one of its eight neighbours is darker than 160 and
    // mostly opaque. The bounds check lets it be asked about pixels on the border.
    auto ink = [](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
                    qGray(image.pixel(px, py)) < 160 && qAlpha(image.pixel(px, py)) > 128)
                    return true;
            }
        return false;
    };
    // The strict test, for the pixel alone. It has no bounds check, so both pictures must have the
    // same size, which the caller asserts beforehand.
    auto solid = [](const QImage& image, int x, int y) {
        return qGray(image.pixel(x, y)) < 96 && qAlpha(image.pixel(x, y)) > 200;
    };
    int wrong = 0, inked = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Only solid pixels demand a counterpart, while fainter ink is enough to be one. A
            // grey of 120 at the edge of a line is therefore never counted as wrong itself, but it
            // does satisfy a solid pixel beside it in the other picture.
            const bool inA = solid(a, x, y), inB = solid(b, x, y);
            inked += inA || inB ? 1 : 0;
            if ((inA && !ink(b, x, y)) || (inB && !ink(a, x, y)))
                ++wrong;
        }
    // With 2000 inked pixels of which 60 have no counterpart the result is 0.03. Two blank
    // pictures give 1.0, the worst value, so a comparison of nothing with nothing cannot pass.
    return inked ? double(wrong) / inked : 1.0;
}

} // namespace

TEST_F(PreviewCommand, SvgIsWellFormedAndDrawsWhatThePngShows) {
    // Titles and texts with the characters XML reserves, as real files have
    // them, and a symbol from a symbol folder.
    WriteText("lib/PP003A_Origo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-10 -10 20 20\">"
                                      "<circle r=\"8\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>"
                                      "<path d=\"M-8 0L8 0\" stroke=\"black\" stroke-width=\"1\"/></svg>");
    // The parser turns the entities into bare characters, so the SVG writer has to escape them
    // again. The equipment has no lines of its own: its catalogue entry gives only the number
    // PP003A, for which the lib folder holds a symbol.
    WriteText("amp.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlantModel>"
              "<PlantInformation Units=\"mm\"/>"
              "<Drawing Name=\"P&amp;ID &lt;1&gt; &quot;A&quot; &apos;B&apos;\" Title=\"Pumps &amp; valves\">"
              "<Presentation R=\"1\" G=\"1\" B=\"1\"/>"
              "<Extent><Min X=\"0\" Y=\"0\"/><Max X=\"200\" Y=\"100\"/></Extent></Drawing>"
              "<PolyLine><Presentation R=\"0\" G=\"0\" B=\"0\" LineWeight=\"1\"/>"
              "<Coordinate X=\"10\" Y=\"10\"/><Coordinate X=\"190\" Y=\"10\"/>"
              "<Coordinate X=\"190\" Y=\"90\"/><Coordinate X=\"10\" Y=\"50\"/></PolyLine>"
              "<Text String=\"A&amp;B &lt;C&gt; &quot;D&quot;\" Height=\"10\">"
              "<Presentation R=\"0\" G=\"0\" B=\"0\"/>"
              "<Position><Location X=\"30\" Y=\"60\"/></Position></Text>"
              "<Equipment ComponentName=\"P\"><Position><Location X=\"150\" Y=\"50\"/></Position></Equipment>"
              "<ShapeCatalogue><Equipment ComponentName=\"P\"><GenericAttributes><GenericAttribute "
              "Name=\"SymbolRegistrationNumberAssignmentClass\" Value=\"PP003A\"/></GenericAttributes>"
              "</Equipment></ShapeCatalogue></PlantModel>");
    const std::string svg = Path("amp.svg"), png = Path("amp.png");
    // Both runs differ only in the extension of the output, which selects the format. 400 pixels
    // across a sheet 200 mm wide make 2 pixels a millimetre.
    for (const std::string& out : {svg, png}) {
        const CRun run = Run({Path("amp.xml"), "-o", out, "--width", "400", "--symbols", Path("lib")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const CTool lint =
        RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QString::fromStdString(svg)});
    // A skip ends the test here, so without xmllint the comparison of the pictures below does not
    // run either.
    if (lint.m_path.isEmpty())
        GTEST_SKIP() << "xmllint is not installed (Debian libxml2-utils)";
    EXPECT_EQ(lint.m_exitCode, 0) << lint.m_err.toStdString();
    EXPECT_TRUE(ReadText("amp.svg").contains("Pumps &amp; valves"));

    const std::string drawn = Path("amp_svg.png");
    // The width repeats the 400 given to the program, so that the sizes can match. The white
    // background fills whatever the SVG leaves transparent, which would otherwise differ from the
    // white sheet of the PNG.
    const CTool rsvg =
        RunTool(QStringLiteral("rsvg-convert"),
                {QStringLiteral("-w"), QStringLiteral("400"), QStringLiteral("-b"), QStringLiteral("white"),
                 QStringLiteral("-o"), QString::fromStdString(drawn), QString::fromStdString(svg)});
    if (rsvg.m_path.isEmpty())
        GTEST_SKIP() << "rsvg-convert is not installed (Debian librsvg2-bin)";
    ASSERT_EQ(rsvg.m_exitCode, 0) << rsvg.m_err.toStdString();
    const QImage fromSvg(QString::fromStdString(drawn)), fromPng(QString::fromStdString(png));
    // This has to be an assertion that stops the test, because InkMismatch reads both pictures at
    // the same coordinates.
    ASSERT_EQ(fromSvg.size(), fromPng.size());
    // Up to 5 percent may differ, as two renderers do not shape glyphs and edges alike.
    EXPECT_LT(InkMismatch(fromSvg, fromPng), 0.05);
}

TEST_F(PreviewCommand, WritesAPngOfTheWidthAsked) {
    const std::string out = Path("pump.png");
    const CRun run = Run({m_pump, "-o", out, "--width", "400"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The height follows from the sheet: 400 * 594 / 841 is 282.5, rounded to 283. The symbols
    // drawn are the sum of the two sources in brackets, here 11 + 0.
    EXPECT_EQ(run.out,
              out + ": 400 x 283, 841 \u00d7 594 mm, 11 items, 11 symbols drawn (11 from the file, 0 from a "
                    "symbol library), 0 missing, 23 texts\n");
    QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 283));
    // A white sheet with a drawing on it.
    EXPECT_EQ(image.pixelColor(200, 2), QColor(Qt::white));
    // Counting dark pixels tells a real drawing from an empty sheet, which would pass the checks
    // of size and background.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 1000);

    // The default width, and --width=N.
    EXPECT_EQ(Run({m_pump, "--output=" + out}).exitCode, 0);
    // Each of these runs overwrites the same file with another width, so the width read back also
    // shows that the run did write it. The next one puts an option before the file name.
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 1200);
    EXPECT_EQ(Run({"--width=64", m_pump, "-o", out}).exitCode, 0);
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 64);
    // A path as the look-up commands print it, with a backslash before the
    // file name in other letters.
    const std::string composed = HALVO_SAMPLE "/system/Drawings\\PUMP_Centrifugal_ANSI.xml";
    // The file on disk is pump_centrifugal_ansi.xml, so this works only if the backslash counts as
    // a separator and the case of the letters is ignored.
    EXPECT_EQ(Run({composed, "-o", out, "--width", "32"}).exitCode, 0);
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 32);
}

TEST_F(PreviewCommand, WritesAnSvgSizedLikeTheSheet) {
    const std::string out = Path("pump.svg");
    const CRun run = Run({m_pump, "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QByteArray svg = ReadText("pump.svg");
    EXPECT_TRUE(svg.contains("<svg"));
    // The default width of 1200 sets the units, and the height is 1200 * 594 / 841 = 847.6,
    // rounded to 848.
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 1200 848\""));
    // 841 mm wide on paper, within a millimetre of rounding.
    const int at = svg.indexOf("width=\"");
    ASSERT_GE(at, 0);
    // The number starts after the 7 characters of width=" and ends at the next mm". Text that is
    // not a number becomes 0, which the check below rejects.
    const double mm = svg.mid(at + 7, svg.indexOf("mm\"", at) - at - 7).toDouble();
    EXPECT_NEAR(mm, 841, 12);
    EXPECT_TRUE(svg.contains("P-101"));
}

TEST_F(PreviewCommand, SaysWhyThereIsNoPictureAndWritesNothing) {
    WriteText("notes.xml", "minutes of the meeting");
    WriteText("model.xml", "<PlantModel><PlantInformation Units=\"mm\"/><Equipment ID=\"E1\" "
                           "TagName=\"T-1\"/></PlantModel>");
    const std::string out = Path("notes.png");
    // Exit code 1 stands for an input that cannot be drawn or an output that cannot be written, 2
    // for a wrong command line. err is only the start of the expected message, so a case may leave
    // out the rest, as the one with the width "wide" leaves out the range.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{Path("notes.xml"), "-o", out},
         1,
         "halvo: no preview of " + Path("notes.xml") + ": it is not well-formed XML"},
        {{Path("model.xml"), "-o", out},
         1,
         "halvo: no preview of " + Path("model.xml") + ": the file has no drawing, only the plant model"},
        {{Path("model.xml"), "-o", Path("notes.svg")},
         1,
         "halvo: no preview of " + Path("model.xml") + ": the file has no drawing, only the plant model"},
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
        {{m_pump, "-o", out, "--colour"}, 2, "halvo: unknown option '--colour' of preview"},
        {{m_pump, "-o", out, "--symbols"}, 2, "halvo: --symbols needs a value"},
        {{m_pump, "-o", out, "--symbols="}, 2, "halvo: --symbols needs a folder"},
        {{m_pump, m_pump, "-o", out}, 2, "halvo: preview takes one FILE"},
    };
    for (const auto& c : cases) {
        const CRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(run.err.compare(0, c.err.size(), c.err), 0) << run.err;
        // Checked after each case rather than once at the end, so the first failure points to the
        // case that left a file behind.
        EXPECT_FALSE(FileExists("notes.png"));
        EXPECT_FALSE(FileExists("pump.xyz"));
        EXPECT_FALSE(FileExists("notes.svg"));
    }

    // A folder that takes no new file: the old picture stays whole.
    MakeFolder("locked");
    WriteText("locked/pump.png", "old picture");
    // The old picture must be written before this line, as the folder takes no new file
    // afterwards. The object has to live until the last check, because its destructor restores the
    // rights.
    CReadOnlyFolder locked(Path("locked"));
    if (!locked.IsReadOnly())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    const CRun run = Run({m_pump, "-o", Path("locked/pump.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("halvo: cannot write " + Path("locked/pump.png"), 0), 0u) << run.err;
    // The old content is plain text and no picture, so even a partly written PNG would show up
    // here.
    EXPECT_EQ(ReadText("locked/pump.png"), "old picture");
}

TEST_F(PreviewCommand, SymbolsComeFromTheFoldersNamedThenFromTheSetting) {
    // A drawing whose one symbol is known only by its registration number.
    WriteText("disc.xml",
              "<PlantModel><PlantInformation Units=\"mm\"/><Drawing Name=\"D\"><Extent><Min X=\"0\" "
              "Y=\"0\"/><Max X=\"100\" Y=\"100\"/></Extent></Drawing>"
              "<Equipment ComponentName=\"P\" TagName=\"P-1\"><Position><Location X=\"50\" Y=\"50\"/>"
              "</Position></Equipment><ShapeCatalogue><Equipment ComponentName=\"P\"><GenericAttributes>"
              "<GenericAttribute Name=\"SymbolRegistrationNumberAssignmentClass\" Value=\"PP003A\"/>"
              "</GenericAttributes></Equipment></ShapeCatalogue></PlantModel>");
    WriteText("lib/PP003A.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-10 -10 20 20\">"
              "<circle r=\"8\" fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"/></svg>");
    MakeFolder("empty");
    const std::string out = Path("disc.png");
    // Runs the drawing with further options and returns the symbols object of the JSON answer. The
    // checks are EXPECT and not ASSERT because ASSERT can only be used in a function that returns
    // void. Output that is not JSON gives an empty object, whose numbers read as 0.
    auto symbols = [&](const std::vector<std::string>& more) {
        std::vector<std::string> args{Path("disc.xml"), "-o", out, "--json"};
        args.insert(args.end(), more.begin(), more.end());
        const CRun run = Run(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
        EXPECT_EQ(json.value(QStringLiteral("items")).toInt(), 1) << run.out;
        EXPECT_EQ(json.value(QStringLiteral("width")).toInt(), 1200);
        EXPECT_EQ(json.value(QStringLiteral("output")).toString(), QString::fromStdString(out));
        EXPECT_EQ(json.value(QStringLiteral("sheet")).toObject().value(QStringLiteral("widthMm")).toDouble(),
                  100);
        return json.value(QStringLiteral("symbols")).toObject();
    };
    // This must run before the setting is made below, since it shows the result with no symbol
    // folder known at all.
    const QJsonObject none = symbols({});
    EXPECT_EQ(none.value(QStringLiteral("missing")).toInt(), 1);
    EXPECT_EQ(none.value(QStringLiteral("drawn")).toInt(), 0);
    // The option may be repeated and is accepted in both spellings. The first folder is empty, so
    // the search has to go on to the second.
    const QJsonObject named = symbols({"--symbols", Path("empty"), "--symbols=" + Path("lib")});
    EXPECT_EQ(named.value(QStringLiteral("fromLibrary")).toInt(), 1);
    EXPECT_EQ(named.value(QStringLiteral("fromFile")).toInt(), 0);
    EXPECT_EQ(named.value(QStringLiteral("missing")).toInt(), 0);
    // The circle of radius 8 about (50, 50), at 12 pixels a millimetre.
    const QImage image(QString::fromStdString(out));
    // The sheet of 100 mm is 1200 pixels wide, so the centre is at 600 and the radius is 8 * 12 =
    // 96 pixels. The line is 0.5 * 12 = 6 pixels wide, so x = 696 lies in the middle of it, while
    // the unfilled centre stays white.
    EXPECT_LT(qGray(image.pixel(600 + 96, 600)), 160);
    EXPECT_GT(qGray(image.pixel(600, 600)), 240);

    // The setting holds several folders separated by semicolons, and again only the second has the
    // symbol. It stays in force for the run after this one, which names no folder either.
    SetSetting("Suite.ini", "InstallDirs", "PIDSymbolsDir", Path("empty") + ";" + Path("lib"));
    EXPECT_EQ(symbols({}).value(QStringLiteral("fromLibrary")).toInt(), 1);
    // The text line says the same.
    const CRun line = Run({Path("disc.xml"), "-o", Path("disc.svg")});
    // One is written in the singular ("1 item", "1 symbol") and zero in the plural ("0 texts").
    EXPECT_EQ(line.out, Path("disc.svg") +
                            ": 1200 x 1200, 100 \u00d7 100 mm, 1 item, 1 symbol drawn (0 from the file, "
                            "1 from a symbol library), 0 missing, 0 texts\n");
}

TEST_F(PreviewCommand, SaysWhereItReadAByteThatIsNotUtf8) {
    // The byte C9 would open a two-byte UTF-8 sequence, but a quotation mark follows, so it is
    // invalid; in Latin-1 it is a capital E with an acute accent. The text stands on the fourth
    // line, after the declaration, the root and the polyline.
    WriteText("latin.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlantModel>\n<PolyLine><Coordinate "
              "X=\"0\" Y=\"0\"/><Coordinate X=\"10\" Y=\"10\"/></PolyLine>\n<Text String=\"CAF\xC9\" "
              "Height=\"2\"><Position><Location X=\"1\" Y=\"1\"/></Position></Text>\n</PlantModel>\n");
    const CRun run = Run({Path("latin.xml"), "-o", Path("latin.png"), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string note = "bytes that are not UTF-8 were read as Latin-1 (first on line 4)";
    // The note goes to the error stream although the run succeeds, which keeps the standard output
    // pure JSON for the parser below.
    EXPECT_EQ(run.err, "halvo: " + Path("latin.xml") + ": " + note + "\n");
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(json.value(QStringLiteral("notes")).toArray().at(0).toString().toStdString(), note);
    EXPECT_EQ(json.value(QStringLiteral("texts")).toInt(), 1);
}
