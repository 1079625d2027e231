// Loading and editing large libraries in the tree control, against a floor
// measured in the same run: listing the library folder and putting the same
// number of items, of the control's own lean kind with the same texts and
// images, into a bare QTreeWidget. Besides the loads in this process (a
// reload, with the allocator warm), the first open in a fresh process and
// the memory of a 100,000-file library, each against the same floor in a
// fresh process of its own. With TREE_BENCH_MILLION set, the same at
// 1,000,000 files, and reloads there against reloads at 100,000.
#include <halvo/tree.h>

#include "bench_support.h"
#include "dialogs/library_images.h"
#include "platform/file_system.h"
#include "tree/tree_item.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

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

template <typename F> double SecondsOf(F&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> samples) {
    if (samples.empty())
        return -1;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// The floor: the folder listed and as many items as the library shows put
// into a bare QTreeWidget, items of the control's own kind with its images.
void FillFloor(QTreeWidget& tree, const CBenchLibrary& library, const std::vector<QIcon>& icons) {
    tree.clear();
    const std::vector<CFolderEntry> entries = CFileSystem::ListFolder(library.folder.c_str());
    const auto item = [&](const QString& text, int image) {
        auto* made = new CTreeItem(0, image, &icons);
        made->SetText(text);
        return made;
    };
    QTreeWidgetItem* root = item(QStringLiteral("Library"), TREE_IMAGE_ROOT);
    // As many items under the categories as the library shows there.
    const int total = library.files + library.files / 10;
    int f = 0;
    for (int c = 0; c < library.categories; ++c) {
        QTreeWidgetItem* category = item(QStringLiteral("Category %1").arg(c), TREE_IMAGE_CATEGORY);
        root->addChild(category);
        for (int n = 0; n < 11 && f < total; ++n, ++f)
            category->addChild(item(QStringLiteral("Drawing-%1").arg(f), TREE_IMAGE_FILE));
    }
    tree.addTopLevelItem(root);
    QTreeWidgetItem* folder = item(QStringLiteral("List of All P&ID Library Files"), TREE_IMAGE_FILES_FOLDER);
    for (const CFolderEntry& entry : entries) {
        const QString name = QString::fromStdString(entry.name);
        folder->addChild(item(name.left(name.lastIndexOf(QLatin1Char('.'))), TREE_IMAGE_LISTED_USED));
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
    // Every tree holds its library once before timing: each timed load then
    // also empties the tree it replaces, as a reload does.
    FillFloor(floorTree, small, icons);
    Load(smallTree, small);
    Load(largeTree, large);
    int turn = 0;
    for (auto _ : state) {
        double floor = 0, create10 = 0, create20 = 0;
        if (turn++ % 2 == 0) {
            floor = SecondsOf([&] { FillFloor(floorTree, small, icons); });
            create10 = SecondsOf([&] { Load(smallTree, small); });
            create20 = SecondsOf([&] { Load(largeTree, large); });
        } else {
            create20 = SecondsOf([&] { Load(largeTree, large); });
            create10 = SecondsOf([&] { Load(smallTree, small); });
            floor = SecondsOf([&] { FillFloor(floorTree, small, icons); });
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

// ------------------------------------------------------------ fresh processes

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > static_cast<int>(std::strlen(field)) &&
            line[static_cast<int>(std::strlen(field))] == ':')
            return 1024.0 *
                   line.mid(static_cast<int>(std::strlen(field)) + 1).trimmed().split(' ')[0].toDouble();
    }
    return -1;
}

// Starts the peak (VmHWM) afresh from what the process holds now.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One measurement in a process of its own: the control or the floor opens
// the library once; prints the time taken, and the memory at the peak of
// the open, once open and once the tree is deleted, each above what the
// process held just before the open.
int RunChild(const std::string& kind, int files, const std::string& folder) {
    CBenchLibrary library(files, folder);
    const std::vector<QIcon> icons = LoadTreeImages();
    std::unique_ptr<QTreeWidget> tree;
    CHalvoCtrl* control = nullptr;
    if (kind == "create") {
        control = new CHalvoCtrl;
        control->Init();
        tree.reset(control);
    } else {
        tree = std::make_unique<QTreeWidget>();
    }
    QCoreApplication::processEvents();
    const double before = StatusBytes("VmRSS");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    if (control)
        Load(*control, library);
    else
        FillFloor(*tree, library, icons);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = StatusBytes("VmHWM");
    const double loaded = StatusBytes("VmRSS");
    tree.reset();
    QCoreApplication::processEvents();
    const double after = StatusBytes("VmRSS");
    std::printf("%.6f %.0f %.0f %.0f\n", seconds, peak - before, loaded - before, after - before);
    return 0;
}

struct CChildFigures {
    double seconds = -1, peak = -1, loaded = -1, after = -1;
};

CChildFigures Child(const char* program, const char* kind, const CBenchLibrary& library) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program),
                {QStringLiteral("--child"), QString::fromLatin1(kind), QString::number(library.files),
                 QString::fromStdString(library.folder)});
    CChildFigures figures;
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return figures;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() == 4) {
        figures.seconds = parts[0].toDouble();
        figures.peak = parts[1].toDouble();
        figures.loaded = parts[2].toDouble();
        figures.after = parts[3].toDouble();
    }
    return figures;
}

