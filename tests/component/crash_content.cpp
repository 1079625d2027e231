/*
 * Writes trees and default tables whose texts carry a version tag, and reads such files back to
 * tell which version they hold. The two saving functions build the full content in memory and save
 * it in one call. The two reading functions accept a file only if its tags agree and its counts
 * match the constants in the header, so writer and reader must be changed together.
 */
#include "crash_content.h"

#include <halvo/component.h>

#include <cstring>

namespace crash_content {

namespace {

// The trailing space is part of the format: VersionOf insists on it, so that a number cut short or
// run into other text is not taken for a version.
std::string Tag(int version) {
    return "v" + std::to_string(version) + " ";
}

// The version of a text that starts with "v<n> ", -1 otherwise.
int VersionOf(const char* text) {
    // "v12 root" gives 12. "v12" without the space, "v root" without a number, and a null text all
    // give -1.
    if (!text || text[0] != 'v')
        return -1;
    char* end = nullptr;
    const long v = std::strtol(text + 1, &end, 10);
    return (end != text + 1 && *end == ' ') ? static_cast<int>(v) : -1;
}

} // namespace

int SaveTreeVersion(const std::string& path, int version) {
    CDroskTree tree;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName((Tag(version) + "root").c_str());
    const unsigned long long root = tree.Insert(node, 0, 0);
    for (int c = 0; c < kCategories; ++c) {
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName((Tag(version) + "category " + std::to_string(c)).c_str());
        const unsigned long long category = tree.Insert(node, root, 0);
        for (int f = 0; f < kFilesPerCategory; ++f) {
            node.SetNodeType(DroskNodeFile);
            node.SetDisplayName((Tag(version) + "file " + std::to_string(f)).c_str());
            // The number runs on across categories, so keys are unique in the tree although
            // display names repeat: file 4 of category 3 gets 3 * 20 + 4 and the key "f64.xml".
            node.SetKey(("f" + std::to_string(c * kFilesPerCategory + f) + ".xml").c_str());
            node.SetEquipCode("P_CENTRIF");
            tree.Insert(node, category, 0);
        }
    }
    return tree.SaveTree(path.c_str());
}

int SaveDefaultsVersion(const std::string& path, int version) {
    CDroskDefault table;
    for (int c = 0; c < kComponents; ++c) {
        CDroskComponent* component = table.AddComponent(("C" + std::to_string(c)).c_str());
        for (int e = 0; e < kEntries; ++e) {
            // The version goes into the file name, for example "v7 3_1.xml", because that is the
            // field DefaultsVersion reads. Component names and conditions are the same in all
            // versions.
            const std::string file = Tag(version) + std::to_string(c) + "_" + std::to_string(e) + ".xml";
            component->InsertItem(file.c_str(), ("[N] == " + std::to_string(e)).c_str(), nullptr);
        }
    }
    return table.SaveDefault(path.c_str());
}

int TreeVersion(const std::string& path) {
    CDroskTree tree;
    if (!tree.CreateTree(path.c_str()))
        return -1;
    const unsigned long long root = tree.GetRoot();
    // The root sets the version the other nodes must match. If the root has no tag this is -1, and
    // the result is -1 whatever the rest holds.
    const int version = VersionOf(tree.GetNodeItem(root).GetDisplayName());
    int categories = 0;
    for (unsigned long long c = tree.GetFirstChild(root); c; c = tree.GetNextSibling(c)) {
        if (VersionOf(tree.GetNodeItem(c).GetDisplayName()) != version)
            return -1;
        int files = 0;
        for (unsigned long long f = tree.GetFirstChild(c); f; f = tree.GetNextSibling(f)) {
            if (VersionOf(tree.GetNodeItem(f).GetDisplayName()) != version)
                return -1;
            ++files;
        }
        // Exact counts catch a tree that loads with matching tags but lacks some of its nodes.
        if (files != kFilesPerCategory)
            return -1;
        ++categories;
    }
    return categories == kCategories ? version : -1;
}

int DefaultsVersion(const std::string& path) {
    CDroskDefault table;
    if (!table.OpenDefault(path.c_str()) || table.GetComponentCount() != kComponents)
        return -1;
    // -2 means that no entry has been read yet. It differs from the -1 of an untagged text, and
    // the first entry replaces it.
    int version = -2;
    for (int c = 0; c < kComponents; ++c) {
        CDroskComponent* component = table.GetComponentAt(c);
        if (component->GetItemCount() != kEntries)
            return -1;
        for (int e = 0; e < kEntries; ++e) {
            const int v = VersionOf(component->GetItem(e)->GetFile());
            if (v < 0 || (version != -2 && v != version))
                return -1;
            version = v;
        }
    }
    return version;
}

} // namespace crash_content
