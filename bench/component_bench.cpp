// The component's table files against a floor measured in the same run:
// reading the same file's bytes. Loading a 20,000-node tree and opening one
// component of a large default table should cost little beyond reading.
#include <halvo/component.h>

#include "component/ascii_text.h"
#include "platform/file_system.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One folder serves the whole process: it is made on the first call and removed when static
// objects are destroyed at exit.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Gives the path of a tree file with that many nodes, the root counted among them.
std::string TreeFile(int nodes) {
    const std::string path = Folder().path().toStdString() + "/MASTER" + std::to_string(nodes) + ".tbl";
    // Google Benchmark may call a benchmark function several times while it settles the number of
    // iterations; the file found here saves building the tree again.
    if (CFileSystem::Exists(path.c_str()))
        return path;
    CDroskTree tree;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName("Library");
    const unsigned long long root = tree.Insert(node, 0, 0);
    unsigned long long category = 0;
    for (int i = 1; i < nodes; ++i) {
        // Nodes 1, 12, 23 and so on are categories, and the ten nodes after each go under it.
        // Since node 1 is one, category is set before the first file needs it.
        if (i % 11 == 1) {
            node.SetNodeType(DroskNodeCategory);
            node.SetDisplayName(("Category " + std::to_string(i)).c_str());
            // The same node object serves every insert, so the key and the equipment code of the
            // last file have to be cleared, or the category would carry them.
            node.SetKey("");
            node.SetEquipCode("");
            category = tree.Insert(node, root, 0);
            continue;
        }
        node.SetNodeType(DroskNodeFile);
        node.SetDisplayName(("Centrifugal pump drawing " + std::to_string(i)).c_str());
        node.SetKey(("pump_" + std::to_string(i) + ".xml").c_str());
        node.SetEquipCode("PMP_CENTRIF");
        tree.Insert(node, category, 0);
    }
    tree.SaveTree(path.c_str());
    return path;
}

// Writes components P0, P1 and so on, each with eight entries whose conditions differ only in the
// type, T0 to T7. As with the tree, a file already there is used again.
std::string DefaultFile(int components) {
    const std::string path =
        Folder().path().toStdString() + "/PNIDCROS" + std::to_string(components) + ".tbl";
    if (CFileSystem::Exists(path.c_str()))
        return path;
    CDroskDefault table;
    for (int c = 0; c < components; ++c) {
        CDroskComponent* component = table.AddComponent(("P" + std::to_string(c)).c_str());
        component->AddParameter("CpEquipmentClass");
        component->AddParameter("CpEquipmentType");
        for (int e = 0; e < 8; ++e) {
            component->InsertItem(
                ("pump_" + std::to_string(c) + "_" + std::to_string(e) + ".xml").c_str(),
                ("[CpEquipmentClass] == \"P\" && [CpEquipmentType] == \"T" + std::to_string(e) + "\"")
                    .c_str(),
                nullptr);
        }
    }
    table.SaveDefault(path.c_str());
    return path;
}

// Times the floor (reading the bytes) and the work alternately, so both see
// the same machine; reports both and their ratio.
template <typename Work> void AgainstFloor(benchmark::State& state, const std::string& path, Work work) {
    double floorUs = 0;
    double workUs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        QByteArray bytes = CFileSystem::ReadFile(path.c_str());
        // The bytes are not used otherwise; this keeps the compiler from treating the read's
        // result as dead.
        benchmark::DoNotOptimize(bytes.constData());
        auto t1 = Clock::now();
        work();
        auto t2 = Clock::now();
        floorUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        workUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        // Only the work counts as the iteration's time, which is why the benchmarks that come
        // through here are registered with UseManualTime. The floor shows up in the counters
        // alone.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floorUs / n;
    state.counters["work_us"] = workUs / n;
    // This is the ratio of the sums, so a slow iteration weighs more than it would in a mean of
    // single ratios.
    state.counters["ratio"] = workUs / floorUs;
}

// Loading into the same tree again, as a control reloads its library (a
// tree that goes gives a large library's memory back to the system, which
// is the closing of a window, not the load).
void BM_LoadTree(benchmark::State& state) {
    const std::string path = TreeFile(static_cast<int>(state.range(0)));
    CDroskTree tree;
    AgainstFloor(state, path, [&] {
        tree.CreateTree(path.c_str());
        benchmark::DoNotOptimize(tree.GetRoot());
    });
}

void BM_OpenOneComponent(benchmark::State& state) {
    const std::string path = DefaultFile(static_cast<int>(state.range(0)));
    // The component asked for lies three quarters into the table: P150 of 200, P1500 of 2,000.
    const std::string name = "P" + std::to_string(state.range(0) * 3 / 4);
    AgainstFloor(state, path, [&] {
        // The table is local to the timed work, so making and freeing it are part of the measured
        // time, unlike the tree in BM_LoadTree.
        CDroskDefault table;
        table.OpenDefault(path.c_str(), name.c_str());
        benchmark::DoNotOptimize(table.GetComponent(name.c_str()));
    });
}

