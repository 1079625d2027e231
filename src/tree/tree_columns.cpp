/*
 * Gives a library tree its detail columns, with their header menu, sorting and kept settings.
 * Header clicks and menu choices go to SetShown and SetSort, which change the view and save it;
 * Load replays the kept choice through the same two. Cell texts are worked out when the delegate
 * asks for them through FillOption, with the disk facts cached until the tree changes or is
 * loaded. Sorting ranks the view's items and leaves the tree model as it is. Code that changes the
 * tree calls ChangeBegins before and ChangeEnded after, and between them the rows stand in stored
 * order.
 */
#include "tree/tree_columns.h"

#include "platform/file_system.h"
#include "platform/modal_seam.h"
#include "tree/tree_delegate.h"
#include "tree/tree_item.h"

#include <halvo/component.h>
#include <halvo/tree.h>

#include <QActionGroup>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>

#include <functional>

namespace {

const char kViewsKey[] = "Settings\\LibraryViews\\";

// The ids of the header menu's entries: a column's own number shows or
// hides it, kSortBase plus the column (or TREE_SORT_STORED) sorts by it.
constexpr int kSortBase = 100;
// Must stay above the sort ids. With seven columns, 1 to 6 show or hide, 99 is the stored order
// and 100 to 106 sort by a column.
constexpr int kDescending = 200;

// Lets the static ChangeBegins and ChangeEnded find the columns of a tree. The map owns nothing:
// the constructor enters the object and the destructor takes it out, so no pointer here outlives
// its object.
std::unordered_map<const CHalvoCtrl*, CTreeColumns*>& Registry() {
    static std::unordered_map<const CHalvoCtrl*, CTreeColumns*> registry;
    return registry;
}

// The columns after the name, as bits of the kept choice.
int Bit(int column) {
    // Bit 0 stays unused because the name can't be hidden. Description (1) and Size (6) together
    // are kept as 2 + 64 = 66.
    return 1 << column;
}

} // namespace

// Leaves the detail columns hidden and the order as stored; the kept choice comes with Load. The
// tree's delegate has to be in place before this runs, as it is looked up once here to receive the
// call that fills the cells.
CTreeColumns::CTreeColumns(CHalvoCtrl* tree) : QObject(tree), m_tree(tree) {
    Registry()[tree] = this;
    QStringList titles;
    for (int column = 0; column < TREE_COLUMN_COUNT; ++column)
        titles << TreeColumnTitle(column);
    tree->setColumnCount(TREE_COLUMN_COUNT);
    tree->setHeaderLabels(titles);
    tree->setHeaderHidden(false);
    QHeaderView* header = tree->header();
    // Done before the header's signals are connected, so hiding the columns here doesn't count as
    // a choice and isn't saved.
    for (int column = 1; column < TREE_COLUMN_COUNT; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->setSectionHidden(column, true);
    }
    header->setSectionsClickable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &CTreeColumns::ShowHeaderMenu);
    // A column shown or hidden on the header by any means is laid out and kept.
    // (The header also resizes sections of its own accord: only a change of
    // what shows counts.)
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int before, int now) {
        if (column > 0 && (before == 0) != (now == 0) && ShownMask() != m_shown)
            ShownChanged(column);
    });
    // A click sorts by the column, a second turns the order round, a third
    // gives back the stored order.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column != m_sortColumn)
            SetSort(column, false);
        else if (!m_descending)
            SetSort(column, true);
        else
            SetSort(TREE_SORT_STORED, false);
    });
    if (auto* delegate = dynamic_cast<CTreeItemDelegate*>(tree->itemDelegate()))
        delegate->SetDetails([this](QTreeWidgetItem* item, int column, QStyleOptionViewItem* option) {
            FillOption(item, column, option);
        });
    // Files and their stamps may have changed; items read anew come in the stored order.
    connect(tree, &CHalvoCtrl::TreeChanged, this, [this] {
        m_facts.clear();
        m_sorted = false;
        if (m_changeDepth == 0 && m_sortColumn != TREE_SORT_STORED)
            ApplyOrder(false);
    });
    LayOutHeader();
}

CTreeColumns::~CTreeColumns() {
    // The tree is being destroyed around this object (its child): only its
    // address is used. Nothing paints meanwhile, so the delegate keeps its call.
    Registry().erase(m_tree);
}

std::string CTreeColumns::SettingsKey() const {
    // One entry per tree file, whatever the letters or separators of its path.
    QString file = QString::fromStdString(m_tree->GetTreeFile()).toCaseFolded();
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The first 16 hex digits of the hash make a name of fixed length without separators.
    // "C:\Lib\A" and "c:/lib/a" come to the same entry.
    const QByteArray hash =
        QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return kViewsKey + hash.toStdString();
}

