// Drawing preview: rendering the reference P&ID into an image 800 pixels
// wide against reading the same bytes once with QXmlStreamReader and doing
// nothing with the tokens (the floor), both measured in the same run.
// Then symbols from a symbol library: a drawing of 120 items of 40 symbols
// rendered with its symbols from a folder of 1,500 SVGs against the same
// drawing with the same symbols in its file; and the first preview after
// start (nothing listed or read yet) with that folder against one with a
// folder of only the 40 symbols it uses.
//   preview_bench [benchmark options]; the file is $HALVO_DEXPI_DIR (or the
//   build's default folder) /C01V04-VER.EX01.xml.
#include "bench_support.h"
#include "preview/pid_preview.h"
#include "preview/pid_reader.h"
#include "preview/symbol_library.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>
#include <vector>

namespace {

QByteArray g_bytes;
std::vector<double> g_ratios;

// The symbol library case.
constexpr int kLibrarySymbols = 1500, kUsedSymbols = 40, kItems = 120;
QTemporaryDir* g_symbols = nullptr;
QStringList g_large, g_small; // folders of 1,500 and of the 40 used
QByteArray g_fromLibrary, g_inFile;
std::vector<double> g_libraryRatios, g_firstRatios, g_firstAgainstFile;

QString Number(int symbol) {
    return QStringLiteral("SY%1").arg(symbol, 4, 10, QLatin1Char('0'));
}

// A pump-like symbol: a circle, a cross and a filled triangle, about its
// origin; the editor's label placeholder beside it, as libraries have it.
QByteArray SymbolSvg() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
        "version=\"1.1\" width=\"20mm\" height=\"20mm\" viewBox=\"-10 -10 20 20\"><g>"
        "<g layer=\"Symbol\"><path fill=\"none\" stroke=\"rgb(0, 0, 0)\" d=\"M-8 0a8 8 0 1 0 16 0 8 8 0 1 "
        "0-16 "
        "0\" stroke-width=\"0.25\"/></g>"
        "<g layer=\"Symbol\"><path fill=\"none\" stroke=\"rgb(0, 0, 0)\" d=\"M-8 0L8 0\" "
        "stroke-width=\"0.25\"/></g>"
        "<g layer=\"Symbol\"><path fill=\"none\" stroke=\"rgb(0, 0, 0)\" d=\"M0-8L0 8\" "
        "stroke-width=\"0.25\"/></g>"
        "<g layer=\"Symbol\"><path fill=\"#000000\" stroke=\"rgb(0, 0, 0)\" d=\"M-3 3L3 3 0-3Z\" "
        "stroke-width=\"0.25\"/></g>"
        "<g layer=\"Label\"><path fill=\"none\" stroke=\"#ff0000\" d=\"M-2 11L2 11 2 12-2 12z\"/>"
        "<text x=\"0\" y=\"12\" font-size=\"1\">%LabelIndex%</text></g>"
        "<g layer=\"Origo\"><ellipse cx=\"0\" cy=\"0\" rx=\"0.25\" ry=\"0.25\"/></g></g></svg>");
}

