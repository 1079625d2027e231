/*
 * Gives the tree-control targets a known library on disk and a plain-text form of a tree to
 * compare. Model and file both go through DescribeTree, so a difference in order, depth or a
 * written field shows up as a difference in text. CheckControl joins the pieces: it walks the
 * control's items first, then holds the model against the file on disk.
 */
#include "library_fixture.h"

#include "fuzz_support.h"

#include <QTreeWidgetItem>

namespace halvo_fuzz {

namespace {

// Writes a node's line, then its children, then goes on to its next sibling. The depth in front
// tells a child from a sibling: A at depth 1 is followed by Pump a at depth 2. Node 0 ends a run
// of siblings.
void DescribeNodes(const CDroskTree& tree, unsigned long long node, int depth, std::string* out) {
    for (; node; node = tree.GetNextSibling(node)) {
        const CDroskTreeNode n = tree.GetNodeItem(node);
        *out += std::to_string(depth) + ' ' + std::to_string(n.GetNodeType()) + '|' + n.GetDisplayName() +
                '|' + n.GetKey() + '|' + n.GetEquipCode() + '\n';
        DescribeNodes(tree, tree.GetFirstChild(node), depth + 1, out);
    }
}

} // namespace

std::string DescribeTree(const CDroskTree& tree) {
    std::string out;
    const unsigned long long root = tree.GetRoot();
    if (!root)
        return out;
    const CDroskTreeNode n = tree.GetNodeItem(root);
    out += "0 " + std::to_string(n.GetNodeType()) + '|' + n.GetDisplayName() + '|' + n.GetKey() + '|' +
           n.GetEquipCode() + '\n';
    // The root's own line is written above because DescribeNodes, started at the root, would go on
    // to the root's siblings as well.
    DescribeNodes(tree, tree.GetFirstChild(root), 1, &out);
    return out;
}

namespace {

void Walk(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>* out) {
    out->push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        Walk(item->child(i), out);
}

} // namespace

void LayLibrary(const std::string& folder, const std::string& rootName) {
    ResetFolder(folder);
    for (const char* name : {"a.xml", "b.xml", "c.xml", "orphan.xml"})
        WriteBytes(folder + "/" + name, std::string("<drawing>") + name + "</drawing>\n");
    // rootName goes into the text unescaped, so it must hold no quote, backslash or line break.
    const std::string tree =
        "{\"format\":\"halvo-tree\",\"version\":1,\"root\":\n"
        "{\"type\":1,\"name\":\"" +
        rootName +
        "\",\"key\":\"\",\"equip\":\"\",\"children\":[\n"
        "{\"type\":1,\"name\":\"A\",\"key\":\"\",\"equip\":\"\",\"children\":[\n"
        "{\"type\":2,\"name\":\"Pump a\",\"key\":\"a.xml\",\"equip\":\"P_CENT\"},\n"
        "{\"type\":2,\"name\":\"Pump b\",\"key\":\"b.xml\",\"equip\":\"P_RECIP\"}\n]},\n"
        "{\"type\":1,\"name\":\"B\",\"key\":\"\",\"equip\":\"\",\"children\":[\n"
        "{\"type\":1,\"name\":\"C\",\"key\":\"\",\"equip\":\"\",\"children\":[\n"
        "{\"type\":2,\"name\":\"Tank\",\"key\":\"c.xml\",\"equip\":\"T_ATM\"}\n]}\n]},\n"
        "{\"type\":1,\"name\":\"D\",\"key\":\"\",\"equip\":\"\",\"children\":[\n"
        "{\"type\":2,\"name\":\"Gone\",\"key\":\"missing.xml\",\"equip\":\"X_Y\"}\n]}\n]}\n}\n";
    WriteBytes(folder + "/MASTER.tbl", tree);
}

std::vector<QTreeWidgetItem*> Items(const CHalvoCtrl& control) {
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < control.topLevelItemCount(); ++i)
        Walk(control.topLevelItem(i), &items);
    return items;
}

std::string DescribeModel(const CHalvoCtrl& control) {
    return DescribeTree(control.GetLibraryTree());
}

std::string DescribeFile(const std::string& treeFile) {
    CDroskTree tree;
    // A loaded tree with a root gives at least the root's line, so a caller can take an empty text
    // as a failed load.
    return tree.CreateTree(treeFile.c_str()) ? DescribeTree(tree) : std::string();
}

void CheckControl(const CHalvoCtrl& control, bool withFile) {
    for (QTreeWidgetItem* item : Items(control)) {
        const unsigned long long node = control.GetNode(item);
        Check(node != 0 && control.GetLibraryTree().IsValid(node), "an item without a live node");
        const int image = item->data(0, Qt::UserRole + 1).toInt();
        // Eight values pass: 0, 2, 4 and so on up to 14. An item without this data reads as 0.
        Check(image >= 0 && image <= 14 && image % 2 == 0, "an item with an image outside the table",
              std::to_string(image));
    }
    // A file that does not load is described as an empty text, which cannot match a model with a
    // root; callers pass withFile as false for it.
    if (withFile && !control.IsReadOnly())
        Check(DescribeFile(control.GetTreeFile()) == DescribeModel(control),
              "the tree file differs from the model",
              DescribeModel(control) + "--- file:\n" + DescribeFile(control.GetTreeFile()));
}

} // namespace halvo_fuzz