// Expects the tree's items to stand in stored order. Clearing m_sorted makes SetSort rank the new
// rows even when the kept sort equals the current one.
void CTreeColumns::Load() {
    m_facts.clear();
    m_sorted = false;
    const std::string key = SettingsKey();
    int columns = 0;
    int sort = 0;
    int descending = 0;
    ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key.c_str(), "Columns", &columns);
    ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key.c_str(), "SortColumn", &sort);
    ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key.c_str(), "SortDescending", &descending);
    // SetShown and SetSort both end in Save. The flag stops them from writing a half-applied
    // choice, such as the new columns with the previous tree's sort.
    m_loading = true;
    for (int column = 1; column < TREE_COLUMN_COUNT; ++column)
        SetShown(column, (columns & Bit(column)) != 0);
    // Kept as the column plus one: none kept is the stored order.
    SetSort(sort >= 1 && sort <= TREE_COLUMN_COUNT ? sort - 1 : TREE_SORT_STORED, descending == 1);
    m_loading = false;
}

void CTreeColumns::Save() const {
    // A tree without a file has no path to keep its choice under.
    if (m_loading || m_tree->GetTreeFile().empty())
        return;
    const int columns = ShownMask();
    const std::string key = SettingsKey();
    ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key.c_str(), "Columns", columns);
    // Name is kept as 1 and Size as 7, which leaves 0 for the stored order. Load takes a value
    // outside 1 to 7 as the stored order too.
    ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key.c_str(), "SortColumn",
                               m_sortColumn == TREE_SORT_STORED ? 0 : m_sortColumn + 1);
    ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key.c_str(), "SortDescending", m_descending ? 1 : 0);
}

int CTreeColumns::ShownMask() const {
    int columns = 0;
    for (int column = 1; column < TREE_COLUMN_COUNT; ++column)
        if (IsShown(column))
            columns |= Bit(column);
    return columns;
}

// The range test comes before the header is asked, so a column number out of range is simply not
// shown.
bool CTreeColumns::IsShown(int column) const {
    return column == TREE_COLUMN_NAME ||
           (column > 0 && column < TREE_COLUMN_COUNT && !m_tree->header()->isSectionHidden(column));
}

void CTreeColumns::SetShown(int column, bool shown) {
    if (column <= 0 || column >= TREE_COLUMN_COUNT)
        return;
    QHeaderView* header = m_tree->header();
    // Already as asked: return before the layout and the save.
    if (header->isSectionHidden(column) == !shown)
        return;
    header->setSectionHidden(column, !shown);
    ShownChanged(column);
}

void CTreeColumns::ShownChanged(int column) {
    // Recorded first, because the resizing below makes the header report new section sizes. The
    // handler in the constructor then finds the mask unchanged and doesn't call back in here.
    m_shown = ShownMask();
    if (IsShown(column))
        m_tree->resizeColumnToContents(column);
    LayOutHeader();
    Save();
}

void CTreeColumns::LayOutHeader() {
    QHeaderView* header = m_tree->header();
    // The name alone fills the pane; beside other columns it takes what its texts need.
    const bool details = header->count() - header->hiddenSectionCount() > 1;
    header->setMinimumSectionSize(details
                                      ? header->fontMetrics().horizontalAdvance(QStringLiteral("Name")) + 24
                                      : m_tree->viewport()->width());
    // Has to follow the new minimum: the column is fitted to the wider of its contents and that
    // minimum. With the name alone, the minimum is the pane's width.
    m_tree->resizeColumnToContents(0);
}

// Any column out of range means the stored order, which is never descending. The choice is
// recorded and saved even during a change; only the moving of rows waits.
void CTreeColumns::SetSort(int column, bool descending) {
    if (column < 0 || column >= TREE_COLUMN_COUNT) {
        column = TREE_SORT_STORED;
        descending = false;
    }
    // Compared before the members are overwritten below.
    const bool same = column == m_sortColumn && descending == m_descending;
    m_sortColumn = column;
    m_descending = descending;
    QHeaderView* header = m_tree->header();
    header->setSortIndicatorShown(column != TREE_SORT_STORED);
    if (column != TREE_SORT_STORED)
        header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Skips the work when neither the choice nor the state of the rows differs. After Load has
    // cleared m_sorted, a repeated sort by Size still gets through, since the rows aren't sorted
    // yet. Within a change the rows must keep the stored order, and ChangeEnded applies the sort.
    if (m_changeDepth == 0 && !(same && m_sorted == (column != TREE_SORT_STORED)))
        ApplyOrder(column == TREE_SORT_STORED);
    Save();
}

