// What a library tree shows beyond its items: a cut item faded until it is
// pasted, the selection of a tree without the focus in the inactive colour,
// and a drop highlight only where a drop would go.
#include "tree/clipboard_fixture.h"

#include "tree/clipboard_block.h"
#include "tree/drop_highlight.h"
#include "tree/tree_delegate.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollBar>

#include <memory>

namespace {

// The delegate's style options, as a paint would take them.
class CProbe : public CTreeItemDelegate {
public:
    using CTreeItemDelegate::CTreeItemDelegate;
    QStyleOptionViewItem Option(CHalvoCtrl& tree, QTreeWidgetItem* item) const {
        QStyleOptionViewItem option;
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected;
        option.palette = tree.palette();
        initStyleOption(&option, tree.indexFromItem(item));
        return option;
    }
};

bool Faded(const QStyleOptionViewItem& option) {
    return !(option.state & QStyle::State_Enabled);
}

} // namespace

using TreeLook = CClipboardTest;

TEST_F(TreeLook, ACutItemAndAllUnderItAreFadedUntilPasted) {
    QTreeWidgetItem* c = Find(*a, {"Drawings", "C"});
    ASSERT_EQ(a->DoCut(c), 1);
    EXPECT_EQ(a->GetCutItem(), c);
    EXPECT_EQ(b->GetCutItem(), nullptr) << "another tree holds nothing cut";
    CProbe probe(a.get());
    probe.SetCutItems({a->GetCutItem()});
    EXPECT_TRUE(Faded(probe.Option(*a, c)));
    EXPECT_TRUE(Faded(probe.Option(*a, Find(*a, {"Drawings", "C", "C1", "tank"}))));
    EXPECT_FALSE(Faded(probe.Option(*a, Find(*a, {"Drawings", "A"}))));
    EXPECT_FALSE(Faded(probe.Option(*a, Find(*a, {"Drawings"}))));

    // A copy is no cut; a paste of the cut ends it.
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A"}), 0), 1);
    EXPECT_EQ(a->GetCutItem(), nullptr);
    ASSERT_EQ(a->DoCut(c), 1);
    ASSERT_EQ(a->DoPaste(Find(*a, {"Drawings", "B"})), 1);
    EXPECT_EQ(a->GetCutItem(), nullptr);
    // The cut item stays faded across a refresh.
    ASSERT_EQ(a->DoCut(Find(*a, {"Drawings", "A"})), 1);
    a->DoRefresh(nullptr);
    EXPECT_EQ(a->GetCutItem(), Find(*a, {"Drawings", "A"}));
}

TEST_F(TreeLook, ATreeWithoutTheFocusDrawsItsSelectedRowInTheInactiveColour) {
    b->setCurrentItem(Find(*b, {"Other", "X"}));
    a->setFocus();
    ASSERT_FALSE(b->hasFocus());
    const QRect row = b->visualItemRect(b->currentItem());
    const QImage image = b->viewport()->grab().toImage();
    const QColor inactive = InactiveSelectionColor(b->palette());
    EXPECT_NE(inactive, b->palette().color(QPalette::Active, QPalette::Highlight));
    // Behind the text and in the branch area to its left alike.
    EXPECT_EQ(image.pixelColor(row.right() - 2, row.center().y()), inactive);
    EXPECT_EQ(image.pixelColor(2, row.center().y()), inactive);
}

TEST_F(TreeLook, ADropTargetIsHighlightedOnlyWhereADropWouldGo) {
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A", "pump"}), 0), 1);
    std::unique_ptr<QMimeData> data(ClipboardCopyData(*CClipboardBlock::Decode(a->GetGlobalCopyData())));
    const auto over = [&](QTreeWidgetItem* item) {
        return a->OnDragOver(data.get(), 0, a->visualItemRect(item).center());
    };
    EXPECT_EQ(over(Find(*a, {"Drawings", "B"})), DROPEFFECT_COPY);
    EXPECT_EQ(GetDropHighlight(a.get()), Find(*a, {"Drawings", "B"}));
    // A file takes no drop: the highlight goes instead of staying on B.
    EXPECT_EQ(over(Find(*a, {"Drawings", "A", "valve"})), DROPEFFECT_NONE);
    EXPECT_EQ(GetDropHighlight(a.get()), nullptr);
    EXPECT_EQ(over(Find(*a, {"Drawings", "C"})), DROPEFFECT_COPY);
    EXPECT_EQ(over(Find(*a, {kFilesFolder})), DROPEFFECT_NONE);
    EXPECT_EQ(GetDropHighlight(a.get()), nullptr);

    // A read-only tree highlights nothing.
    std::unique_ptr<CHalvoCtrl> locked = MakeControl("libB", 1);
    EXPECT_EQ(
        locked->OnDragOver(data.get(), 0, locked->visualItemRect(Find(*locked, {"Other", "X"})).center()),
        DROPEFFECT_NONE);
    EXPECT_EQ(GetDropHighlight(locked.get()), nullptr);
}

TEST_F(CClipboardTest, ANameWiderThanThePaneIsScrolledToNeverCutOff) {
    // Names that fit: the column fills the pane (a selected row is marked
    // across it) and nothing scrolls sideways, at any width.
    const auto fillsThePane = [&] {
        QCoreApplication::processEvents();
        return a->columnWidth(0) == a->viewport()->width() && a->horizontalScrollBar()->maximum() == 0;
    };
    a->resize(700, 400);
    a->show();
    EXPECT_TRUE(fillsThePane());
    a->resize(500, 400);
    EXPECT_TRUE(fillsThePane());
    a->resize(200, 120);
    const auto holdsWhole = [&](QTreeWidgetItem* item) {
        int depth = 0;
        for (QTreeWidgetItem* at = item->parent(); at; at = at->parent())
            ++depth;
        // Indentation (the root's decoration too), icon and text.
        return a->columnWidth(0) >= (depth + 1) * a->indentation() + a->iconSize().width() +
                                        a->fontMetrics().horizontalAdvance(item->text(0));
    };
    QTreeWidgetItem* item = Find(*a, {"Drawings", "A"});
    ASSERT_NE(item, nullptr);
    item->setText(0, QStringLiteral("A category with a long descriptive name, wider than the pane"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(holdsWhole(item));
    EXPECT_GT(a->columnWidth(0), a->viewport()->width());
    EXPECT_EQ(a->horizontalScrollBar()->maximum(), a->columnWidth(0) - a->viewport()->width());

    // A longer one further down, out of view until the tree is scrolled to it.
    QTreeWidgetItem* below = Listed(*a, "valve");
    ASSERT_NE(below, nullptr);
    below->setText(0, QStringLiteral("valve, gate, flanged, with handwheel and position indicator, DN 150"));
    QCoreApplication::processEvents();
    a->scrollToItem(below);
    QCoreApplication::processEvents();
    EXPECT_TRUE(holdsWhole(below));
    a->resize(1600, 400);
    EXPECT_TRUE(fillsThePane());
}
