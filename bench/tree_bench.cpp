// Loading and editing large libraries in the tree control, against a floor
// measured in the same run: listing the library folder and putting the same
// number of items into a bare QTreeWidget.
#include <halvo/tree.h>

#include "platform/file_system.h"
#include "tree/tree_images.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// A library of `files` files in files / 10 categories: every tenth file is
// shown under a second category too, and every fiftieth is missing on disk.
struct CBenchLibrary {
    QTemporaryDir dir;
    std::string folder, treeFile;
    int files = 0, categories = 0;

    explicit CBenchLibrary(int fileCount) : files(fileCount), categories(fileCount / 10) {
        folder = dir.path().toStdString() + "/lib";
        QDir().mkpath(QString::fromStdString(folder));
        treeFile = folder + "/MASTER.tbl";
        CDroskTree tree;
        CDroskTreeNode root;
        root.SetNodeType(DroskNodeCategory);
        root.SetDisplayName("Library");
        const unsigned long long rootNode = tree.Insert(root, 0, 0);
        std::vector<unsigned long long> categoryNodes;
        for (int c = 0; c < categories; ++c) {
            CDroskTreeNode node;
            node.SetNodeType(DroskNodeCategory);
            node.SetDisplayName(("Category " + std::to_string(c)).c_str());
            categoryNodes.push_back(tree.Insert(node, rootNode, 0));
        }
        for (int f = 0; f < files; ++f) {
            const std::string key = FileKey(f);
            CDroskTreeNode node;
            node.SetNodeType(DroskNodeFile);
            node.SetKey(key.c_str());
            node.SetDisplayName(("Drawing " + std::to_string(f)).c_str());
            node.SetEquipCode("P_CENT");
            tree.Insert(node, categoryNodes[static_cast<std::size_t>(f / 10)], 0);
            if (f % 10 == 3)
                tree.Insert(node, categoryNodes[static_cast<std::size_t>((f / 10 + 1) % categories)], 0);
            if (f % 50 != 7) {
                QFile file(QString::fromStdString(folder + "/" + key));
                file.open(QIODevice::WriteOnly);
            }
        }
        tree.SaveTree(treeFile.c_str());
    }
    static std::string FileKey(int f) { return "Drawing-" + std::to_string(f) + ".xml"; }
};

CBenchLibrary& Library(int files) {
    static std::map<int, std::unique_ptr<CBenchLibrary>> libraries;
    auto& library = libraries[files];
    if (!library)
        library = std::make_unique<CBenchLibrary>(files);
    return *library;
}

// Every timed iteration of each measurement, for the ratios at the end. The
// median of all of them stands for the measurement: one lucky or unlucky
// iteration on a busy machine moves it little.
std::map<std::string, std::vector<double>> g_samples;

template <typename F> void Timed(benchmark::State& state, const std::string& name, F&& body) {
    std::vector<double>& samples = g_samples[name + "/" + std::to_string(state.range(0))];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
}

double Median(std::vector<double> samples) {
    if (samples.empty())
        return -1;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// The floor: the folder listed and as many items as the library shows put
// into a bare QTreeWidget with the same icons.
void FillFloor(QTreeWidget& tree, const CBenchLibrary& library, const std::vector<QIcon>& icons) {
    tree.clear();
    const std::vector<CFolderEntry> entries = CFileSystem::ListFolder(library.folder.c_str());
    auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("Library")));
    root->setIcon(0, icons[3]);
    // As many items under the categories as the library shows there.
    const int total = library.files + library.files / 10;
    int f = 0;
    for (int c = 0; c < library.categories; ++c) {
        auto* category = new QTreeWidgetItem(root, QStringList(QStringLiteral("Category %1").arg(c)));
        category->setIcon(0, icons[0]);
        for (int n = 0; n < 11 && f < total; ++n, ++f) {
            auto* item = new QTreeWidgetItem(category, QStringList(QStringLiteral("Drawing-%1").arg(f)));
            item->setIcon(0, icons[1]);
        }
    }
    tree.addTopLevelItem(root);
    auto* folder = new QTreeWidgetItem(QStringList(QStringLiteral("List of All P&ID Library Files")));
    folder->setIcon(0, icons[7]);
    for (const CFolderEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(folder, QStringList(QString::fromStdString(entry.name)));
        item->setIcon(0, icons[4]);
    }
    tree.addTopLevelItem(folder);
    root->setExpanded(true);
    benchmark::DoNotOptimize(tree.topLevelItemCount());
}

void Load(CHalvoCtrl& tree, const CBenchLibrary& library) {
    tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
    benchmark::DoNotOptimize(tree.topLevelItemCount());
}

void BM_Floor(benchmark::State& state) {
    CBenchLibrary& library = Library(static_cast<int>(state.range(0)));
    QTreeWidget tree;
    const std::vector<QIcon> icons = LoadTreeImages();
    Timed(state, "floor", [&] { FillFloor(tree, library, icons); });
}

