// The file chooser's tree on large libraries, against floors measured in the
// same run: CreateTree against putting the same items into a bare
// QTreeWidget, CreateTree at twice the size, and one search keystroke against
// setting the hidden state of every item of a bare QTreeWidget once; and the
// same floor for a keystroke of the library window's filter at 100,000 files.
#include <halvo/selection.h>

#include "bench_support.h"
#include "selection/sel_images.h"
#include "tree/tree_columns.h"
#include "tree/tree_filter.h"

#include <halvo/tree.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A user library of `scale` x 2,000 files, all in one category, and a system
// library of `scale` x 10,000: one category of `scale` x 2,000 files and
// categories of 100 for the rest. Half of the titles of the two large
// categories collide (in other letters), as do the categories' names; every
// fiftieth file is missing on disk.
struct CBenchLevels {
    QTemporaryDir dir;
    std::string userFolder, sysFolder, userMaster, sysMaster;

    explicit CBenchLevels(int scale) {
        userFolder = dir.path().toStdString() + "/user/Drawings";
        sysFolder = dir.path().toStdString() + "/sys/Drawings";
        userMaster = userFolder + "\\MASTER.tbl";
        sysMaster = sysFolder + "\\MASTER.tbl";
        const int big = 2000 * scale;
        const int rest = 8000 * scale;

        CDroskTree user;
        const unsigned long long userRoot = user.Insert(Category("User P&ID Library"), 0, 0);
        const unsigned long long userPumps = user.Insert(Category("Pumps"), userRoot, 0);
        for (int f = 0; f < big; ++f)
            AddFile(user, userPumps, userFolder, "Pump-" + std::to_string(f), "P_CENT", f);
        Save(user, userFolder);

        CDroskTree sys;
        const unsigned long long sysRoot = sys.Insert(Category("System P&ID Library"), 0, 0);
        const unsigned long long sysPumps = sys.Insert(Category("PUMPS"), sysRoot, 0);
        for (int f = big / 2; f < big / 2 + big; ++f)
            AddFile(sys, sysPumps, sysFolder, "pump-" + std::to_string(f), "P_GEAR", f);
        unsigned long long category = 0;
        for (int f = 0; f < rest; ++f) {
            if (f % 100 == 0)
                category = sys.Insert(Category("Category " + std::to_string(f / 100)), sysRoot, 0);
            AddFile(sys, category, sysFolder, "Model-" + std::to_string(f), "V_VERT", f);
        }
        Save(sys, sysFolder);
    }

    static CDroskTreeNode Category(const std::string& name) {
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName(name.c_str());
        return node;
    }
    static void AddFile(CDroskTree& tree, unsigned long long parent, const std::string& folder,
                        const std::string& title, const char* equip, int n) {
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeFile);
        const std::string key = title + ".xml";
        node.SetKey(key.c_str());
        node.SetDisplayName(("Drawing of unit " + std::to_string(n) + " for the plant").c_str());
        node.SetEquipCode(equip);
        tree.Insert(node, parent, 0);
        if (n % 50 != 7) {
            QDir().mkpath(QString::fromStdString(folder));
            QFile file(QString::fromStdString(folder + "/" + key));
            file.open(QIODevice::WriteOnly);
        }
    }
    static void Save(CDroskTree& tree, const std::string& folder) {
        QDir().mkpath(QString::fromStdString(folder));
        tree.SaveTree((folder + "/MASTER.tbl").c_str());
    }
};

CBenchLevels& Levels(int scale) {
    static std::map<int, std::unique_ptr<CBenchLevels>> levels;
    auto& l = levels[scale];
    if (!l)
        l = std::make_unique<CBenchLevels>(scale);
    return *l;
}

void Build(CPIDSelTreeCtrl& tree, const CBenchLevels& levels) {
    tree.CreateTree(levels.userMaster.c_str(), levels.sysMaster.c_str(), levels.userFolder.c_str(),
                    levels.sysFolder.c_str(), "", "Drawings");
    benchmark::DoNotOptimize(tree.topLevelItemCount());
}

