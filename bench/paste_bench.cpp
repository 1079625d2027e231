// A paste of a category of 1,000 files into another library against `cp -r`
// of the same files, both in every iteration, in turning order, so that a
// busy machine slows both alike. Reported: the median (10th and 90th
// percentile) of the per-iteration ratio paste / cp (the goal is at most
// 1.5), and besides the same files copied one by one through the file-system
// boundary (whole-or-nothing copies) with the paste's ratio to that.
// BM_UndoPasteAgainstPaste: the paste's undo against the paste, in a window
// with an undo stack and its properties page, the current item on the last
// of the listed copies. Moving each copy to the trash costs about three
// copies; the undo must not cost more for the current item in the run.
#include <halvo/component.h>
#include <halvo/tree.h>

#include "platform/file_system.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 1000;
constexpr int kFileSize = 16 * 1024; // a mid-sized drawing

std::string Win(const QString& path) {
    return ModulePath(path);
}

void WriteTree(const QString& path, const char* category, int files) {
    WriteCategoryLibrary(path, QString(), category, files, 0);
}

QTreeWidgetItem* Category(CHalvoCtrl& control) {
    QTreeWidgetItem* root = control.topLevelItem(0);
    return root ? root->child(0) : nullptr;
}

// The source library of the category "Big" with its files, shown in the
// control, and the folder of the target's tree.
void MakeSource(const QString& base, CHalvoCtrl& source, int files = kFiles, int fileSize = kFileSize) {
    QDir().mkpath(base + "/dstTree");
    WriteCategoryLibrary(base + "/srcTree/MASTER.tbl", base + "/srcLib", "Big", files, fileSize);
    source.CreateTree(Win(base + "/srcTree/MASTER.tbl").c_str(), Win(base + "/srcLib").c_str(), "", 0,
                      nullptr, 0);
}

void BM_PasteCategoryAgainstCp(benchmark::State& state) {
    QTemporaryDir dir;
    const QString base = dir.path();
    CHalvoCtrl source;
    MakeSource(base, source);

    std::vector<double> overCp, overBoundary;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(base + "/dstLib").removeRecursively();
        QDir(base + "/cpLib").removeRecursively();
        QDir(base + "/fsLib").removeRecursively();
        QDir().mkpath(base + "/fsLib");
        QDir().mkpath(base + "/dstLib");
        WriteTree(base + "/dstTree/MASTER.tbl", "X", 0);
        CHalvoCtrl target;
        target.CreateTree(Win(base + "/dstTree/MASTER.tbl").c_str(), Win(base + "/dstLib").c_str(), "", 0,
                          nullptr, 0);
        state.ResumeTiming();

        const auto paste = [&] {
            QElapsedTimer timer;
            timer.start();
            source.DoCopy(Category(source), 0);
            target.DoPaste(Category(target));
            return static_cast<double>(timer.nsecsElapsed());
        };
        const auto cp = [&] {
            QElapsedTimer timer;
            timer.start();
            QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-r"), base + "/srcLib", base + "/cpLib"});
            return static_cast<double>(timer.nsecsElapsed());
        };
        const auto boundary = [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kFiles; ++i) {
                const QString name = QString("/drawing %1.xml").arg(1000 + i);
                CFileSystem::CopyFile(Win(base + "/srcLib" + name).c_str(),
                                      Win(base + "/fsLib" + name).c_str(), true);
            }
            return static_cast<double>(timer.nsecsElapsed());
        };
        double pasteNs = 0, cpNs = 0, boundaryNs = 0;
        if (turn++ % 2 == 0) {
            pasteNs = paste();
            cpNs = cp();
            boundaryNs = boundary();
        } else {
            boundaryNs = boundary();
            cpNs = cp();
            pasteNs = paste();
        }
        overCp.push_back(pasteNs / cpNs);
        overBoundary.push_back(pasteNs / boundaryNs);

        state.PauseTiming();
        if (QDir(base + "/dstLib").entryList(QDir::Files).size() != kFiles)
            state.SkipWithError("the paste did not copy every file");
        state.ResumeTiming();
    }
    state.counters["ratio"] = Percentile(overCp, 0.5);
    state.counters["ratio_p10"] = Percentile(overCp, 0.1);
    state.counters["ratio_p90"] = Percentile(overCp, 0.9);
    state.counters["ratio_to_boundary"] = Percentile(overBoundary, 0.5);
    std::printf("paste / cp -r of %d files: %.2f (p10 %.2f, p90 %.2f; %zu iterations) [<= 1.5]; "
                "paste / boundary copies %.2f\n",
                kFiles, Percentile(overCp, 0.5), Percentile(overCp, 0.1), Percentile(overCp, 0.9),
                overCp.size(), Percentile(overBoundary, 0.5));
}
BENCHMARK(BM_PasteCategoryAgainstCp)->Unit(benchmark::kMillisecond)->Iterations(15);

void NoNotify(long long, unsigned int) {}

