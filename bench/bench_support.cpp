/*
 * Makes the libraries that the benchmarks run on and reduces their samples to quantiles. A library
 * is a folder of empty drawing files and a tree table that lists them. Library keeps one per size
 * for the whole process, so callers that ask for the same size share one folder and see each
 * other's changes.
 */
#include "bench_support.h"

#include <halvo/component.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

CBenchEnvironment::CBenchEnvironment(int& argc, char** argv) {
    // Both variables are set before the QApplication exists, because Qt chooses its platform
    // plugin while that object is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(m_settings.path()));
    m_app = std::make_unique<QApplication>(argc, argv);
}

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
    for (int f = 0; f < files; ++f) {
        const std::string key = FileKey(f);
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeFile);
        node.SetKey(key.c_str());
        node.SetDisplayName(("Drawing " + std::to_string(f)).c_str());
        node.SetEquipCode("P_CENT");
        // Integer division puts ten files in a category: file 27 goes under category 2. This needs
        // a file count that is a multiple of ten.
        tree.Insert(node, categoryNodes[static_cast<std::size_t>(f / 10)], 0);
        // The second listing goes to the next category and wraps at the end: of 1,000 files, 13 is
        // under 1 and 2, 993 under 99 and 0.
        if (f % 10 == 3)
            tree.Insert(node, categoryNodes[static_cast<std::size_t>((f / 10 + 1) % categories)], 0);
        if (f % 50 != 7) {
            QFile file(QString::fromStdString(folder + "/" + key));
            file.open(QIODevice::WriteOnly);
        }
    }
    tree.SaveTree(treeFile.c_str());
}

CBenchLibrary& Library(int files) {
    static std::map<int, std::unique_ptr<CBenchLibrary>> libraries;
    auto& library = libraries[files];
    if (!library)
        library = std::make_unique<CBenchLibrary>(files);
    return *library;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cast rounds to the nearest rank: for nine values and p = 0.9, 7.2 +
    // 0.5 gives index 7, the eighth smallest.
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

std::string Spread(const std::vector<double>& values) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f  (p10 %.2f, p90 %.2f; %zu runs)", Percentile(values, 0.5),
                  Percentile(values, 0.1), Percentile(values, 0.9), values.size());
    return text;
}
