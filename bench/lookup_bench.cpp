// The default look-up against two floors measured in the same run, with the
// system table at 500, 5,000 and 50,000 components:
// - cold (nothing kept in this process): against opening, reading every byte
//   of and closing the same three tables;
// - warm (the tables unchanged since the last call): against what a
//   database-backed module would spend, an indexed SQLite query on a kept
//   connection fetching the component's rows of the three levels, followed
//   by the same merge and selection. Both first asks of a component (the
//   table's index kept, its line not yet parsed) and repeated asks;
// - after a change (each of the three tables just saved again by an edit):
//   against reading the same bytes and validating each table with simdjson,
//   the least a look-up can do and still answer as opening the whole table
//   would.
// Each iteration measures all of them one after the other, so that a busy
// machine slows them alike; the ratios are taken per iteration and reported
// as their median with the 10th and 90th percentiles.
#include <halvo/component.h>
#include <halvo/halvo.h>

#include "component/default_cache.h"
#include "defaults/default_lookup.h"
#include "defaults/default_merge.h"
#include "platform/file_stamp.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kSymbols[] = {"PMP", "CMP", "HEX", "VSL", "TWR", "RCT", "FLT", "DRM", "AGT", "FAN"};
const char* const kTypes[] = {"CENTRIF",  "RECIP",      "SHELLTUBE", "PLATE",
                              "VERTICAL", "HORIZONTAL", "PACKED",    "TRAY"};
const char* const kProjectFolder = "P:\\Proj";
const char* const kUserFolder = "U:\\User";
const char* const kSystemFolder = "S:\\Sys";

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

// The floor of the cold look-up: open, read every byte into memory of the
// file's size, close; with a parser, the bytes are validated as JSON too.
size_t ReadWhole(const std::string& path, simdjson::dom::parser* parser = nullptr) {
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
        if (parser && parser->parse(bytes.get(), total).error() != simdjson::SUCCESS)
            std::fprintf(stderr, "%s does not parse\n", path.c_str());
    }
    ::close(fd);
    return total;
}