// Looks at the disk once per key and answers from m_facts afterwards. The reference points into
// that cache, so don't hold it across Load or a TreeChanged signal, which empty it.
const CFileFacts& CTreeColumns::Facts(const char* key) {
    const std::string name = key ? key : "";
    auto found = m_facts.find(name);
    if (found != m_facts.end())
        return found->second;
    CFileFacts facts;
    // A refused key or a missing file keeps the defaults (exists false, size 0). That answer is
    // cached as well, so repainting doesn't ask the disk again.
    if (CFileSystem::IsSafeKey(key)) {
        const QFileInfo info(CFileSystem::NativePath(m_tree->GetFilePath(key)));
        facts.exists = info.isFile();
        if (facts.exists) {
            facts.size = info.size();
            facts.modified = info.lastModified();
        }
    }
    return m_facts.emplace(name, facts).first->second;
}

QString CTreeColumns::GetText(QTreeWidgetItem* item, int column) {
    const CDroskTreeNode* node = m_tree->GetLibraryTree().FindNodeItem(m_tree->GetNode(item));
    if (!node || node->GetNodeType() != DroskNodeFile)
        return QString();
    static const CFileFacts none;
    // Only these two columns need the disk. The others get the empty facts, so painting them costs
    // no file access.
    const bool stamped = column == TREE_COLUMN_MODIFIED || column == TREE_COLUMN_SIZE;
    return DetailText(*node, column, stamped ? Facts(node->GetKey()) : none);
}

// Meant for the columns after the name: GetText is empty for column 0, so calling it there would
// blank the item's own text.
void CTreeColumns::FillOption(QTreeWidgetItem* item, int column, QStyleOptionViewItem* option) {
    option->text = GetText(item, column);
    // Setting the text alone doesn't tell the style that there is text to lay out; this flag does.
    option->features |= QStyleOptionViewItem::HasDisplay;
    if (column == TREE_COLUMN_SIZE)
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Works in three steps: number the model's nodes among their siblings, give each view item a rank
// among its own siblings, then let the view sort by rank. With stored true the ranks are the
// file's order; otherwise ViewOrder decides them.
void CTreeColumns::ApplyOrder(bool stored) {
    // Each node's place among its siblings in the tree file.
    const CDroskTree& model = m_tree->GetLibraryTree();
    std::unordered_map<unsigned long long, uint32_t> place;
    // Counts afresh from 0 under each parent, as ranks only matter between siblings. A node id of
    // 0 ends the list.
    std::function<void(unsigned long long)> number = [&](unsigned long long parent) {
        uint32_t at = 0;
        for (unsigned long long child = model.GetFirstChild(parent); child;
             child = model.GetNextSibling(child)) {
            place[child] = at++;
            number(child);
        }
    };
    for (unsigned long long top = model.GetRoot(); top; top = model.GetNextSibling(top))
        number(top);

    CTreeItem::CSortRanks ranks;
    std::vector<QTreeWidgetItem*> children;
    std::vector<CSortEntry> entries;
    std::function<void(QTreeWidgetItem*)> rank = [&](QTreeWidgetItem* parent) {
        const int count = parent->childCount();
        if (count == 0)
            return;
        children.clear();
        for (int i = 0; i < count; ++i)
            children.push_back(parent->child(i));
        const auto storedPlace = [&](QTreeWidgetItem* item) {
            const auto found = place.find(m_tree->GetNode(item));
            // An item whose node isn't in the model goes after its known siblings.
            return found == place.end() ? UINT32_MAX : found->second;
        };
        // The rows may still stand in an earlier sort's order. Putting them back in file order
        // first means that entries ViewOrder finds equal fall back to the file's order, not to the
        // previous sort.
        std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return storedPlace(a) < storedPlace(b);
        });
        if (stored) {
            for (uint32_t i = 0; i < children.size(); ++i)
                ranks[children[i]] = i;
        } else {
            entries.clear();
            for (QTreeWidgetItem* child : children) {
                CSortEntry entry;
                const CDroskTreeNode* node = model.FindNodeItem(m_tree->GetNode(child));
                // An item without a node counts as a category. The branches below rely on this:
                // where category is false, node is not null.
                entry.category = !node || node->GetNodeType() != DroskNodeFile;
                if (m_sortColumn == TREE_COLUMN_NAME) {
                    entry.text = child->text(0);
                } else if (!entry.category && m_sortColumn == TREE_COLUMN_SIZE) {
                    entry.number = Facts(node->GetKey()).size;
                } else if (!entry.category && m_sortColumn == TREE_COLUMN_MODIFIED) {
                    const CFileFacts& facts = Facts(node->GetKey());
                    // A missing file counts as 0, the start of 1970, so in ascending order it
                    // comes before files changed since then.
                    entry.number = facts.exists ? facts.modified.toMSecsSinceEpoch() : 0;
                } else if (!entry.category) {
                    entry.text = GetText(child, m_sortColumn);
                }
                entries.push_back(std::move(entry));
            }
            const std::vector<uint32_t> order = ViewOrder(entries, m_sortColumn, m_descending);
            // Turns "which child is at place i" into "which place has this child". With the order
            // {2, 0, 1}, child 2 gets rank 0, child 0 rank 1 and child 1 rank 2.
            for (uint32_t i = 0; i < order.size(); ++i)
                ranks[children[order[i]]] = i;
        }
        // (children is reused below: copy what the recursion needs.)
        const std::vector<QTreeWidgetItem*> below(children.begin(), children.end());
        for (QTreeWidgetItem* child : below)
            rank(child);
    };
    ranks.reserve(static_cast<std::size_t>(place.size()) + 16);
    // The top level (the root, the all-files folder) keeps its order.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        ranks[m_tree->topLevelItem(i)] = static_cast<uint32_t>(i);
        rank(m_tree->topLevelItem(i));
    }
    // Moves the rows as one change of the layout: the current item, the
    // selection, the expanded and the hidden items all stay as they are.
    CTreeItem::SetSortRanks(&ranks);
    // Ascending even for a descending view, because ViewOrder has already put the direction into
    // the ranks.
    m_tree->model()->sort(0, Qt::AscendingOrder);
    // The ranks are a local of this call, so the pointer must be withdrawn before it returns.
    CTreeItem::SetSortRanks(nullptr);
    m_sorted = !stored;
}

