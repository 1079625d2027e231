// Library folders for the fuzz targets that make tree controls: a tree file
// and files on disk, laid anew for each input, and checks that a control's
// model, its view and its tree file agree.
#pragma once

#include <halvo/tree.h>

#include <string>
#include <vector>

namespace halvo_fuzz {

// Lays a library in folder: a tree file MASTER.tbl (Root: A with a.xml and
// b.xml, B with C holding c.xml, D showing missing.xml) and the files, plus
// orphan.xml that no category shows.
void LayLibrary(const std::string& folder, const std::string& rootName);

// Every item of the control, depth first, the all-files folder included.
std::vector<QTreeWidgetItem*> Items(const CHalvoCtrl& control);

// A tree's root subtree, one line per node with its depth and fields.
std::string DescribeTree(const CDroskTree& tree);
// The control's root subtree as its tree file must hold it.
std::string DescribeModel(const CHalvoCtrl& control);
// The tree file on disk, described the same way ("" when it does not load).
std::string DescribeFile(const std::string& treeFile);

// Every item names a live node of the model, and (withFile) the tree file
// holds the model.
void CheckControl(const CHalvoCtrl& control, bool withFile = true);

} // namespace halvo_fuzz