// The shape of a built tree: the number of children of the root's children.
std::vector<int> ShapeOf(const QTreeWidget& tree) {
    std::vector<int> shape;
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        shape.push_back(root->child(i)->childCount());
    return shape;
}

int CountItems(const QTreeWidgetItem* item) {
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += CountItems(item->child(i));
    return count;
}

// The floor: a root, its categories and their files, with texts and icons,
// put together and handed to a bare QTreeWidget in one piece.
void FillFloor(QTreeWidget& tree, const std::vector<int>& shape, const std::vector<QIcon>& icons) {
    auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("P&ID Library")));
    root->setIcon(0, icons[2]);
    int n = 0;
    for (std::size_t c = 0; c < shape.size(); ++c) {
        auto* category = new QTreeWidgetItem(root, QStringList(QStringLiteral("Category %1").arg(c)));
        category->setIcon(0, icons[0]);
        for (int f = 0; f < shape[c]; ++f) {
            auto* item = new QTreeWidgetItem(category, QStringList(QStringLiteral("Drawing-%1").arg(n++)));
            item->setIcon(0, icons[1]);
        }
    }
    tree.addTopLevelItem(root);
    root->setExpanded(true);
    benchmark::DoNotOptimize(tree.topLevelItemCount());
}

void SetHiddenEverywhere(QTreeWidgetItem* item, bool hidden) {
    item->setHidden(hidden);
    for (int i = 0; i < item->childCount(); ++i)
        SetHiddenEverywhere(item->child(i), hidden);
}