void BM_UndoPasteAgainstPaste(benchmark::State& state) {
    QTemporaryDir dir;
    const QString base = dir.path();
    CHalvoCtrl source;
    MakeSource(base, source);
    // The undone copies go to a trash of the benchmark's own.
    const QByteArray home = qgetenv("HOME"), dataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(base + "/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + "/home/.local/share"));

    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(base + "/dstLib").removeRecursively();
        QDir().mkpath(base + "/dstLib");
        WriteTree(base + "/dstTree/MASTER.tbl", "X", 0);
        QUndoStack stack;
        CHalvoCtrl target;
        target.resize(400, 900);
        target.show();
        target.SetUndoStack(&stack);
        target.CreateTree(Win(base + "/dstTree/MASTER.tbl").c_str(), Win(base + "/dstLib").c_str(), "", 0,
                          NoNotify, 0);
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        source.DoCopy(Category(source), 0);
        target.DoPaste(Category(target));
        const double pasteNs = static_cast<double>(timer.nsecsElapsed());
        QTreeWidgetItem* files = target.GetFilesFolder();
        if (!files || files->childCount() != kFiles) {
            state.SkipWithError("the paste did not list every file");
            break;
        }
        files->setExpanded(true);
        target.setCurrentItem(files->child(kFiles - 1));
        timer.restart();
        const bool undone = target.Undo() == 1;
        const double undoNs = static_cast<double>(timer.nsecsElapsed());
        if (!undone || files->childCount() != 0) {
            state.SkipWithError("the undo did not take the paste back");
            break;
        }
        ratios.push_back(undoNs / pasteNs);
        state.PauseTiming();
        target.SetUndoStack(nullptr);
        QDir(base + "/home").removeRecursively();
        state.ResumeTiming();
    }
    qputenv("HOME", home);
    if (hadDataHome)
        qputenv("XDG_DATA_HOME", dataHome);
    else
        qunsetenv("XDG_DATA_HOME");
    state.counters["ratio"] = Percentile(ratios, 0.5);
    state.counters["ratio_p10"] = Percentile(ratios, 0.1);
    state.counters["ratio_p90"] = Percentile(ratios, 0.9);
    std::printf("undo / paste of %d files: %.2f (p10 %.2f, p90 %.2f; %zu iterations)\n", kFiles,
                Percentile(ratios, 0.5), Percentile(ratios, 0.1), Percentile(ratios, 0.9), ratios.size());
}
BENCHMARK(BM_UndoPasteAgainstPaste)->Unit(benchmark::kMillisecond)->Iterations(9);

// BM_PasteIntoALargeOpenLibrary: a paste of 20,000 files into a library whose
// one category holds 100,000 files, once with that category and the
// all-files folder open and once with both closed, in turning order; the
// ratio open / closed per pair (the goal is at most 1.2). The paste runs long
// enough for its progress dialog to show.
void BM_PasteIntoALargeOpenLibrary(benchmark::State& state) {
    constexpr int kLarge = 100000, kPasted = 20000;
    QTemporaryDir dir;
    const QString base = dir.path();
    CHalvoCtrl source;
    MakeSource(base, source, kPasted, 1024);
    const QString tree = base + "/dstTree/MASTER.tbl";
    WriteCategoryLibrary(tree, base + "/bigLib", "Large", kLarge, 1);
    QFile::copy(tree, base + "/dstTree/MASTER.kept");
    const QStringList before = QDir(base + "/bigLib").entryList(QDir::Files);

    std::vector<double> ratios;
    int turn = 0;
    for (auto _ : state) {
        double ns[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool open = (turn + k) % 2 == 1;
            state.PauseTiming();
            QFile::remove(tree);
            QFile::copy(base + "/dstTree/MASTER.kept", tree);
            CHalvoCtrl target;
            target.resize(500, 900);
            target.show();
            target.CreateTree(Win(tree).c_str(), Win(base + "/bigLib").c_str(), "", 0, nullptr, 0);
            QTreeWidgetItem* root = target.topLevelItem(0);
            root->setExpanded(true);
            Category(target)->setExpanded(open);
            target.GetFilesFolder()->setExpanded(open);
            QApplication::processEvents();
            state.ResumeTiming();

            QElapsedTimer timer;
            timer.start();
            source.DoCopy(Category(source), 0);
            target.DoPaste(root);
            ns[open ? 1 : 0] = static_cast<double>(timer.nsecsElapsed());

            state.PauseTiming();
            if (target.GetFilesFolder()->childCount() != kLarge + kPasted)
                state.SkipWithError("the paste did not list every file");
            for (const QString& name : QDir(base + "/bigLib").entryList(QDir::Files))
                if (!before.contains(name))
                    QFile::remove(base + "/bigLib/" + name);
            state.ResumeTiming();
        }
        ++turn;
        ratios.push_back(ns[1] / ns[0]);
    }
    state.counters["ratio"] = Percentile(ratios, 0.5);
    state.counters["ratio_p10"] = Percentile(ratios, 0.1);
    state.counters["ratio_p90"] = Percentile(ratios, 0.9);
    std::printf("paste of %d files into a %d-file category, open / closed: %.2f (p10 %.2f, p90 %.2f; %zu "
                "pairs) [<= 1.2]\n",
                kPasted, kLarge, Percentile(ratios, 0.5), Percentile(ratios, 0.1), Percentile(ratios, 0.9),
                ratios.size());
}
BENCHMARK(BM_PasteIntoALargeOpenLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
