// How a library tree draws its items beyond the style's defaults: items
// cut and not yet pasted (with everything under it) is drawn faded, and a
// tree without the keyboard focus draws its selected row in the inactive
// colour (CHalvoCtrl::drawRow), so that of two panes side by side the one
// that takes the keys is the one whose selection stands out.
#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class CHalvoCtrl;
class QTreeWidgetItem;

class CTreeItemDelegate : public QStyledItemDelegate {
public:
    explicit CTreeItemDelegate(CHalvoCtrl* tree);

    // The items drawn faded during the next paint.
    void SetCutItems(std::vector<QTreeWidgetItem*> items) { m_cut = std::move(items); }
    // Fills in the text of the columns after the name (set by the columns' owner).
    using CDetails = std::function<void(QTreeWidgetItem* item, int column, QStyleOptionViewItem* option)>;
    void SetDetails(CDetails details) { m_details = std::move(details); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    CHalvoCtrl* m_tree;
    std::vector<QTreeWidgetItem*> m_cut;
    CDetails m_details;
};

// The selection colour of a tree without the focus: the highlight mixed
// into the base, light enough to tell from the focused pane's.
QColor InactiveSelectionColor(const QPalette& palette);
// Gives the option that colour (for the row and the item alike) and the
// plain text colour on it.
void UseInactiveSelection(QStyleOptionViewItem& option);
