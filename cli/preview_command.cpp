/*
 * Turns the words after "preview" into a picture file of one drawing. RunPreviewCommand has Parse
 * check the words first, so a wrong command line ends before Qt starts; then it sets up Qt, reads
 * the drawing and lets the suffix of the output choose between WriteSvg and WriteImage. Both write
 * through QSaveFile, so an existing output is replaced only once the new one is complete, and then
 * call Report. Results go to stdout, messages and the drawing's notes to stderr.
 */
#include "preview_command.h"

#include "platform/file_system.h"
#include "preview/pid_painter.h"
#include "preview/pid_preview.h"
#include "preview/symbol_library.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Scripts can tell a wrong command line (2) from a drawing or file that could not be handled (1).
enum { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

int Usage(const std::string& message) {
    std::fprintf(stderr, "halvo: %s\nTry 'halvo --help'.\n", message.c_str());
    return ExitUsage;
}

int Fail(const QString& message) {
    std::fprintf(stderr, "halvo: %s\n", qPrintable(message));
    return ExitFailed;
}

struct CPreviewArguments {
    std::string m_file;
    std::string m_output;
    int m_width = 1200;
    std::vector<std::string> m_symbols;
    bool m_json = false;
};

// Fills parsed from left to right and stops at the first bad word with error set; parsed may then
// be half filled. A repeated -o or --width replaces the earlier value, while --symbols adds to a
// list. On success both m_file and m_output are non-empty.
bool Parse(const std::vector<std::string>& words, CPreviewArguments& parsed, std::string& error) {
    bool options = true;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::string value;
        // Accepts "--width=800" as well as "--width 800"; the second form moves i on, so the loop
        // does not see the value again. A missing value also returns true, with error set: the
        // word was recognised, and false would let it fall through to "unknown option". Hence each
        // branch checks error before it uses value.
        auto takeValue = [&](const std::string& option) {
            const std::string prefix = option + "=";
            if (word.compare(0, prefix.size(), prefix) == 0) {
                value = word.substr(prefix.size());
                return true;
            }
            if (word != option)
                return false;
            if (i + 1 >= words.size()) {
                error = option + " needs a value";
                value.clear();
                return true;
            }
            value = words[++i];
            return true;
        };
        if (options && word == "--") {
            options = false;
        } else if (options && (takeValue("-o") || takeValue("--output"))) {
            if (!error.empty())
                return false;
            parsed.m_output = value;
        } else if (options && takeValue("--width")) {
            if (!error.empty())
                return false;
            char* end = nullptr;
            const long width = std::strtol(value.c_str(), &end, 10);
            // *end refuses trailing text such as "800px". A number too large for long comes back
            // from strtol as its limit, so the range check refuses it too.
            if (value.empty() || *end || width < 16 || width > CPidPreview::kMaxSide) {
                error =
                    "--width takes a number of pixels from 16 to " + std::to_string(CPidPreview::kMaxSide);
                return false;
            }
            parsed.m_width = static_cast<int>(width);
        } else if (options && takeValue("--symbols")) {
            if (!error.empty())
                return false;
            if (value.empty()) {
                error = "--symbols needs a folder";
                return false;
            }
            parsed.m_symbols.push_back(value);
        } else if (options && word == "--json") {
            // A lone "-" has size 1 and passes as a file name; after "--" so does a word like
            // "-a.xml".
            parsed.m_json = true;
        } else if (options && word.size() > 1 && word[0] == '-') {
            error = "unknown option '" + word + "' of preview";
            return false;
        } else if (parsed.m_file.empty()) {
            parsed.m_file = word;
        } else {
            error = "preview takes one FILE";
            return false;
        }
    }
    // Also catches "-o=" and an empty FILE word, which get through the loop as empty strings.
    if (parsed.m_file.empty() || parsed.m_output.empty()) {
        error = "preview needs FILE and -o OUT";
        return false;
    }
    return true;
}

// What was written: a line, or with --json an object.
void Report(const QString& output, const QSize& size, const QSizeF& sheetMm, const CPidPaintCounts& counts,
            const QStringList& notes, bool json) {
    if (!json) {
        std::printf("%s: %d x %d, %s\n", qPrintable(output), size.width(), size.height(),
                    qPrintable(CPreviewImage::Summary(sheetMm, counts)));
        return;
    }
    // "drawn" leaves out the missing ones: 3 from the file, 2 from the library and 1 missing give
    // drawn 5, missing 1.
    QJsonObject symbols{{QStringLiteral("drawn"), counts.m_fromFile + counts.m_fromLibrary},
                        {QStringLiteral("fromFile"), counts.m_fromFile},
                        {QStringLiteral("fromLibrary"), counts.m_fromLibrary},
                        {QStringLiteral("missing"), counts.m_missing}};
    const QJsonObject object{
        {QStringLiteral("output"), output},
        {QStringLiteral("width"), size.width()},
        {QStringLiteral("height"), size.height()},
        {QStringLiteral("sheet"), QJsonObject{{QStringLiteral("widthMm"), sheetMm.width()},
                                              {QStringLiteral("heightMm"), sheetMm.height()}}},
        {QStringLiteral("items"), counts.m_items},
        {QStringLiteral("symbols"), symbols},
        {QStringLiteral("texts"), counts.m_texts},
        {QStringLiteral("notes"), QJsonArray::fromStringList(notes)},
    };
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Indented).constData(), stdout);
}

