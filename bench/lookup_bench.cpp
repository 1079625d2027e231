// The long-form default look-up against its floor: opening, reading every
// byte of and closing the same three tables. Run with the system table at
// 500 and at 5,000 components to see how the cost grows.
#include <halvo/component.h>
#include <halvo/halvo.h>

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSymbols[] = {"PMP", "CMP", "HEX", "VSL", "TWR", "RCT", "FLT", "DRM", "AGT", "FAN"};
const char* const kTypes[] = {"CENTRIF",  "RECIP",      "SHELLTUBE", "PLATE",
                              "VERTICAL", "HORIZONTAL", "PACKED",    "TRAY"};

// Component codes as the suite forms them: a letter, the symbol, the type.
std::string ComponentName(int index) {
    return std::string(1, "PEDC"[index % 4]) + kSymbols[index % 10] + kTypes[(index / 10) % 8] +
           std::to_string(index);
}

std::string Condition(int entry) {
    return "[CpEquipmentClass] == \"CLASS" + std::to_string(entry % 7) + "\" && [CpEquipmentType] == \"" +
           kTypes[entry % 8] + "\"";
}

// components tables of entries each; component k of the table is component
// first + k * step of the system's numbering.
void WriteTable(const std::string& path, int components, int entries, int first, int step,
                const char* prefix) {
    CDroskDefault table;
    for (int k = 0; k < components; ++k) {
        const int index = first + k * step;
        CDroskComponent* c = table.AddComponent(ComponentName(index).c_str());
        c->AddParameter("CpEquipmentClass");
        c->AddParameter("CpEquipmentType");
        c->AddParameter("Capacity | m3/h");
        for (int e = 0; e < entries; ++e) {
            const std::string file =
                std::string(prefix) + ComponentName(index) + "_" + std::to_string(e) + ".xml";
            c->InsertItem(file.c_str(), Condition(e).c_str(), nullptr);
        }
    }
    if (!table.SaveDefault(path.c_str()))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// The floor: open, read every byte into memory of the file's size, close.
size_t ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    struct stat st;
    size_t total = 0;
    if (::fstat(fd, &st) == 0) {
        const size_t size = static_cast<size_t>(st.st_size);
        std::unique_ptr<char[]> bytes(new char[size + 1]);
        ssize_t n;
        while (total < size && (n = ::read(fd, bytes.get() + total, size - total)) > 0)
            total += static_cast<size_t>(n);
        benchmark::DoNotOptimize(bytes.get());
    }
    ::close(fd);
    return total;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void LookupAgainstFloor(benchmark::State& state) {
    const int systemComponents = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string sys = root + "/PNIDCROS_sys.tbl";
    const std::string user = root + "/PNIDCROS_user.tbl";
    const std::string project = root + "/PNIDCROS_proj.tbl";
    WriteTable(sys, systemComponents, 20, 0, 1, "");
    // The user and project levels cover components spread over the whole
    // system table, the last ones included.
    WriteTable(user, 100, 5, systemComponents - 1 - 99 * (systemComponents / 100), systemComponents / 100,
               "*u");
    WriteTable(project, 50, 3, systemComponents - 1 - 49 * (systemComponents / 50), systemComponents / 50,
               "p");

    const std::string component = ComponentName(systemComponents - 1);
    CStrList names, values;
    names.Append("CpEquipmentClass");
    names.Append("CpEquipmentType");
    values.Append("CLASS4");
    values.Append(kTypes[4 % 8]);
    char file[260] = {};
    if (!HalvoGetDefaultPID(project.c_str(), "P:\\Proj", user.c_str(), "U:\\User", sys.c_str(), "S:\\Sys",
                            component.c_str(), names, values, file, sizeof file)) {
        state.SkipWithError("the look-up found no file");
        return;
    }
    const std::string expected = "U:\\User\\u" + component + "_4.xml";
    if (expected != file) {
        state.SkipWithError(("unexpected file " + std::string(file)).c_str());
        return;
    }

    double lookup = 0;
    double floor = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int found =
            HalvoGetDefaultPID(project.c_str(), "P:\\Proj", user.c_str(), "U:\\User", sys.c_str(), "S:\\Sys",
                               component.c_str(), names, values, file, sizeof file);
        benchmark::DoNotOptimize(found);
        const auto t1 = std::chrono::steady_clock::now();
        bytes = 0;
        for (const std::string* path : {&project, &user, &sys}) {
            bytes += ReadWhole(*path);
        }
        const auto t2 = std::chrono::steady_clock::now();
        lookup += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lookup_us"] = 1e6 * lookup / n;
    state.counters["floor_us"] = 1e6 * floor / n;
    state.counters["ratio"] = floor > 0 ? lookup / floor : 0;
    state.counters["table_bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(LookupAgainstFloor)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