double Median(std::vector<double> v) {
    if (v.empty())
        return -1;
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// Per iteration ratios, for the report at the end.
std::map<std::string, std::vector<double>> g_ratios;
int g_items = 0;

// CreateTree at both sizes and the floor, one after the other in every
// iteration (in turning order), each on a control made for it outside the
// timing, as the chooser makes one per call.
void BM_CreateTreePaired(benchmark::State& state) {
    CBenchLevels& small = Levels(1);
    CBenchLevels& large = Levels(2);
    const std::vector<QIcon> icons = LoadSelectionImages();
    std::vector<int> shape;
    {
        CPIDSelTreeCtrl probe;
        Build(probe, small);
        shape = ShapeOf(probe);
        g_items = CountItems(probe.topLevelItem(0));
    }
    int turn = 0;
    for (auto _ : state) {
        auto floorTree = std::make_unique<QTreeWidget>();
        auto smallTree = std::make_unique<CPIDSelTreeCtrl>();
        auto largeTree = std::make_unique<CPIDSelTreeCtrl>();
        double floor = 0, create1 = 0, create2 = 0;
        if (turn++ % 2 == 0) {
            floor = SecondsOf([&] { FillFloor(*floorTree, shape, icons); });
            create1 = SecondsOf([&] { Build(*smallTree, small); });
            create2 = SecondsOf([&] { Build(*largeTree, large); });
        } else {
            create2 = SecondsOf([&] { Build(*largeTree, large); });
            create1 = SecondsOf([&] { Build(*smallTree, small); });
            floor = SecondsOf([&] { FillFloor(*floorTree, shape, icons); });
        }
        state.SetIterationTime(floor + create1 + create2);
        g_ratios["create"].push_back(create1 / floor);
        g_ratios["growth"].push_back(create2 / create1);
        g_ratios["floor-ms"].push_back(floor * 1000);
        g_ratios["create-ms"].push_back(create1 * 1000);
    }
}

// One keystroke of each kind against the hidden-state floor, measured one
// after the other in every iteration: a first keystroke that leaves few
// files ("42": a few in every category), a refinement ("4" to "42"), and
// clearing the search again. The floor sets the hidden state of every item
// once: the mean of hiding all and showing all again.
void BM_SearchPaired(benchmark::State& state) {
    CBenchLevels& small = Levels(1);
    const std::vector<QIcon> icons = LoadSelectionImages();
    CPIDSelTreeCtrl tree;
    Build(tree, small);
    tree.resize(400, 800);
    tree.show();
    QTreeWidget floorTree;
    FillFloor(floorTree, ShapeOf(tree), icons);
    floorTree.resize(400, 800);
    floorTree.show();
    QApplication::processEvents();
    // The very first search also folds every file's fields once.
    g_ratios["fresh-ms"].push_back(SecondsOf([&] { tree.SetSearchText("42"); }) * 1000);
    tree.SetSearchText("");
    QApplication::processEvents();
    for (auto _ : state) {
        // The floor turns every item's state once each way and counts the
        // mean: hiding keeps an index per item, showing drops it again.
        const double hide = SecondsOf([&] { SetHiddenEverywhere(floorTree.topLevelItem(0), true); });
        const double show = SecondsOf([&] { SetHiddenEverywhere(floorTree.topLevelItem(0), false); });
        const double floor = (hide + show) / 2;
        const double first = SecondsOf([&] { benchmark::DoNotOptimize(tree.SetSearchText("42")); });
        const double clear = SecondsOf([&] { benchmark::DoNotOptimize(tree.SetSearchText("")); });
        tree.SetSearchText("4");
        const double refine = SecondsOf([&] { benchmark::DoNotOptimize(tree.SetSearchText("42")); });
        tree.SetSearchText("");
        // The views lay out what changed, as between keystrokes.
        QApplication::processEvents();
        state.SetIterationTime(hide + show + first + clear + refine);
        g_ratios["first"].push_back(first / floor);
        g_ratios["clear"].push_back(clear / floor);
        g_ratios["refine"].push_back(refine / floor);
        g_ratios["hide-ms"].push_back(floor * 1000);
        g_ratios["first-ms"].push_back(first * 1000);
    }
}

// A copy of the control's items, texts and icons, in a bare QTreeWidget.
QTreeWidgetItem* CopyShape(const QTreeWidgetItem* from) {
    auto* item = new QTreeWidgetItem(QStringList(from->text(0)));
    item->setIcon(0, from->icon(0));
    for (int i = 0; i < from->childCount(); ++i)
        item->addChild(CopyShape(from->child(i)));
    return item;
}

// The library window's filter on 100,000 files in 10,000 categories (every
// tenth file shown twice, and all of them in the all-files folder), against
// the same floor on a bare QTreeWidget of the same items.
void BM_LibraryFilterPaired(benchmark::State& state) {
    CBenchLibrary& library = Library(100000);
    CHalvoCtrl tree;
    tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
    tree.resize(400, 800);
    tree.show();
    QTreeWidget floorTree;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        floorTree.addTopLevelItem(CopyShape(tree.topLevelItem(i)));
    floorTree.topLevelItem(0)->setExpanded(true);
    floorTree.resize(400, 800);
    floorTree.show();
    g_items = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        g_items += CountItems(tree.topLevelItem(i));
    QApplication::processEvents();
    CTreeFilter filter(&tree);
    // The first keystroke on a new tree also folds every file's fields once.
    g_ratios["library-fresh-ms"].push_back(SecondsOf([&] { filter.SetText("42"); }) * 1000);
    filter.SetText("");
    QApplication::processEvents();
    const auto hideAll = [&](bool hidden) {
        for (int i = 0; i < floorTree.topLevelItemCount(); ++i)
            SetHiddenEverywhere(floorTree.topLevelItem(i), hidden);
    };
    for (auto _ : state) {
        const double hide = SecondsOf([&] { hideAll(true); });
        const double show = SecondsOf([&] { hideAll(false); });
        const double floor = (hide + show) / 2;
        const double first = SecondsOf([&] { benchmark::DoNotOptimize(filter.SetText("42")); });
        const double clear = SecondsOf([&] { benchmark::DoNotOptimize(filter.SetText("")); });
        filter.SetText("4");
        const double refine = SecondsOf([&] { benchmark::DoNotOptimize(filter.SetText("42")); });
        const double widen = SecondsOf([&] { benchmark::DoNotOptimize(filter.SetText("4")); });
        filter.SetText("");
        QApplication::processEvents();
        state.SetIterationTime(hide + show + first + clear + refine + widen);
        g_ratios["library-first"].push_back(first / floor);
        g_ratios["library-refine"].push_back(refine / floor);
        g_ratios["library-widen"].push_back(widen / floor);
        g_ratios["library-clear"].push_back(clear / floor);
        g_ratios["library-hide-ms"].push_back(floor * 1000);
        g_ratios["library-first-ms"].push_back(first * 1000);
    }
}

// Sorting the same library by name, and giving back the stored order, as a
// change of the tree does at its start and end while sorted, against
// loading the library once.
void BM_LibrarySortPaired(benchmark::State& state) {
    CBenchLibrary& library = Library(100000);
    CHalvoCtrl tree;
    tree.resize(400, 800);
    tree.show();
    auto* columns = new CTreeColumns(&tree);
    for (auto _ : state) {
        const double load = SecondsOf(
            [&] { tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0); });
        QApplication::processEvents();
        const double sort = SecondsOf([&] { columns->SetSort(TREE_COLUMN_NAME, false); });
        const double stored = SecondsOf([&] { columns->SetSort(TREE_SORT_STORED, false); });
        state.SetIterationTime(load + sort + stored);
        g_ratios["sort"].push_back(sort / load);
        g_ratios["stored"].push_back(stored / load);
        g_ratios["sort-ms"].push_back(sort * 1000);
        g_ratios["load-ms"].push_back(load * 1000);
    }
}