void CTreeColumns::ShowHeaderMenu(const QPoint& point) {
    QMenu menu(m_tree);
    for (int column = 1; column < TREE_COLUMN_COUNT; ++column) {
        QAction* action = menu.addAction(TreeColumnTitle(column));
        action->setCheckable(true);
        action->setChecked(IsShown(column));
        action->setData(column);
    }
    menu.addSeparator();
    QMenu* sortMenu = menu.addMenu(QStringLiteral("Sort By"));
    auto* group = new QActionGroup(sortMenu);
    // Starts at -1, so the stored order gets the id 99, just below the ids of the columns.
    for (int column = TREE_SORT_STORED; column < TREE_COLUMN_COUNT; ++column) {
        QAction* action = sortMenu->addAction(column == TREE_SORT_STORED ? QStringLiteral("Stored Order")
                                                                         : TreeColumnTitle(column));
        action->setCheckable(true);
        action->setChecked(column == m_sortColumn);
        action->setData(kSortBase + column);
        // A group is exclusive by default, so one entry at a time carries the check mark.
        // "Descending" stays outside it and toggles by itself.
        group->addAction(action);
        if (column == TREE_SORT_STORED)
            sortMenu->addSeparator();
    }
    sortMenu->addSeparator();
    QAction* descending = sortMenu->addAction(QStringLiteral("Descending"));
    descending->setCheckable(true);
    descending->setChecked(m_descending);
    descending->setEnabled(m_sortColumn != TREE_SORT_STORED);
    descending->setData(kDescending);
    QAction* chosen = ZaPopupMenu(&menu, m_tree->header()->mapToGlobal(point));
    if (!chosen)
        return;
    const int id = chosen->data().toInt();
    // Tested first, as 200 would also pass the sort test below. There 106 means column 6, Size; a
    // new column keeps the current direction, while the stored order drops it. What remains, 1 to
    // 6, shows or hides a column.
    if (id == kDescending)
        SetSort(m_sortColumn, !m_descending);
    else if (id >= kSortBase + TREE_SORT_STORED)
        SetSort(id - kSortBase, m_descending && id - kSortBase != TREE_SORT_STORED);
    else
        SetShown(id, !IsShown(id));
}

// Calls may nest, but each needs its ChangeEnded: while the depth is above zero no sort is
// applied. A tree without detail columns is ignored.
void CTreeColumns::ChangeBegins(CHalvoCtrl* tree) {
    const auto found = Registry().find(tree);
    if (found == Registry().end())
        return;
    CTreeColumns& columns = *found->second;
    // Only the outermost call puts the rows back. ApplyOrder clears m_sorted but m_sortColumn
    // keeps the choice, so ChangeEnded knows what to restore.
    if (columns.m_changeDepth++ == 0 && columns.m_sorted)
        columns.ApplyOrder(true);
}

void CTreeColumns::ChangeEnded(CHalvoCtrl* tree) {
    const auto found = Registry().find(tree);
    if (found == Registry().end())
        return;
    CTreeColumns& columns = *found->second;
    // With two nested changes the depth runs 1, 2, 1, 0, and the sort comes back once, at the last
    // step. An end without a beginning leaves the depth at 0 and does nothing.
    if (columns.m_changeDepth > 0 && --columns.m_changeDepth == 0 &&
        columns.m_sortColumn != TREE_SORT_STORED && !columns.m_sorted)
        columns.ApplyOrder(false);
}