// The database-backed module: the rows of all three levels in one indexed
// table, read through a statement prepared once on a kept connection.
class CSqlDefaults {
public:
    CSqlDefaults(const std::string& file, const std::vector<std::string>& tables) {
        sqlite3_open(file.c_str(), &m_db);
        Exec("PRAGMA journal_mode=OFF");
        Exec("PRAGMA synchronous=OFF");
        // As much memory for pages as the look-up cache may take.
        Exec("PRAGMA cache_size=-65536");
        Exec("CREATE TABLE entries(level INTEGER NOT NULL, component TEXT NOT NULL COLLATE NOCASE, "
             "seq INTEGER NOT NULL, file TEXT NOT NULL, condition TEXT NOT NULL)");
        Exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO entries VALUES(?1, ?2, ?3, ?4, ?5)", -1, &insert, nullptr);
        for (size_t level = 0; level < tables.size(); ++level) {
            CDroskDefault table;
            table.OpenDefault(tables[level].c_str());
            for (int c = 0; c < table.GetComponentCount(); ++c) {
                CDroskComponent* component = table.GetComponentAt(c);
                for (int i = 0; i < component->GetItemCount(); ++i) {
                    const CDroskComponentItem* item = component->GetItem(i);
                    sqlite3_bind_int(insert, 1, static_cast<int>(level));
                    sqlite3_bind_text(insert, 2, component->GetName(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(insert, 3, i);
                    sqlite3_bind_text(insert, 4, item->GetFile(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(insert, 5, item->GetCondition()->GetCondition(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
            }
        }
        sqlite3_finalize(insert);
        Exec("COMMIT");
        Exec("CREATE INDEX entries_by_component ON entries(component COLLATE NOCASE, level, seq)");
        Exec("ANALYZE");
        sqlite3_prepare_v2(m_db,
                           "SELECT level, file, condition FROM entries WHERE component = ?1 "
                           "ORDER BY level, seq",
                           -1, &m_select, nullptr);
    }
    ~CSqlDefaults() {
        sqlite3_finalize(m_select);
        sqlite3_close(m_db);
    }

    // As the long form of HalvoGetDefaultPID, over the database.
    int GetDefault(const char* component, CStrList& names, CStrList& values, char* file, int length) {
        return SelectDefaultFile(component, names, values, file, length,
                                 [this](const char* name, CDroskComponent* merged) { Merge(name, merged); });
    }

private:
    // The component's rows of the three levels, merged.
    void Merge(const char* component, CDroskComponent* merged) {
        CDroskComponent levels[3];
        bool present[3] = {false, false, false};
        sqlite3_reset(m_select);
        sqlite3_bind_text(m_select, 1, component, -1, SQLITE_STATIC);
        while (sqlite3_step(m_select) == SQLITE_ROW) {
            const int level = sqlite3_column_int(m_select, 0);
            levels[level].InsertItem(reinterpret_cast<const char*>(sqlite3_column_text(m_select, 1)),
                                     reinterpret_cast<const char*>(sqlite3_column_text(m_select, 2)),
                                     nullptr);
            present[level] = true;
        }
        MergeDefaultLevels(merged, present[2] ? &levels[2] : nullptr, kProjectFolder,
                           present[1] ? &levels[1] : nullptr, kUserFolder, present[0] ? &levels[0] : nullptr,
                           kSystemFolder, component);
    }

    void Exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
};

// One ask: a component and the parameter values that select one of its entries.
struct CAsk {
    std::string component;
    CStrList names, values;
};

struct CFixture {
    QTemporaryDir dir;
    std::string sys, user, project;
    std::unique_ptr<CSqlDefaults> sql;
    CAsk cold;
    // Two sets of components spread over the whole system table: the first
    // asked again and again, the second for first asks.
    std::vector<CAsk> repeated, first;

    explicit CFixture(int systemComponents) {
        const std::string root = dir.path().toStdString();
        sys = root + "/PNIDCROS_sys.tbl";
        user = root + "/PNIDCROS_user.tbl";
        project = root + "/PNIDCROS_proj.tbl";
        WriteTable(sys, systemComponents, 20, 0, 1, "");
        // The user and project levels cover components spread over the whole
        // system table, the last ones included.
        WriteTable(user, 100, 5, systemComponents - 1 - 99 * (systemComponents / 100), systemComponents / 100,
                   "*u");
        WriteTable(project, 50, 3, systemComponents - 1 - 49 * (systemComponents / 50), systemComponents / 50,
                   "p");
        sql = std::make_unique<CSqlDefaults>(root + "/defaults.db",
                                             std::vector<std::string>{sys, user, project});
        Fill(&cold, systemComponents - 1, 4);
        const int count = std::min(256, systemComponents / 2);
        for (int k = 0; k < count; ++k) {
            // Every other component of an even spread, the last one included.
            const int index = systemComponents - 1 - 2 * k * (systemComponents / (2 * count));
            repeated.emplace_back();
            Fill(&repeated.back(), index, k);
            first.emplace_back();
            Fill(&first.back(), index - 1, k);
        }
        // Tables written within a tick of the file system's clock are read
        // again on every call; the look-ups to measure come later.
        for (const std::string* path : {&sys, &user, &project}) {
            CStampedFile file;
            file.Stat(path->c_str());
            while (file.GetStamp().IsRacy(CFileStamp::NowNs()))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static void Fill(CAsk* ask, int index, int entry) {
        ask->component = ComponentName(index);
        ask->names.Append("CpEquipmentClass");
        ask->names.Append("CpEquipmentType");
        ask->values.Append(("CLASS" + std::to_string(entry % 20 % 7)).c_str());
        ask->values.Append(kTypes[entry % 20 % 8]);
    }

    int Lookup(CAsk& ask, char* file, int length) {
        return HalvoGetDefaultPID(project.c_str(), kProjectFolder, user.c_str(), kUserFolder, sys.c_str(),
                                  kSystemFolder, ask.component.c_str(), ask.names, ask.values, file, length);
    }
};

// The floor of a look-up, started as the look-up is (the system table just
// read once): the three tables read, and validated when a parser is given.
double TimeFloor(const CFixture& fixture, simdjson::dom::parser* parser) {
    ReadWhole(fixture.sys);
    return SecondsOf([&] {
        for (const std::string* path : {&fixture.project, &fixture.user, &fixture.sys})
            ReadWhole(*path, parser);
    });
}

// Runs both, a first when told, b first otherwise.
template <typename A, typename B> void InTurn(bool aFirst, A&& a, B&& b) {
    if (aFirst) {
        a();
        b();
    } else {
        b();
        a();
    }
}

struct CSeries {
    std::vector<double> coldOverFloor, warmOverSql, firstOverSql, secondOverFloor;
    std::vector<double> coldUs, floorUs, warmUs, firstUs, sqlUs;
    std::vector<double> changedOverValidating, changedUs, validatingUs;
};
std::map<int, CSeries> g_series;

void BM_Lookup(benchmark::State& state) {
    const int systemComponents = static_cast<int>(state.range(0));
    CFixture fixture(systemComponents);
    CDefaultTableCache& cache = CDefaultTableCache::Instance();

    // Both modules give the same answers.
    char ours[260] = {};
    char theirs[260] = {};
    for (std::vector<CAsk>* set : {&fixture.repeated, &fixture.first}) {
        for (CAsk& ask : *set) {
            const int a = fixture.Lookup(ask, ours, sizeof ours);
            const int b =
                fixture.sql->GetDefault(ask.component.c_str(), ask.names, ask.values, theirs, sizeof theirs);
            if (a != 1 || b != 1 || std::string(ours) != theirs) {
                state.SkipWithError(
                    ("answers differ for " + ask.component + ": " + ours + " / " + theirs).c_str());
                return;
            }
        }
    }

    CSeries& series = g_series[systemComponents];
    int turn = 0;
    for (auto _ : state) {
        const bool floorFirst = turn++ % 2 == 0;
        double cold = 0, floor = 0;
        // Each of the two starts as the other does: the system table just
        // read once (what freeing the kept tables left to the allocator to do
        // is done then, not in the measurement), and a piece of memory of its
        // size freed, as the look-up keeps the bytes it read.
        const auto readFloor = [&] { floor = TimeFloor(fixture, nullptr); };
        const auto lookUpCold = [&] {
            ReadWhole(fixture.sys);
            cold =
                SecondsOf([&] { benchmark::DoNotOptimize(fixture.Lookup(fixture.cold, ours, sizeof ours)); });
        };
        cache.Clear();
        InTurn(floorFirst, readFloor, lookUpCold);
        // The second call makes the kept tables' indexes.
        const double second = SecondsOf([&] { fixture.Lookup(fixture.cold, ours, sizeof ours); });

        const auto runSql = [&](std::vector<CAsk>& set) {
            return SecondsOf([&] {
                for (CAsk& ask : set)
                    fixture.sql->GetDefault(ask.component.c_str(), ask.names, ask.values, theirs,
                                            sizeof theirs);
            });
        };
        const auto runOurs = [&](std::vector<CAsk>& set) {
            return SecondsOf([&] {
                for (CAsk& ask : set)
                    fixture.Lookup(ask, ours, sizeof ours);
            });
        };
        double sql = 0, warm = 0, first = 0;
        if (floorFirst)
            sql = runSql(fixture.first);
        first = runOurs(fixture.first);
        runOurs(fixture.repeated);
        warm = runOurs(fixture.repeated);
        if (!floorFirst)
            sql = runSql(fixture.first);
        const double sqlRepeated = runSql(fixture.repeated);

        const double asks = static_cast<double>(fixture.first.size());
        series.coldOverFloor.push_back(cold / floor);
        series.secondOverFloor.push_back(second / floor);
        series.firstOverSql.push_back(first / sql);
        series.warmOverSql.push_back(warm / sqlRepeated);
        series.coldUs.push_back(1e6 * cold);
        series.floorUs.push_back(1e6 * floor);
        series.firstUs.push_back(1e6 * first / asks);
        series.warmUs.push_back(1e6 * warm / asks);
        series.sqlUs.push_back(1e6 * sqlRepeated / asks);
        state.SetIterationTime(cold);
    }
    const auto stats = cache.GetStats();
    state.counters["cache_MB"] = static_cast<double>(stats.bytes) / (1 << 20);
}

BENCHMARK(BM_Lookup)->Arg(500)->Iterations(60)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookup)->Arg(5000)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookup)->Arg(50000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A look-up just after an edit saved each of the three tables again.
void BM_LookupAfterChange(benchmark::State& state) {
    const int systemComponents = static_cast<int>(state.range(0));
    CFixture fixture(systemComponents);
    CDroskDefault tables[3];
    const std::string* paths[3] = {&fixture.sys, &fixture.user, &fixture.project};
    for (int t = 0; t < 3; ++t)
        tables[t].OpenDefault(paths[t]->c_str());
    simdjson::dom::parser parser;
    char ours[260] = {};
    CSeries& series = g_series[systemComponents];
    int turn = 0;
    for (auto _ : state) {
        // The edit: one entry's file of some component of each table, saved.
        for (int t = 0; t < 3; ++t) {
            CDroskComponent* c = tables[t].GetComponentAt(turn % tables[t].GetComponentCount());
            const std::string file = "changed" + std::to_string(turn) + ".xml";
            c->GetItem(0)->SetFile(file.c_str());
            if (!tables[t].SaveDefault(paths[t]->c_str())) {
                state.SkipWithError("cannot save a table");
                return;
            }
        }
        const bool floorFirst = turn++ % 2 == 0;
        double changed = 0, floor = 0;
        const auto validate = [&] { floor = TimeFloor(fixture, &parser); };
        const auto lookUp = [&] {
            ReadWhole(fixture.sys);
            changed = SecondsOf([&] {
                if (fixture.Lookup(fixture.cold, ours, sizeof ours) != 1)
                    state.SkipWithError("the look-up found nothing");
            });
        };
        InTurn(floorFirst, validate, lookUp);
        series.changedOverValidating.push_back(changed / floor);
        series.changedUs.push_back(1e6 * changed);
        series.validatingUs.push_back(1e6 * floor);
        state.SetIterationTime(changed);
    }
}

BENCHMARK(BM_LookupAfterChange)->Arg(500)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupAfterChange)->Arg(5000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupAfterChange)->Arg(50000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PrintRatio(const char* what, const std::vector<double>& v, const char* goal) {
    std::printf("    %-34s %6.2f  (p10 %.2f, p90 %.2f)  %s\n", what, Percentile(v, 0.5), Percentile(v, 0.1),
                Percentile(v, 0.9), goal);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRatios per iteration: median (10th and 90th percentile) [goal]\n");
    for (const auto& [size, s] : g_series) {
        std::printf("  %d system components:\n", size);
        if (!s.coldUs.empty()) {
            std::printf("    cold %.0f us, floor %.0f us; per look-up: warm %.1f us, first ask %.1f us, "
                        "SQLite %.1f us\n",
                        Percentile(s.coldUs, 0.5), Percentile(s.floorUs, 0.5), Percentile(s.warmUs, 0.5),
                        Percentile(s.firstUs, 0.5), Percentile(s.sqlUs, 0.5));
            PrintRatio("cold / reading the bytes", s.coldOverFloor, "[<= 2]");
            PrintRatio("warm, repeated asks / SQLite", s.warmOverSql, "[<= 1]");
            PrintRatio("warm, first asks / SQLite", s.firstOverSql, "[<= 1]");
            PrintRatio("second call / reading the bytes", s.secondOverFloor, "(makes the index)");
        }
        if (!s.changedUs.empty()) {
            std::printf("    after a change: %.0f us, reading and validating %.0f us\n",
                        Percentile(s.changedUs, 0.5), Percentile(s.validatingUs, 0.5));
            PrintRatio("after a change / validating", s.changedOverValidating, "[<= 1.5]");
        }
    }
    return 0;
}
