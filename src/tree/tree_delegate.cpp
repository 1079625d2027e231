/*
 * Adjusts the style option of a tree row before Qt paints it. For each cell, the base class fills
 * the option first, then the optional details callback adds to the columns after the first, and
 * last the cut items are faded. The two free functions recolour an option's palette for a tree
 * without focus.
 */
#include "tree/tree_delegate.h"

#include <halvo/tree.h>

#include <algorithm>

CTreeItemDelegate::CTreeItemDelegate(CHalvoCtrl* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

QColor InactiveSelectionColor(const QPalette& palette) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    constexpr double kShare = 0.3;
    // Truncates rather than rounds: a highlight channel of 0 over a base of 255 gives 178.5,
    // stored as 178.
    const auto mix = [](int a, int b) { return static_cast<int>(a * kShare + b * (1 - kShare)); };
    return QColor(mix(highlight.red(), base.red()), mix(highlight.green(), base.green()),
                  mix(highlight.blue(), base.blue()));
}

void UseInactiveSelection(QStyleOptionViewItem& option) {
    const QColor selection = InactiveSelectionColor(option.palette);
    const QColor text = option.palette.color(QPalette::Active, QPalette::Text);
    // Both groups are set, so the row looks the same whether its window is active or not.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option.palette.setColor(group, QPalette::Highlight, selection);
        option.palette.setColor(group, QPalette::HighlightedText, text);
    }
}

void CTreeItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // (The colours of an unfocused tree come with the row's option.)
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() > 0 && m_details)
        m_details(m_tree->itemFromIndex(index), index.column(), option);
    if (m_cut.empty())
        return;
    // Climbs to the root, so one entry in m_cut fades its whole subtree. Entries are only
    // compared, never dereferenced.
    for (QTreeWidgetItem* at = m_tree->itemFromIndex(index); at; at = at->parent()) {
        if (std::find(m_cut.begin(), m_cut.end(), at) != m_cut.end()) {
            // Drawn as the style draws what cannot be used: grey text, a greyed icon.
            option->state &= ~QStyle::State_Enabled;
            return;
        }
    }
}