int WriteSvg(const CPidDrawing& drawing, const QString& output, int width, const QStringList& folders,
             bool json) {
    const QRectF sheet = drawing.Sheet();
    const QSize size = CPidPreview::FittedSize(sheet.size(), QSize(width, 0));
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    CPidPaintCounts counts;
    {
        // The generator finishes its output when painting ends, so painter and svg must be
        // destroyed at the end of this block, before the commit. counts is declared outside
        // because the report still needs it.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        // The picture keeps the sheet's size on paper.
        const double widthMm = sheet.width() * drawing.MillimetresPerUnit();
        // Dots per inch from pixels and millimetres: 1200 pixels for a sheet 420 mm wide give 1200
        // * 25.4 / 420 = 72.6, rounded to 73. The generator takes whole numbers, so the paper size
        // is met only to within that rounding.
        svg.setResolution(std::max(1, static_cast<int>(std::lround(size.width() * 25.4 / widthMm))));
        // The generator writes both as they are, inside XML elements.
        svg.setTitle(drawing.m_title.toHtmlEscaped());
        svg.setDescription(QStringLiteral("P&ID preview").toHtmlEscaped());
        QPainter painter(&svg);
        CPidPainter paint;
        paint.m_symbolFolders = folders;
        counts = paint.Paint(drawing, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // Puts the finished file in place of output; it fails as well when an earlier write to the
    // file failed.
    if (!file.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    Report(output, size, sheet.size() * drawing.MillimetresPerUnit(), counts, drawing.m_notes, json);
    return ExitOk;
}

int WriteImage(const CPidDrawing& drawing, const QString& output, int width, const QStringList& folders,
               bool json) {
    const QByteArray format = QFileInfo(output).suffix().toLower().toLatin1();
    // Tested before the drawing is rendered. An output without a suffix gives an empty format and
    // ends here too.
    if (!QImageWriter::supportedImageFormats().contains(format))
        return Fail(QStringLiteral("cannot write %1: no image format for '.%2' (use .png or .svg)")
                        .arg(output, QString::fromLatin1(format)));
    const CPreviewImage preview = CPidPreview::Render(drawing, QSize(width, 0), 1, folders);
    if (!preview.Ok())
        return Fail(QStringLiteral("no preview: %1").arg(preview.m_error));
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    QImageWriter writer(&file, format);
    QImage image = preview.m_image;
    // These formats get pixels without an alpha channel; others, such as PNG, keep the format of
    // the preview. The suffix is already in lower case, so ".JPG" matches.
    if (format == "jpg" || format == "jpeg" || format == "bmp")
        image = image.convertToFormat(QImage::Format_RGB32);
    // A failed write skips the commit, and QSaveFile then drops its temporary file and leaves an
    // existing output alone.
    if (!writer.write(image) || !file.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, writer.errorString()));
    Report(output, image.size(), preview.m_sheetMm, preview.m_counts, preview.m_notes, json);
    return ExitOk;
}

} // namespace

int RunPreviewCommand(const std::vector<std::string>& words) {
    CPreviewArguments args;
    std::string error;
    if (!Parse(words, args, error))
        return Usage(error);
    // Drawing needs fonts, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the session (no runtime folder and the like) are no
    // business of a script's; its errors are.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Warnings, debug and info texts are dropped. After a fatal message Qt still ends the
        // process once this handler returns.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "halvo: %s\n", qPrintable(message));
    });
    // QGuiApplication keeps references to argc and argv, so they must outlive it. The platform
    // variable has to be set before the constructor, which loads the platform plugin.
    static int argc = 1;
    static char name[] = "halvo";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    // FILE may be a path as the module composes it (with backslashes), as
    // the look-up commands print it.
    const QString file = CFileSystem::NativePath(args.m_file);
    const QString output = QString::fromLocal8Bit(args.m_output.c_str());
    CPidDrawing drawing;
    QString reason;
    if (!CPidReader().ReadFile(file, drawing, reason))
        return Fail(QStringLiteral("no preview of %1: %2").arg(file, reason));
    if (!drawing.HasGraphics())
        return Fail(QStringLiteral("no preview of %1: %2").arg(file, CPidPreview::kNoDrawing));
    // On stderr, so that stdout holds nothing but the JSON object with --json.
    for (const QString& note : drawing.m_notes)
        std::fprintf(stderr, "halvo: %s: %s\n", qPrintable(file), qPrintable(note));
    // The folders named first, then the setting's.
    QStringList folders;
    for (const std::string& folder : args.m_symbols)
        folders << CFileSystem::NativePath(folder);
    // Compared as exact strings, after the named folders went through NativePath; a folder already
    // listed keeps its earlier place.
    for (const QString& folder : CSymbolLibrary::SettingFolders())
        if (!folders.contains(folder))
            folders << folder;
    // Any other suffix, or none, goes to WriteImage, which refuses those Qt cannot write.
    if (QFileInfo(output).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0)
        return WriteSvg(drawing, output, args.m_width, folders, args.m_json);
    return WriteImage(drawing, output, args.m_width, folders, args.m_json);
}