void BM_OpenWholeTable(benchmark::State& state) {
    const std::string path = DefaultFile(static_cast<int>(state.range(0)));
    AgainstFloor(state, path, [&] {
        CDroskDefault table;
        table.OpenDefault(path.c_str());
        benchmark::DoNotOptimize(table.GetComponentCount());
    });
}

// Building a default table grows as inserting the same components into a
// hash map does. Each iteration builds both at 5,000 and at 50,000
// components, in turning order; the growth ratios are taken per iteration.
std::string BuiltName(int c) {
    return "EPMPCENTRIF" + std::to_string(c);
}

// BuildTable and BuildMap both fill their components here, so the content costs the same on either
// side and the comparison is left to the containers.
void FillComponent(CDroskComponent* component, int c) {
    component->AddParameter("CpEquipmentClass");
    component->AddParameter("CpEquipmentType");
    for (int e = 0; e < 3; ++e) {
        component->InsertItem(
            ("pump_" + std::to_string(c) + "_" + std::to_string(e) + ".xml").c_str(),
            ("[CpEquipmentClass] == \"P\" && [CpEquipmentType] == \"T" + std::to_string(e) + "\"").c_str(),
            nullptr);
    }
}

// Each returns the time taken to build, not counting the destruction.
double BuildTable(int count, bool content) {
    const auto start = Clock::now();
    auto table = std::make_unique<CDroskDefault>();
    for (int c = 0; c < count; ++c) {
        CDroskComponent* component = table->AddComponent(BuiltName(c).c_str());
        if (content)
            FillComponent(component, c);
    }
    benchmark::DoNotOptimize(table->GetComponentCount());
    // The clock is read while the return value is formed, before the local table is destroyed;
    // that keeps the destruction out of the time.
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double BuildMap(int count, bool content) {
    const auto start = Clock::now();
    auto map = std::make_unique<std::unordered_map<std::string, std::unique_ptr<CDroskComponent>>>();
    for (int c = 0; c < count; ++c) {
        const std::string name = BuiltName(c);
        // The key is the lower-case name, while the component keeps the spelling it was given. The
        // names differ by their number, so each pass finds an empty slot and makes a new
        // component.
        auto& slot = (*map)[halvo_text::LowerCopy(name)];
        if (!slot) {
            slot = std::make_unique<CDroskComponent>();
            slot->SetName(name.c_str());
        }
        if (content)
            FillComponent(slot.get(), c);
    }
    benchmark::DoNotOptimize(map->size());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Filled by BM_BuildTable and printed by main after the run, one list of ratios per variant.
// References into a std::map stay valid when another key is added.
std::map<std::string, std::vector<double>> g_growth;

void BM_BuildTable(benchmark::State& state) {
    const bool content = state.range(0) != 0;
    std::vector<double>& ratios = g_growth[content ? "with entries" : "names only"];
    int turn = 0;
    for (auto _ : state) {
        double table5 = 0, table50 = 0, map5 = 0, map50 = 0;
        // Every second iteration runs the four builds in reverse order, so that a machine growing
        // slower or faster does not favour one size or one container.
        if (turn++ % 2 == 0) {
            table5 = BuildTable(5000, content);
            map5 = BuildMap(5000, content);
            table50 = BuildTable(50000, content);
            map50 = BuildMap(50000, content);
        } else {
            map50 = BuildMap(50000, content);
            table50 = BuildTable(50000, content);
            map5 = BuildMap(5000, content);
            table5 = BuildTable(5000, content);
        }
        state.SetIterationTime(table5 + table50);
        // Dividing the two growths cancels the constant costs. If the table goes from 2 to 24 ms
        // and the map from 1 to 11 ms, the growths are 12 and 11 and the ratio is about 1.09; near
        // 1 the table scales as the map does.
        ratios.push_back((table50 / table5) / (map50 / map5));
        // Each iteration overwrites these counters, so the report shows the last one; the ratios
        // of all iterations are kept in g_growth.
        state.counters["table_50k_ms"] = 1e3 * table50;
        state.counters["table_growth"] = table50 / table5;
        state.counters["map_growth"] = map50 / map5;
    }
}

BENCHMARK(BM_LoadTree)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Argument 1 builds with entries, 0 with names only. With fifteen ratios, Percentile takes the
// second smallest as p10 and the second largest as p90.
BENCHMARK(BM_BuildTable)->Arg(1)->Arg(0)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOneComponent)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenWholeTable)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // This has to follow the run, which fills g_growth. When a filter leaves BM_BuildTable out,
    // the map is empty and only the heading is printed.
    std::printf(
        "\nBuilding 50,000 / 5,000 components, over the same for std::unordered_map, per iteration:\n");
    for (const auto& [what, ratios] : g_growth)
        std::printf("  %-13s %.2f  (p10 %.2f, p90 %.2f)  [<= 1.2]\n", what.c_str(), Percentile(ratios, 0.5),
                    Percentile(ratios, 0.1), Percentile(ratios, 0.9));
    return 0;
}
