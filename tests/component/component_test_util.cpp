/*
 * Turns trees, default tables and table files into plain text, so that a test can compare whole
 * contents with one string and a mismatch shows the differing line. DescribeTree and CountNodes
 * share the recursive Describe, while AllNodes walks the tree itself and returns node handles. In
 * these walks a handle of 0 means that there is no further node.
 */
#include "component_test_util.h"

CDroskTreeNode MakeNode(enumDroskNodeType type, const char* name, const char* key, const char* equip) {
    CDroskTreeNode node;
    node.SetNodeType(type);
    node.SetDisplayName(name);
    node.SetKey(key);
    node.SetEquipCode(equip);
    return node;
}

namespace {

// Writes the node and its following siblings, each directly followed by its own subtree one level
// deeper; a node at depth 2 is indented by four spaces.
void Describe(const CDroskTree& tree, unsigned long long node, int depth, std::string* out) {
    for (; node; node = tree.GetNextSibling(node)) {
        const CDroskTreeNode n = tree.GetNodeItem(node);
        *out += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(n.GetNodeType()) + "|" +
                n.GetDisplayName() + "|" + n.GetKey() + "|" + n.GetEquipCode() + "\n";
        Describe(tree, tree.GetFirstChild(node), depth + 1, out);
    }
}

} // namespace

std::string DescribeTree(const CDroskTree& tree, unsigned long long node) {
    std::string out;
    if (node == 0) {
        // The children of 0 are the top-level nodes, so several of them all appear, unindented.
        Describe(tree, tree.GetFirstChild(0), 0, &out);
    } else {
        const CDroskTreeNode n = tree.GetNodeItem(node);
        out = std::to_string(n.GetNodeType()) + "|" + n.GetDisplayName() + "|" + n.GetKey() + "|" +
              n.GetEquipCode() + "\n";
        Describe(tree, tree.GetFirstChild(node), 1, &out);
    }
    return out;
}

int CountNodes(const CDroskTree& tree) {
    int count = 0;
    // Counts lines, one per node, so a line break within a name, key or code would count as
    // another node.
    for (char c : DescribeTree(tree))
        count += c == '\n';
    return count;
}

std::vector<unsigned long long> AllNodes(const CDroskTree& tree) {
    std::vector<unsigned long long> nodes;
    if (tree.GetRoot())
        nodes.push_back(tree.GetRoot());
    // The list is also the queue: children are appended while it is read, giving the root, then
    // its children, then theirs. An index is used because push_back may invalidate iterators.
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (auto c = tree.GetFirstChild(nodes[i]); c; c = tree.GetNextSibling(c))
            nodes.push_back(c);
    }
    return nodes;
}

std::string DescribeComponent(const CDroskComponent* component) {
    // A missing component gives text too, so a comparison fails readably.
    if (!component)
        return "(none)\n";
    auto* c = const_cast<CDroskComponent*>(component);
    std::string out = std::string("component ") + c->GetName() + "\n";
    for (int i = 0; i < c->GetParameterCount(); ++i)
        out += std::string("  param ") + c->GetParameter(i) + "\n";
    for (int i = 0; i < c->GetItemCount(); ++i) {
        const CDroskComponentItem* item = c->GetItem(i);
        out += std::string("  entry ") + item->GetFile() + " | " + item->GetCondition()->GetCondition() +
               " | " + std::to_string(item->GetData()) + "\n";
    }
    return out;
}

std::string DescribeDefaults(CDroskDefault& table) {
    std::string out;
    for (int i = 0; i < table.GetComponentCount(); ++i)
        out += DescribeComponent(table.GetComponentAt(i));
    return out;
}

std::string DescribeTables(CZaTableFile& file) {
    std::string out;
    for (int t = 0; t < file.GetTableCount(); ++t) {
        CZaTable* table = file.GetTableAt(t);
        out += std::string("table ") + table->GetName() + "\n";
        for (int r = 1; r <= table->GetRowCount(); ++r) {
            out += " ";
            // Tables count from 0, but rows and columns from 1. A null field ends the row, while
            // an empty one still shows as "[]".
            for (int c = 1; const char* field = table->GetField(r, c); ++c)
                out += std::string(" [") + field + "]";
            out += "\n";
        }
    }
    return out;
}
