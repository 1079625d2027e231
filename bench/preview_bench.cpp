// Drawing preview: rendering the reference P&ID into an image 800 pixels
// wide against reading the same bytes once with QXmlStreamReader and doing
// nothing with the tokens (the floor), both measured in the same run.
//   preview_bench [benchmark options]; the file is $HALVO_DEXPI_DIR (or the
//   build's default folder) /C01V04-VER.EX01.xml.
#include "bench_support.h"
#include "preview/pid_preview.h"
#include "preview/pid_reader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QXmlStreamReader>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

QByteArray g_bytes;
std::vector<double> g_ratios;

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

double Seconds(void (*body)()) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Floor and rendering one after the other in every iteration (their order
// alternating), so that a busy machine slows both alike.
void BM_Paired(benchmark::State& state) {
    int turn = 0;
    for (auto _ : state) {
        double floor = 0, render = 0;
        if (turn++ % 2 == 0) {
            floor = Seconds(Floor);
            render = Seconds(Render);
        } else {
            render = Seconds(Render);
            floor = Seconds(Floor);
        }
        state.SetIterationTime(floor + render);
        g_ratios.push_back(render / floor);
    }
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

BENCHMARK(BM_Paired)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRender to 800 px wide / read once with QXmlStreamReader (%lld bytes), paired in each\n"
                "iteration: %s [goal <= 3]; min %.2f, max %.2f\n",
                static_cast<long long>(g_bytes.size()), Spread(g_ratios).c_str(), Percentile(g_ratios, 0),
                Percentile(g_ratios, 1));
    return 0;
}