// Pairs of fresh processes, the floor and the control in turning order;
// the ratios are taken per pair.
void FreshProcesses(const char* program, bool million) {
    std::printf("\nIn fresh processes, the floor and the control one after the other:\n");
    std::vector<int> sizes = {10000, 100000};
    if (million)
        sizes.push_back(1000000);
    for (const int files : sizes) {
        CBenchLibrary& library = Library(files);
        std::vector<double> open, peak, loaded, left, controlPeak, floorPeak, afterMb;
        const int pairs = files >= 1000000 ? 3 : files >= 100000 ? 7 : 11;
        for (int i = 0; i < pairs; ++i) {
            CChildFigures floor, control;
            if (i % 2 == 0) {
                floor = Child(program, "floor", library);
                control = Child(program, "create", library);
            } else {
                control = Child(program, "create", library);
                floor = Child(program, "floor", library);
            }
            if (floor.seconds <= 0 || control.seconds <= 0)
                continue;
            open.push_back(control.seconds / floor.seconds);
            peak.push_back(control.peak / floor.peak);
            loaded.push_back(control.loaded / floor.loaded);
            controlPeak.push_back(control.peak / files);
            floorPeak.push_back(floor.peak / files);
            afterMb.push_back(control.after / (1 << 20));
        }
        std::printf("  %d files: first open / floor                 %s  [<= %s]\n", files,
                    Spread(open).c_str(), files == 100000 ? "1.5" : "1.3");
        std::printf("  %d files: peak memory of the open / floor    %s  [<= 1.3]\n", files,
                    Spread(peak).c_str());
        std::printf("  %d files: memory once open / floor           %s\n", files, Spread(loaded).c_str());
        std::printf("  %d files: bytes per library file at the peak: control %.0f, floor %.0f\n", files,
                    Percentile(controlPeak, 0.5), Percentile(floorPeak, 0.5));
        std::printf("  %d files: MB held after the tree is deleted   %s  [<= 5]\n", files,
                    Spread(afterMb).c_str());
    }
}

// Reloads at 100,000 and 1,000,000 files, the control's and the floor's,
// one after the other in every round: how much longer the larger library
// takes, the control's growth against the floor's own.
void MillionReloads() {
    CBenchLibrary& small = Library(100000);
    CBenchLibrary& large = Library(1000000);
    const std::vector<QIcon> icons = LoadTreeImages();
    std::vector<double> growth, floorGrowth, overFloor;
    {
        QTreeWidget floorSmall, floorLarge;
        CHalvoCtrl smallTree, largeTree;
        FillFloor(floorSmall, small, icons);
        FillFloor(floorLarge, large, icons);
        Load(smallTree, small);
        Load(largeTree, large);
        for (int round = 0; round < 5; ++round) {
            double f1 = 0, f10 = 0, c1 = 0, c10 = 0;
            if (round % 2 == 0) {
                f1 = SecondsOf([&] { FillFloor(floorSmall, small, icons); });
                f10 = SecondsOf([&] { FillFloor(floorLarge, large, icons); });
                c1 = SecondsOf([&] { Load(smallTree, small); });
                c10 = SecondsOf([&] { Load(largeTree, large); });
            } else {
                c10 = SecondsOf([&] { Load(largeTree, large); });
                c1 = SecondsOf([&] { Load(smallTree, small); });
                f10 = SecondsOf([&] { FillFloor(floorLarge, large, icons); });
                f1 = SecondsOf([&] { FillFloor(floorSmall, small, icons); });
            }
            growth.push_back(c10 / c1);
            floorGrowth.push_back(f10 / f1);
            overFloor.push_back((c10 / c1) / (f10 / f1));
        }
    }
    std::printf("\nReloads, 1000000 / 100000 files:\n");
    std::printf("  control                                 %s\n", Spread(growth).c_str());
    std::printf("  floor                                   %s\n", Spread(floorGrowth).c_str());
    std::printf("  control's growth / floor's              %s  [<= 1.05]\n", Spread(overFloor).c_str());
}

} // namespace

int main(int argc, char** argv) {
    CBenchEnvironment environment(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argv[2], std::atoi(argv[3]), argv[4]);
    const char* program = argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\nRatios (goal in brackets; -1: not measured in this run). Paired: the median (10th and 90th\n"
        "percentile) of the ratios of measurements made one after the other in each iteration of\n"
        "BM_Paired; separate runs and the rest: the ratio of the medians of all timed iterations.\n");
    std::printf("  CreateTree / floor at 10000 files      %s  [<= 1.5]  (separate runs %.2f)\n",
                Spread(g_overFloor).c_str(), Ratio("create/10000", "floor/10000"));
    std::printf("  CreateTree 20000 / 10000 files         %s  [<= 2.2]  (separate runs %.2f)\n",
                Spread(g_growth).c_str(), Ratio("create/20000", "create/10000"));
    std::printf("  rename in memory 20000 / 1000 files    %.2f\n", Ratio("rename/20000", "rename/1000"));
    std::printf("  remove in memory 20000 / 1000 files    %.2f\n", Ratio("remove/20000", "remove/1000"));
    std::printf("  (CreateTree / floor at 20000 files     %.2f)\n", Ratio("create/20000", "floor/20000"));
    std::printf("  (floor 20000 / 10000 files             %.2f)\n", Ratio("floor/20000", "floor/10000"));
    // A million files take a while to make: only when asked for.
    const bool million = std::getenv("TREE_BENCH_MILLION") != nullptr;
    if (million)
        MillionReloads();
    if (!std::getenv("TREE_BENCH_NO_FRESH"))
        FreshProcesses(program, million);
    return 0;
}