// The same drawing twice: entries that name a registration number, or
// entries with the symbol's geometry (Y up).
QByteArray LibraryDrawing(bool inFile) {
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PlantModel><PlantInformation Units=\"mm\"/>"
        "<Drawing Name=\"L\"><Presentation R=\"1\" G=\"1\" B=\"1\"/><Extent><Min X=\"0\" Y=\"0\"/>"
        "<Max X=\"420\" Y=\"297\"/></Extent></Drawing>\n");
    for (int i = 0; i < kItems; ++i)
        text +=
            QStringLiteral("<Equipment ComponentName=\"S%1\" TagName=\"P-%2\"><Position><Location X=\"%3\" "
                           "Y=\"%4\"/><Reference X=\"1\" Y=\"0\"/></Position></Equipment>\n")
                .arg(i % kUsedSymbols)
                .arg(i)
                .arg(20 + (i % 12) * 33)
                .arg(20 + (i / 12) * 27);
    text += QStringLiteral("<ShapeCatalogue>");
    for (int s = 0; s < kUsedSymbols; ++s) {
        text += QStringLiteral("<Equipment ComponentName=\"S%1\">").arg(s);
        if (inFile)
            text += QStringLiteral(
                "<Circle Radius=\"8\"><Presentation R=\"0\" G=\"0\" B=\"0\" LineWeight=\"0.25\"/>"
                "<Position><Location X=\"0\" Y=\"0\"/></Position></Circle>"
                "<PolyLine><Presentation R=\"0\" G=\"0\" B=\"0\" LineWeight=\"0.25\"/>"
                "<Coordinate X=\"-8\" Y=\"0\"/><Coordinate X=\"8\" Y=\"0\"/></PolyLine>"
                "<PolyLine><Presentation R=\"0\" G=\"0\" B=\"0\" LineWeight=\"0.25\"/>"
                "<Coordinate X=\"0\" Y=\"8\"/><Coordinate X=\"0\" Y=\"-8\"/></PolyLine>"
                "<Shape Filled=\"Solid\"><Presentation R=\"0\" G=\"0\" B=\"0\" LineWeight=\"0.25\"/>"
                "<Coordinate X=\"-3\" Y=\"-3\"/><Coordinate X=\"3\" Y=\"-3\"/><Coordinate X=\"0\" Y=\"3\"/>"
                "</Shape>");
        else
            text += QStringLiteral("<GenericAttributes><GenericAttribute "
                                   "Name=\"SymbolRegistrationNumberAssignmentClass\" Value=\"%1\"/>"
                                   "</GenericAttributes>")
                        .arg(Number(s * (kLibrarySymbols / kUsedSymbols)));
        text += QStringLiteral("</Equipment>");
    }
    return (text + QStringLiteral("</ShapeCatalogue></PlantModel>\n")).toUtf8();
}

bool MakeSymbolFolders() {
    g_symbols = new QTemporaryDir;
    const QDir root(g_symbols->path());
    if (!root.mkpath(QStringLiteral("large")) || !root.mkpath(QStringLiteral("small")))
        return false;
    const QByteArray svg = SymbolSvg();
    for (int s = 0; s < kLibrarySymbols; ++s) {
        QStringList where{QStringLiteral("large")};
        if (s % (kLibrarySymbols / kUsedSymbols) == 0 && s / (kLibrarySymbols / kUsedSymbols) < kUsedSymbols)
            where << QStringLiteral("small");
        for (const QString& folder : where) {
            QFile file(root.filePath(folder + QLatin1Char('/') + Number(s) + QStringLiteral("_Origo.svg")));
            if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size())
                return false;
        }
    }
    g_large = {root.filePath(QStringLiteral("large"))};
    g_small = {root.filePath(QStringLiteral("small"))};
    g_fromLibrary = LibraryDrawing(false);
    g_inFile = LibraryDrawing(true);
    return true;
}

// Reads and renders the bytes with symbols from the folders; aborts on a
// symbol missing, so that a ratio never stands on outlines.
void RenderWith(const QByteArray& bytes, const QStringList& folders) {
    CPidDrawing drawing;
    QString error;
    if (!CPidReader().Read(bytes, drawing, error))
        std::abort();
    const CPreviewImage preview = CPidPreview::Render(drawing, QSize(800, 0), 1, folders);
    if (preview.m_counts.m_missing != 0 ||
        preview.m_counts.m_fromFile + preview.m_counts.m_fromLibrary != kItems)
        std::abort();
    benchmark::DoNotOptimize(preview.m_image.constBits());
}

QString ReferenceFile() {
    const QByteArray dir = qgetenv("HALVO_DEXPI_DIR");
    return QString::fromLocal8Bit(dir.isEmpty() ? QByteArray(HALVO_DEXPI_DIR) : dir) +
           QStringLiteral("/C01V04-VER.EX01.xml");
}

void Floor() {
    QXmlStreamReader reader(g_bytes);
    while (!reader.atEnd())
        reader.readNext();
    benchmark::DoNotOptimize(reader.hasError());
}

void Render() {
    CPidDrawing drawing;
    QString error;
    if (!CPidReader().Read(g_bytes, drawing, error))
        std::abort();
    const CPreviewImage preview = CPidPreview::Render(drawing, QSize(800, 0));
    benchmark::DoNotOptimize(preview.m_image.constBits());
}

