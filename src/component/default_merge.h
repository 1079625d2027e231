// Merging a default table at the level of whole components: what this
// editor changed, added or deleted since it read the file wins; what other
// editors saved since then to other components survives.
#pragma once

#include <string>
#include <vector>

struct CComponentLine {
    std::string key;  // the name, letter case folded
    std::string line; // the component as written
};

struct CMergePick {
    bool mine = false; // from `mine`, else from `theirs`
    size_t index = 0;
};

// base: the components as this editor read them; mine: as it holds them now;
// theirs: as the file holds them now. The result follows the file's order,
// with components new to it appended in this editor's order.
std::vector<CMergePick> MergeComponents(const std::vector<CComponentLine>& base,
                                        const std::vector<CComponentLine>& mine,
                                        const std::vector<CComponentLine>& theirs);
