/*
 * Builds the on-disk fixtures the benchmarks run on and summarises their timings. Libraries are
 * generated by inserting category and file nodes into a CDroskTree, creating matching files, and
 * saving the tree last. Library() keeps one generated library per size for the whole process, so
 * callers share its state. Spread formats three Percentile results.
 */
#include "bench_support.h"

#include <halvo/component.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

CBenchEnvironment::CBenchEnvironment(int& argc, char** argv) {
    // Both variables must be set before the QApplication is constructed, because Qt chooses its
    // platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(m_settings.path()));
    m_app = std::make_unique<QApplication>(argc, argv);
}

// Nothing is read or checked here: the count must match the one the folder was generated with.
CBenchLibrary::CBenchLibrary(int fileCount, const std::string& existing)
    : folder(existing), treeFile(existing + "/MASTER.tbl"), files(fileCount), categories(fileCount / 10) {}

CBenchLibrary::CBenchLibrary(int fileCount) : files(fileCount), categories(fileCount / 10) {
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
    // The file count must be a multiple of ten so that f / 10 stays below categories: with 1000
    // files, file 999 goes to category 99.
    for (int f = 0; f < files; ++f) {
        const std::string key = FileKey(f);
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeFile);
        node.SetKey(key.c_str());
        node.SetDisplayName(("Drawing " + std::to_string(f)).c_str());
        node.SetEquipCode("P_CENT");
        tree.Insert(node, categoryNodes[static_cast<std::size_t>(f / 10)], 0);
        // File 13 is under category 1 and again under 2; the modulo wraps the last category round,
        // so of 1000 files, 993 is under 99 and 0.
        if (f % 10 == 3)
            tree.Insert(node, categoryNodes[static_cast<std::size_t>((f / 10 + 1) % categories)], 0);
        // Files 7, 57, 107 and so on are in the tree but not on disk; the others are created
        // empty.
        if (f % 50 != 7) {
            QFile file(QString::fromStdString(folder + "/" + key));
            file.open(QIODevice::WriteOnly);
        }
    }
    tree.SaveTree(treeFile.c_str());
}

CBenchLibrary& Library(int files) {
    static std::map<int, std::unique_ptr<CBenchLibrary>> libraries;
    // The first request for a size inserts a null pointer, which is filled below; later ones
    // return the same object.
    auto& library = libraries[files];
    if (!library)
        library = std::make_unique<CBenchLibrary>(files);
    return *library;
}

std::string ModulePath(const QString& path) {
    std::string s = path.toStdString();
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

void WriteCategoryLibrary(const QString& treeFile, const QString& folder, const char* category, int files,
                          int fileSize) {
    CDroskTree tree;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName("Library");
    const auto root = tree.Insert(node, 0, 0);
    node.SetDisplayName(category);
    const auto under = tree.Insert(node, root, 0);
    node.SetNodeType(DroskNodeFile);
    node.SetEquipCode("P_CENT");
    const QByteArray bytes(fileSize, 'x');
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        const std::string key = "drawing " + std::to_string(1000 + i) + ".xml";
        node.SetKey(key.c_str());
        node.SetDisplayName(key.c_str());
        tree.Insert(node, under, 0);
        if (!folder.isEmpty()) {
            QFile f(folder + "/" + QString::fromStdString(key));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        }
    }
    QDir().mkpath(QFileInfo(treeFile).absolutePath());
    tree.SaveTree(ModulePath(treeFile).c_str());
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // Picks the nearest rank without interpolating, so p must lie in 0 to 1: for nine values, 0.9
    // gives 7.2 + 0.5, cut to index 7.
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

std::string Spread(const std::vector<double>& values) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f  (p10 %.2f, p90 %.2f; %zu runs)", Percentile(values, 0.5),
                  Percentile(values, 0.1), Percentile(values, 0.9), values.size());
    return text;
}