// Two bodies one after the other in every iteration (their order
// alternating), so that a busy machine slows both alike; the ratio of the
// first to the second is kept.
template <typename First, typename Second>
void Paired(benchmark::State& state, First&& first, Second&& second, std::vector<double>& ratios) {
    int turn = 0;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (turn++ % 2 == 0) {
            a = SecondsOf(first);
            b = SecondsOf(second);
        } else {
            b = SecondsOf(second);
            a = SecondsOf(first);
        }
        state.SetIterationTime(a + b);
        ratios.push_back(a / b);
    }
}

void BM_Paired(benchmark::State& state) {
    Paired(state, Render, Floor, g_ratios);
}

void BM_Floor(benchmark::State& state) {
    for (auto _ : state)
        Floor();
}

void BM_Read(benchmark::State& state) {
    for (auto _ : state) {
        CPidDrawing drawing;
        QString error;
        benchmark::DoNotOptimize(CPidReader().Read(g_bytes, drawing, error));
    }
}

void BM_Render(benchmark::State& state) {
    for (auto _ : state)
        Render();
}

void FromLibrary() {
    RenderWith(g_fromLibrary, g_large);
}

void InFile() {
    RenderWith(g_inFile, QStringList());
}

// As after start: nothing listed or read.
void FirstFromLarge() {
    CSymbolLibrary::Shared().Clear();
    RenderWith(g_fromLibrary, g_large);
}

void FirstFromSmall() {
    CSymbolLibrary::Shared().Clear();
    RenderWith(g_fromLibrary, g_small);
}

// Warm: the folder listed and the 40 symbols read before.
void BM_LibraryPaired(benchmark::State& state) {
    FromLibrary();
    Paired(state, FromLibrary, InFile, g_libraryRatios);
}

void BM_FirstPreviewPaired(benchmark::State& state) {
    Paired(state, FirstFromLarge, FirstFromSmall, g_firstRatios);
}

void BM_FirstPreviewAgainstFilePaired(benchmark::State& state) {
    Paired(state, FirstFromLarge, InFile, g_firstAgainstFile);
}

BENCHMARK(BM_Paired)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryPaired)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPreviewPaired)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPreviewAgainstFilePaired)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    QFile file(ReferenceFile());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "preview_bench: cannot read %s (set HALVO_DEXPI_DIR)\n",
                     qPrintable(file.fileName()));
        return 1;
    }
    g_bytes = file.readAll();
    if (!MakeSymbolFolders()) {
        std::fprintf(stderr, "preview_bench: cannot write the symbol folders\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRender to 800 px wide / read once with QXmlStreamReader (%lld bytes), paired in each\n"
                "iteration: %s [goal <= 3]; min %.2f, max %.2f\n",
                static_cast<long long>(g_bytes.size()), Spread(g_ratios).c_str(), Percentile(g_ratios, 0),
                Percentile(g_ratios, 1));
    if (!g_libraryRatios.empty())
        std::printf(
            "Symbols from a folder of %d / the same %d items with their symbols in the file, paired:\n"
            "%s [goal <= 1.5]; min %.2f, max %.2f\n",
            kLibrarySymbols, kItems, Spread(g_libraryRatios).c_str(), Percentile(g_libraryRatios, 0),
            Percentile(g_libraryRatios, 1));
    if (!g_firstRatios.empty())
        std::printf("First preview after start, folder of %d / folder of the %d symbols used, paired:\n"
                    "%s [goal <= 1.2]; min %.2f, max %.2f\n",
                    kLibrarySymbols, kUsedSymbols, Spread(g_firstRatios).c_str(),
                    Percentile(g_firstRatios, 0), Percentile(g_firstRatios, 1));
    if (!g_firstAgainstFile.empty())
        std::printf("First preview after start, folder of %d / the drawing with its symbols in the file, "
                    "paired:\n%s; min %.2f, max %.2f\n",
                    kLibrarySymbols, Spread(g_firstAgainstFile).c_str(), Percentile(g_firstAgainstFile, 0),
                    Percentile(g_firstAgainstFile, 1));
    delete g_symbols;
    return 0;
}
