// The component's table files against a floor measured in the same run:
// reading the same file's bytes. Loading a 20,000-node tree and opening one
// component of a large default table should cost little beyond reading.
#include <halvo/component.h>

#include "platform/file_system.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

std::string TreeFile(int nodes) {
    const std::string path = Folder().path().toStdString() + "/MASTER" + std::to_string(nodes) + ".tbl";
    if (CFileSystem::Exists(path.c_str()))
        return path;
    CDroskTree tree;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName("Library");
    const unsigned long long root = tree.Insert(node, 0, 0);
    unsigned long long category = 0;
    for (int i = 1; i < nodes; ++i) {
        if (i % 11 == 1) {
            node.SetNodeType(DroskNodeCategory);
            node.SetDisplayName(("Category " + std::to_string(i)).c_str());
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
        benchmark::DoNotOptimize(bytes.constData());
        auto t1 = Clock::now();
        work();
        auto t2 = Clock::now();
        floorUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        workUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floorUs / n;
    state.counters["work_us"] = workUs / n;
    state.counters["ratio"] = workUs / floorUs;
}

void BM_LoadTree(benchmark::State& state) {
    const std::string path = TreeFile(static_cast<int>(state.range(0)));
    AgainstFloor(state, path, [&] {
        CDroskTree tree;
        tree.CreateTree(path.c_str());
        benchmark::DoNotOptimize(tree.GetRoot());
    });
}

void BM_OpenOneComponent(benchmark::State& state) {
    const std::string path = DefaultFile(static_cast<int>(state.range(0)));
    const std::string name = "P" + std::to_string(state.range(0) * 3 / 4);
    AgainstFloor(state, path, [&] {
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

BENCHMARK(BM_LoadTree)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenOneComponent)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenWholeTable)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