void BM_CreateTree(benchmark::State& state) {
    CBenchLibrary& library = Library(static_cast<int>(state.range(0)));
    CHalvoCtrl tree;
    Timed(state, "create", [&] { Load(tree, library); });
    state.counters["items"] =
        static_cast<double>(tree.topLevelItem(1)->childCount() + tree.topLevelItem(0)->childCount());
}

void BM_Rename(benchmark::State& state) {
    CBenchLibrary& library = Library(static_cast<int>(state.range(0)));
    CHalvoCtrl tree;
    tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
    // A file shown under two categories, renamed back and forth.
    const std::string keys[2] = {CBenchLibrary::FileKey(13), "Renamed.xml"};
    int turn = 0;
    Timed(state, "rename", [&] {
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeFile);
        node.SetKey(keys[(turn + 1) % 2].c_str());
        node.SetDisplayName("Renamed drawing");
        node.SetEquipCode("P_X");
        tree.UpdateKey(keys[turn % 2].c_str(), &node);
        ++turn;
    });
}

void BM_RemoveCategory(benchmark::State& state) {
    CBenchLibrary& library = Library(static_cast<int>(state.range(0)));
    CHalvoCtrl tree;
    tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
    Timed(state, "remove", [&] {
        QTreeWidgetItem* root = tree.topLevelItem(0);
        tree.RemoveItem(root->child(root->childCount() / 2));
    });
}

// The floor at 10,000 files and CreateTree at 10,000 and 20,000 files, one
// after the other in every iteration (in turning order), so that a busy
// machine slows all three alike; the ratios are taken per iteration.
std::vector<double> g_overFloor, g_growth;

void BM_Paired(benchmark::State& state) {
    CBenchLibrary& small = Library(10000);
    CBenchLibrary& large = Library(20000);
    QTreeWidget floorTree;
    CHalvoCtrl smallTree, largeTree;
    const std::vector<QIcon> icons = LoadTreeImages();
    const auto time = [](auto&& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Every tree holds its library once before timing: each timed load then
    // also empties the tree it replaces, as a reload does.
    FillFloor(floorTree, small, icons);
    Load(smallTree, small);
    Load(largeTree, large);
    int turn = 0;
    for (auto _ : state) {
        double floor = 0, create10 = 0, create20 = 0;
        if (turn++ % 2 == 0) {
            floor = time([&] { FillFloor(floorTree, small, icons); });
            create10 = time([&] { Load(smallTree, small); });
            create20 = time([&] { Load(largeTree, large); });
        } else {
            create20 = time([&] { Load(largeTree, large); });
            create10 = time([&] { Load(smallTree, small); });
            floor = time([&] { FillFloor(floorTree, small, icons); });
        }
        state.SetIterationTime(floor + create10 + create20);
        g_overFloor.push_back(create10 / floor);
        g_growth.push_back(create20 / create10);
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(20000)->UseManualTime()->Repetitions(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Paired)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Apply(Sizes);
BENCHMARK(BM_CreateTree)->Apply(Sizes);
BENCHMARK(BM_Rename)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RemoveCategory)->Apply(Sizes)->Iterations(50)->Unit(benchmark::kMicrosecond);

double Ratio(const std::string& a, const std::string& b) {
    const auto x = g_samples.find(a), y = g_samples.find(b);
    if (x == g_samples.end() || y == g_samples.end())
        return -1;
    const double over = Median(y->second);
    return over > 0 ? Median(x->second) / over : -1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\nRatios (goal in brackets; -1: not measured in this run). Paired: the median of the ratios\n"
        "of measurements made one after the other in each iteration of BM_Paired; separate runs and\n"
        "the rest: the ratio of the medians of all timed iterations of the two benchmarks.\n");
    std::printf("  CreateTree / floor at 10000 files      %.2f  [<= 1.5]  (paired; separate runs %.2f)\n",
                Median(g_overFloor), Ratio("create/10000", "floor/10000"));
    std::printf("  CreateTree 20000 / 10000 files         %.2f  [<= 2.2]  (paired; separate runs %.2f)\n",
                Median(g_growth), Ratio("create/20000", "create/10000"));
    std::printf("  rename 20000 / 1000 files              %.2f  [<= 3]\n",
                Ratio("rename/20000", "rename/1000"));
    std::printf("  remove category 20000 / 1000 files     %.2f  [<= 3]\n",
                Ratio("remove/20000", "remove/1000"));
    std::printf("  (CreateTree / floor at 20000 files     %.2f)\n", Ratio("create/20000", "floor/20000"));
    std::printf("  (floor 20000 / 10000 files             %.2f)\n", Ratio("floor/20000", "floor/10000"));
    return 0;
}
