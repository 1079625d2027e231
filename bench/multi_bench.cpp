// Several selected items removed as one step against removing the one
// category that holds them: 1,000 files of an open category, selected, each
// run on a fresh load of the same tree file (not timed), with the window's
// undo stack and the tree saved, one after the other in turning order.
#include <halvo/component.h>
#include <halvo/tree.h>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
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
    // The tree file as it was made.
    void Restore() const {
        QFile file(QString::fromStdString(treeFile));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(saved);
    }
};

std::vector<double> g_ratios, g_floorMs, g_multiMs;

void BM_RemoveSelectedPaired(benchmark::State& state) {
    static CBenchCategory library;
    int turn = 0;
    for (auto _ : state) {
        const auto run = [&](bool several) {
            library.Restore();
            CHalvoCtrl tree;
            QUndoStack stack;
            tree.SetUndoStack(&stack);
            tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
            tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
            tree.resize(400, 800);
            tree.show();
            // As the user sees them: the category open, what is removed selected.
            QTreeWidgetItem* big = tree.GetRootItem()->child(0);
            big->setExpanded(true);
            std::vector<QTreeWidgetItem*> files;
            for (int i = 0; i < big->childCount(); ++i)
                files.push_back(big->child(i));
            if (several) {
                for (QTreeWidgetItem* file : files)
                    file->setSelected(true);
            } else {
                tree.setCurrentItem(big);
            }
            QApplication::processEvents();
            const double seconds = several ? SecondsOf([&] { tree.DoRemoveItems(files, false); })
                                           : SecondsOf([&] { tree.DoRemove(big); });
            if (stack.count() != 1)
                state.SkipWithError("not one undo step");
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
        g_ratios.push_back(multi / floor);
        g_floorMs.push_back(floor * 1000);
        g_multiMs.push_back(multi * 1000);
    }
}

BENCHMARK(BM_RemoveSelectedPaired)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRemove of %d selected files / Remove of the category holding them: %s  [goal <= 1.5]\n"
                "  (category %.2f ms, selected files %.2f ms; medians)\n",
                kFiles, Spread(g_ratios).c_str(), Percentile(g_floorMs, 0.5), Percentile(g_multiMs, 0.5));
    return 0;
}
