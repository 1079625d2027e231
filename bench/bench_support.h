// What several benchmarks share: a large library on disk and the summary of
// per-iteration ratios.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// What a benchmark with widgets runs in: the offscreen platform, a settings
// folder of its own and the application object.
class CBenchEnvironment {
public:
    CBenchEnvironment(int& argc, char** argv);

private:
    QTemporaryDir m_settings;
    std::unique_ptr<QApplication> m_app;
};

// A library of `files` files in files / 10 categories under the root
// "Library": every tenth file is shown under a second category too, and
// every fiftieth is missing on disk.
struct CBenchLibrary {
    QTemporaryDir dir;
    std::string folder, treeFile;
    int files = 0, categories = 0;

    explicit CBenchLibrary(int fileCount);
    // One made before, in another process.
    CBenchLibrary(int fileCount, const std::string& existing);

    static std::string FileKey(int f) { return "Drawing-" + std::to_string(f) + ".xml"; }
};

// The library of that size, made once per process.
CBenchLibrary& Library(int files);

// A tree file whose root "Library" holds one category of `files` files
// keyed "drawing 1000.xml" on, and, when a folder is given, those files
// there (fileSize bytes each). Texts are native paths.
void WriteCategoryLibrary(const QString& treeFile, const QString& folder, const char* category, int files,
                          int fileSize);
// A native path as the module composes it (with backslashes).
std::string ModulePath(const QString& path);

// The p-th quantile (0.5: the median) of the values; -1 for none.
double Percentile(std::vector<double> values, double p);
// "median  (p10 x, p90 y; n runs)".
std::string Spread(const std::vector<double>& values);

// The seconds the body takes.
template <typename F> double SecondsOf(F&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
