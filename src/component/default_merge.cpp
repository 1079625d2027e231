/*
 * Merges three versions of a component table by comparing keys and lines. Keys that differ between
 * base and mine, deletions included, form a changed set; a walk over theirs then sets the order,
 * and a walk over mine appends changed keys the file lacks.
 */
#include "component/default_merge.h"

#include <unordered_map>
#include <unordered_set>

std::vector<CMergePick> MergeComponents(const std::vector<CComponentLine>& base,
                                        const std::vector<CComponentLine>& mine,
                                        const std::vector<CComponentLine>& theirs) {
    std::unordered_map<std::string, const std::string*> baseLines;
    for (const CComponentLine& b : base)
        baseLines.emplace(b.key, &b.line);
    std::unordered_map<std::string, size_t> mineIndex;
    for (size_t i = 0; i < mine.size(); ++i)
        mineIndex.emplace(mine[i].key, i);

    // Changed here: held now but not as read, or read but no longer held.
    std::unordered_set<std::string> changed;
    for (const CComponentLine& m : mine) {
        // An empty base makes every component in mine count as changed.
        auto it = baseLines.find(m.key);
        if (it == baseLines.end() || *it->second != m.line)
            changed.insert(m.key);
    }
    for (const CComponentLine& b : base) {
        if (!mineIndex.count(b.key))
            changed.insert(b.key);
    }

    std::vector<CMergePick> result;
    std::unordered_set<std::string> placed;
    for (size_t i = 0; i < theirs.size(); ++i) {
        const std::string& key = theirs[i].key;
        if (!changed.count(key)) {
            result.push_back(CMergePick{false, i});
            continue;
        }
        if (placed.count(key))
            continue;
        placed.insert(key);
        // A changed key absent from mine was deleted here, so it gets no pick.
        auto m = mineIndex.find(key);
        if (m != mineIndex.end())
            result.push_back(CMergePick{true, m->second});
    }
    for (size_t i = 0; i < mine.size(); ++i) {
        if (changed.count(mine[i].key) && !placed.count(mine[i].key)) {
            placed.insert(mine[i].key);
            result.push_back(CMergePick{true, i});
        }
    }
    return result;
}
