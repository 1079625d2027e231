// Several selected items removed, or copied and pasted, as one step against
// doing the same to the one category that holds them: 1,000 files of an open
// category, selected, each run on a fresh load of the same tree file (not
// timed), with the window's undo stack and the tree saved, one after the
// other in turning order.
#include <halvo/component.h>
#include <halvo/tree.h>

#include "bench_support.h"
#include "tree/drop_drag_loop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 1000;

struct CBenchCategory {
    QTemporaryDir dir;
    std::string folder, treeFile;
    QByteArray saved;

    CBenchCategory() {
        folder = dir.path().toStdString() + "/lib";
        QDir().mkpath(QString::fromStdString(folder));
        treeFile = folder + "/MASTER.tbl";
        CDroskTree tree;
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName("Library");
        const unsigned long long root = tree.Insert(node, 0, 0);
        node.SetDisplayName("Big");
        const unsigned long long big = tree.Insert(node, root, 0);
        node.SetDisplayName("Other");
        tree.Insert(node, root, 0);
        for (int f = 0; f < kFiles; ++f) {
            CDroskTreeNode file;
            file.SetNodeType(DroskNodeFile);
            const std::string key = "Drawing-" + std::to_string(f) + ".xml";
            file.SetKey(key.c_str());
            file.SetDisplayName(("Drawing " + std::to_string(f)).c_str());
            tree.Insert(file, big, 0);
            QFile touch(QString::fromStdString(folder + "/" + key));
            touch.open(QIODevice::WriteOnly);
        }
        tree.SaveTree(treeFile.c_str());
        QFile file(QString::fromStdString(treeFile));
        file.open(QIODevice::ReadOnly);
        saved = file.readAll();
    }
    // The copies a paste made go, so that every run pastes under the same names.
    void RemoveCopies() const {
        const QDir dir(QString::fromStdString(folder));
        for (const QString& name : dir.entryList({QStringLiteral("# (*")}, QDir::Files))
            QFile::remove(dir.filePath(name));
    }
    // The tree file as it was made.
    void Restore() const {
        QFile file(QString::fromStdString(treeFile));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(saved);
    }
};

// Ratios and times (ms) of one pair of commands.
struct CFigures {
    std::vector<double> ratios, floorMs, multiMs;
};
CFigures g_remove, g_paste, g_drop;

// A fresh load of the tree file as the user sees it: the category open, its
// files at hand, the window's undo stack.
struct CBenchTree {
    CHalvoCtrl tree;
    QUndoStack stack;
    QTreeWidgetItem* big = nullptr;
    std::vector<QTreeWidgetItem*> files;

    explicit CBenchTree(const CBenchCategory& library) {
        library.Restore();
        tree.SetUndoStack(&stack);
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
        tree.resize(400, 800);
        tree.show();
        big = tree.GetRootItem()->child(0);
        big->setExpanded(true);
        for (int i = 0; i < big->childCount(); ++i)
            files.push_back(big->child(i));
    }
    // What a command works on selected.
    void Select(bool several) {
        if (several) {
            for (QTreeWidgetItem* file : files)
                file->setSelected(true);
        } else {
            tree.setCurrentItem(big);
        }
        QApplication::processEvents();
    }
};

// Times the command on the one category (the floor) and on its files
// selected, on fresh loads, in turning order; each must make one undo step.
template <typename F> void RunPaired(benchmark::State& state, CFigures& figures, F&& command) {
    static CBenchCategory library;
    int turn = 0;
    for (auto _ : state) {
        const auto run = [&](bool several) {
            CBenchTree bench(library);
            bench.Select(several);
            const double seconds = command(bench, several);
            if (bench.stack.count() != 1)
                state.SkipWithError("not one undo step");
            library.RemoveCopies();
            return seconds;
        };
        double floor = 0, multi = 0;
        if (turn++ % 2 == 0) {
            floor = run(false);
            multi = run(true);
        } else {
            multi = run(true);
            floor = run(false);
        }
        state.SetIterationTime(floor + multi);
        figures.ratios.push_back(multi / floor);
        figures.floorMs.push_back(floor * 1000);
        figures.multiMs.push_back(multi * 1000);
    }
}

void BM_RemoveSelectedPaired(benchmark::State& state) {
    RunPaired(state, g_remove, [](CBenchTree& bench, bool several) {
        return several ? SecondsOf([&] { bench.tree.DoRemoveItems(bench.files, false); })
                       : SecondsOf([&] { bench.tree.DoRemove(bench.big); });
    });
}

// Copied, then pasted into the other category once the user has clicked it:
// every file copied under a free name. The paste alone is timed.
void BM_PasteSelectedPaired(benchmark::State& state) {
    RunPaired(state, g_paste, [](CBenchTree& bench, bool several) {
        QTreeWidgetItem* other = bench.tree.GetRootItem()->child(1);
        if (several)
            bench.tree.DoCopyItems(bench.files, 0);
        else
            bench.tree.DoCopy(bench.big, 0);
        bench.tree.clearSelection();
        bench.tree.setCurrentItem(other);
        QApplication::processEvents();
        return SecondsOf([&] { bench.tree.DoPaste(other); });
    });
}

// Dragged onto the other category and dropped, the dragged items still
// selected as they are while the user drags them: the whole drag is timed.
void BM_DropSelectedPaired(benchmark::State& state) {
    RunPaired(state, g_drop, [](CBenchTree& bench, bool several) {
        QTreeWidgetItem* other = bench.tree.GetRootItem()->child(1);
        // Clear of the edges, where a drag scrolls.
        bench.tree.scrollToItem(other, QAbstractItemView::PositionAtCenter);
        QApplication::processEvents();
        const QPoint at = bench.tree.visualItemRect(other).center();
        SetDragLoop([&](QDrag* drag, Qt::DropActions actions) {
            const QMimeData* data = drag->mimeData();
            QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bench.tree.viewport(), &enter);
            QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bench.tree.viewport(), &move);
            QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(bench.tree.viewport(), &drop);
            return drop.dropAction();
        });
        const double seconds = SecondsOf([&] {
            long result = 0;
            bench.tree.OnBegindrag(several ? bench.files.front() : bench.big, &result);
        });
        SetDragLoop(nullptr);
        return seconds;
    });
}

BENCHMARK(BM_RemoveSelectedPaired)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteSelectedPaired)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropSelectedPaired)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void Report(const char* what, const CFigures& figures) {
    if (figures.ratios.empty())
        return;
    std::printf("\n%s of %d selected files / %s of the category holding them: %s  [goal <= 1.5]\n"
                "  (category %.2f ms, selected files %.2f ms; medians)\n",
                what, kFiles, what, Spread(figures.ratios).c_str(), Percentile(figures.floorMs, 0.5),
                Percentile(figures.multiMs, 0.5));
}

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Report("Remove", g_remove);
    Report("Paste", g_paste);
    Report("Drop", g_drop);
    return 0;
}
