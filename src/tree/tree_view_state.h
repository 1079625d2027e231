// Where a user was in a library tree: which items were expanded, which one
// was current, and how far the view was scrolled. Saved before a reload of
// the tree and restored after it, for the items that still exist; items are
// named by their place from the top level (each step the node's type, name
// and key, and its position among its siblings as a hint), never by pointer.
#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

class CDroskTreeNode;
class CHalvoCtrl;
class QTreeWidgetItem;

struct CItemStep {
    int type = 0;
    std::string name;
    std::string key;
    int index = 0;
    // How many siblings it had when the path was taken; -1 when not known.
    int siblings = -1;
};
using CItemPath = std::vector<CItemStep>;

// The step that names a node at a position among its siblings.
CItemStep StepOfNode(const CDroskTreeNode& node, int index);
// The path of an item of the control (empty for none).
CItemPath PathOfItem(const CHalvoCtrl& control, QTreeWidgetItem* item);
// The item the path names now: at each step the sibling with the same node
// content, the one at the old position when several have it. Null when one
// of the steps is gone.
QTreeWidgetItem* FindItemByPath(const CHalvoCtrl& control, const CItemPath& path);

// As FindItemByPath, but a step whose content is gone takes the item of the
// same type at its place while its parent has as many children as before:
// renamed where it stood, as another window renames.
QTreeWidgetItem* FindItemByPlace(const CHalvoCtrl& control, const CItemPath& path);

class CTreeViewState {
public:
    static CTreeViewState Save(const CHalvoCtrl& control);
    // Expands what was expanded (and collapses what the reload opened but
    // the user had closed), makes the same item current and scrolls back.
    void Restore(CHalvoCtrl& control) const;

    bool HasCurrent() const { return m_current.has_value(); }

    // The state as bytes, to be kept between sessions; none for bytes that
    // are no such state.
    QByteArray Encode() const;
    static std::optional<CTreeViewState> Decode(const QByteArray& bytes);

private:
    std::vector<CItemPath> m_expanded;
    std::optional<CItemPath> m_current;
    std::optional<CItemPath> m_top;
    int m_vertical = 0;
    int m_horizontal = 0;
};