BENCHMARK(BM_CreateTreePaired)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPaired)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryFilterPaired)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySortPaired)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void Report(const char* what, const std::string& key, const char* goal) {
    const std::vector<double>& v = g_ratios[key];
    std::printf("  %-44s %6.2f  [%s]  (quartiles %.2f - %.2f)\n", what, Median(v), goal, Quantile(v, 0.25),
                Quantile(v, 0.75));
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

    std::printf("\nRatios: medians of the per-iteration ratios of measurements made one after the other\n"
                "(goal in brackets; -1: not measured in this run). The last tree built shows %d items.\n",
                g_items);
    Report("CreateTree / floor (2,000 + 10,000 files)", "create", "<= 1.5");
    Report("CreateTree twice the size / once", "growth", "<= 2.2");
    Report("search keystroke \"\" -> \"42\" / hidden floor", "first", "<= 1");
    Report("search keystroke \"4\" -> \"42\" / hidden floor", "refine", "<= 1");
    Report("search cleared \"42\" -> \"\" / hidden floor", "clear", "<= 1");
    std::printf("  (floor %.2f ms, CreateTree %.2f ms; hidden floor %.2f ms, first keystroke %.2f ms;\n"
                "   the first search on a new tree, folding every file's fields, %.2f ms)\n",
                Median(g_ratios["floor-ms"]), Median(g_ratios["create-ms"]), Median(g_ratios["hide-ms"]),
                Median(g_ratios["first-ms"]), Median(g_ratios["fresh-ms"]));
    Report("library filter \"\" -> \"42\" / hidden floor", "library-first", "<= 1");
    Report("library filter \"4\" -> \"42\" / hidden floor", "library-refine", "<= 1");
    Report("library filter \"42\" -> \"4\" / hidden floor", "library-widen", "<= 1");
    Report("library filter \"42\" -> \"\" / hidden floor", "library-clear", "<= 1");
    std::printf("  (100,000 files: hidden floor %.2f ms, first keystroke %.2f ms; the first keystroke\n"
                "   on a new tree, reading its items and folding their fields, %.2f ms)\n",
                Median(g_ratios["library-hide-ms"]), Median(g_ratios["library-first-ms"]),
                Median(g_ratios["library-fresh-ms"]));
    Report("library sort by name / load", "sort", "(reported)");
    Report("library back to stored order / load", "stored", "(reported)");
    std::printf("  (100,000 files: load %.2f ms, sort by name %.2f ms)\n", Median(g_ratios["load-ms"]),
                Median(g_ratios["sort-ms"]));
    return 0;
}
