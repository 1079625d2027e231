// The selection tree: loading both levels, merging them by text, the filter
// code, item paths, and the search on top of the filter.
#include <halvo/selection.h>

#include "component/flat_hash.h"
#include "selection/sel_images.h"
#include "selection/sel_rules.h"
#include "selection/sel_tree_item.h"
#include "tree/item_search.h"
#include "tree/key_index.h"
#include "tree/text_arena.h"
#include "tree/wait_cursor.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsFileNode(const SELITEMDATA* data) {
    return data && data->node.GetNodeType() == DroskNodeFile;
}

} // namespace

// Built with the tree and emptied with it: the index that merges items by
// text and the search in force.
struct CPIDSelTreeCtrl::CState {
    // One child of a parent item, filed under its case-folded text.
    struct CChildEntry {
        const QTreeWidgetItem* parent;
        std::string_view folded;
        QTreeWidgetItem* item;
    };
    CTextArena texts;
    CFlatHash table;
    std::vector<CChildEntry> children;
    // The text last looked for, folded, and its hash: the insertion that
    // follows a failed look-up files the same text.
    std::string folded;
    const QTreeWidgetItem* foldedParent = nullptr;
    std::string foldedText;
    uint32_t foldedHash = 0;

    // The top-level items in order, shown or not; while the tree is built
    // they are kept here and handed to the view at the end.
    std::vector<CSelTreeItem*> topLevel;
    bool building = false;
    int files = 0;

    CItemSearch search;

    static uint32_t HashOf(const QTreeWidgetItem* parent, std::string_view folded) {
        const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(parent));
        return CFlatHash::Hash(folded) ^ static_cast<uint32_t>((address >> 4) * 0x9e3779b1u);
    }

    void Clear() {
        texts.Clear();
        table.Clear();
        children.clear();
        foldedParent = nullptr;
        foldedText.clear();
        topLevel.clear();
        files = 0;
        search.SetText(std::string());
    }

    void Fold(const QTreeWidgetItem* parent, std::string_view text) {
        if (parent == foldedParent && text == foldedText && !foldedText.empty())
            return;
        foldedParent = parent;
        foldedText.assign(text.data(), text.size());
        CKeyIndex::FoldKeyInto(foldedText.c_str(), folded);
        foldedHash = HashOf(parent, folded);
    }

    uint32_t FindId(const QTreeWidgetItem* parent) const {
        return table.Find(foldedHash, [&](uint32_t at) {
            return children[at].parent == parent && children[at].folded == folded;
        });
    }

    QTreeWidgetItem* Find(const QTreeWidgetItem* parent, std::string_view text) {
        if (text.empty() || children.empty())
            return nullptr;
        Fold(parent, text);
        const uint32_t id = FindId(parent);
        return id == CFlatHash::kNone ? nullptr : children[id].item;
    }

    // Files the item under its text; the first child of a text is the one found.
    void Add(const QTreeWidgetItem* parent, std::string_view text, QTreeWidgetItem* item) {
        if (text.empty())
            return;
        Fold(parent, text);
        if (FindId(parent) != CFlatHash::kNone)
            return;
        table.Insert(foldedHash, static_cast<uint32_t>(children.size()));
        children.push_back(CChildEntry{parent, texts.Add(folded), item});
    }
};

CPIDSelTreeCtrl::CPIDSelTreeCtrl(QWidget* parent) : QTreeWidget(parent), m_state(std::make_unique<CState>()) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    setRootIsDecorated(true);
}

CPIDSelTreeCtrl::~CPIDSelTreeCtrl() {
    OnDestroy();
}

void CPIDSelTreeCtrl::OnDestroy() {
    // Items the search holds out of the view go back, so that the view
    // deletes every item with the tree; no one hears of it any more.
    const QSignalBlocker blocker(this);
    SetSearchText(std::string());
    for (CSelTreeItem* item : m_state->topLevel)
        CleanItemData(item);
}

int CPIDSelTreeCtrl::CreateTree(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                                const char* sysFolder, const char* component, std::string kind) {
    if (!userMasterFile || !sysMasterFile)
        return 0;
    CWaitCursor wait;
    if (m_imageList.empty())
        m_imageList = LoadSelectionImages();
    // The texts may be this control's own members.
    const std::string userFile = userMasterFile, sysFile = sysMasterFile;
    const std::string userPath = userFolder ? userFolder : "", sysPath = sysFolder ? sysFolder : "";
    m_strFilterCode = MakeFilterCode(component);

    SetSearchText(std::string());
    for (CSelTreeItem* item : m_state->topLevel)
        CleanItemData(item);
    clear();
    m_state->Clear();

    m_userTree.DeleteTree();
    m_sysTree.DeleteTree();
    m_strUserMasterFile = userFile;
    m_strSysMasterFile = sysFile;
    m_strUserPath = userPath;
    m_strSysPath = sysPath;
    m_strKind = std::move(kind);
    m_userTree.CreateTree(m_strUserMasterFile.c_str());
    m_sysTree.CreateTree(m_strSysMasterFile.c_str());

    // Built apart from the view and handed to it in one piece.
    m_state->building = true;
    CopyTree(m_userTree.GetRoot(), nullptr, m_userTree, 0);
    // The system root is not shown: its children join the user root item.
    QTreeWidgetItem* first = m_state->topLevel.empty() ? nullptr : m_state->topLevel.front();
    for (unsigned long long child = m_sysTree.GetFirstChild(m_sysTree.GetRoot()); child;
         child = m_sysTree.GetNextSibling(child))
        CopyTree(child, first, m_sysTree, 0);
    m_state->building = false;
    addTopLevelItems(QList<QTreeWidgetItem*>(m_state->topLevel.begin(), m_state->topLevel.end()));

    if (QTreeWidgetItem* root = topLevelItem(0))
        root->setExpanded(true);
    return 1;
}

std::string CPIDSelTreeCtrl::GetFilterCode() const {
    return m_strFilterCode;
}

void CPIDSelTreeCtrl::CopyTree(unsigned long long node, QTreeWidgetItem* parent, const CDroskTree& tree,
                               int flag) {
    const CDroskTreeNode* content = node ? tree.FindNodeItem(node) : nullptr;
    if (!content || !MatchFilter(*content))
        return;
    const std::string text = content->GetNodeType() == DroskNodeFile ? FileTitleOfKey(content->GetKey())
                                                                     : std::string(content->GetDisplayName());
    QTreeWidgetItem* item = m_state->Find(parent, text);
    if (!item)
        item = InsertItem(node, parent, nullptr, tree);
    if (!item)
        return;
    for (unsigned long long child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child))
        CopyTree(child, item, tree, flag);
}

QTreeWidgetItem* CPIDSelTreeCtrl::GetTreeItem(const char* text, QTreeWidgetItem* parent) const {
    return text ? m_state->Find(parent, text) : nullptr;
}

QTreeWidgetItem* CPIDSelTreeCtrl::InsertItem(unsigned long long node, QTreeWidgetItem* parent,
                                             QTreeWidgetItem* after, const CDroskTree& tree) {
    const CDroskTreeNode* content = tree.FindNodeItem(node);
    if (!content)
        return nullptr;
    CSelTreeItem* parentItem = AsSelItem(parent);
    if (parent && !parentItem)
        return nullptr;

    std::string text;
    int image = SEL_IMAGE_CATEGORY;
    if (node == tree.GetRoot()) {
        text = GetSelectionRootText(m_strKind);
        image = SEL_IMAGE_ROOT;
    } else if (content->GetNodeType() == DroskNodeFile) {
        text = FileTitleOfKey(content->GetKey());
        image = SEL_IMAGE_FILE;
    } else {
        text = content->GetDisplayName();
    }
    auto* item = new CSelTreeItem(node, image, &m_imageList);
    item->setText(0, Utf8(text));
    const int level = &tree == &m_userTree ? 0 : 1;
    item->m_data.emplace(SELITEMDATA{level, *content});

    // The full list of the parent's children, and the view (or, while the
    // tree is built, the pending top level).
    std::vector<CSelTreeItem*>& siblings = parentItem ? parentItem->m_children : m_state->topLevel;
    auto at = siblings.end();
    if (CSelTreeItem* previous = AsSelItem(after)) {
        const auto found = std::find(siblings.begin(), siblings.end(), previous);
        if (found != siblings.end())
            at = found + 1;
    }
    const auto index = static_cast<int>(at - siblings.begin());
    siblings.insert(at, item);
    if (parentItem)
        parentItem->insertChild(index, item);
    else if (!m_state->building)
        insertTopLevelItem(index, item);
    m_state->Add(parent, text, item);

    if (content->GetNodeType() == DroskNodeFile) {
        ++m_state->files;
        item->TestFileIn(level ? &m_strSysPath : &m_strUserPath);
    }
    return item;
}

int CPIDSelTreeCtrl::MatchFilter(const CDroskTreeNode& node) const {
    if (node.GetNodeType() != DroskNodeFile)
        return 1;
    return MatchesFilterCode(node.GetEquipCode(), m_strFilterCode) ? 1 : 0;
}

const SELITEMDATA* CPIDSelTreeCtrl::GetItemData(QTreeWidgetItem* item) const {
    const CSelTreeItem* selItem = AsSelItem(item);
    return selItem && selItem->m_data ? &*selItem->m_data : nullptr;
}

std::string CPIDSelTreeCtrl::GetItemPath(QTreeWidgetItem* item) const {
    const SELITEMDATA* data = GetItemData(item);
    if (!data)
        return std::string();
    switch (data->node.GetNodeType()) {
    case DroskNodeCategory:
        return data->node.GetDisplayName();
    case DroskNodeFile:
        return (data->bSystem ? m_strSysPath : m_strUserPath) + "\\" + data->node.GetKey();
    default:
        return std::string();
    }
}

int CPIDSelTreeCtrl::IsValidSelection(QTreeWidgetItem* item) const {
    return IsFileNode(GetItemData(item)) ? 1 : 0;
}

void CPIDSelTreeCtrl::CleanItemData(QTreeWidgetItem* item) {
    if (CSelTreeItem* selItem = AsSelItem(item)) {
        selItem->m_data.reset();
        for (CSelTreeItem* child : selItem->m_children)
            CleanItemData(child);
    } else if (item) {
        for (int i = 0; i < item->childCount(); ++i)
            CleanItemData(item->child(i));
    }
}

// ---------------------------------------------------------------- search

namespace {

// Marks what the search shows below and at the item; the number of files
// shown. The library's root item always shows.
int Evaluate(CSelTreeItem* item, const CItemSearch& search) {
    int shown = 0;
    for (CSelTreeItem* child : item->m_children)
        shown += Evaluate(child, search);
    const bool holdsMatch = shown > 0;
    if (item->m_data && item->m_data->node.GetNodeType() == DroskNodeFile) {
        bool match = true;
        if (!search.IsEmpty()) {
            if (!item->m_bHaystack) {
                // The title is the key without its extension: the key covers it.
                const CDroskTreeNode& node = item->m_data->node;
                CItemSearch::MakeHaystack(item->m_haystack, "", node.GetKey(), node.GetDisplayName(),
                                          node.GetEquipCode());
                item->m_bHaystack = true;
            }
            match = search.Matches(item->m_haystack);
        }
        shown += match ? 1 : 0;
        item->m_bShown = match || holdsMatch;
    } else {
        item->m_bShown = search.IsEmpty() || holdsMatch || item->GetImage() == SEL_IMAGE_ROOT;
    }
    return shown;
}

// Puts exactly the shown children of the item in the view, in order: one
// removal and one insertion for a parent whose shown children changed,
// instead of a hidden state per item.
void ApplyShown(QTreeWidgetItem* parent, const std::vector<CSelTreeItem*>& children,
                QList<QTreeWidgetItem*>& scratch) {
    scratch.clear();
    for (CSelTreeItem* child : children)
        if (child->m_bShown)
            scratch.push_back(child);
    bool same = parent->childCount() == scratch.size();
    for (int i = 0; same && i < scratch.size(); ++i)
        same = parent->child(i) == scratch[i];
    if (!same) {
        parent->takeChildren();
        parent->insertChildren(0, scratch);
    }
    for (CSelTreeItem* child : children)
        if (child->m_bShown && !child->m_children.empty())
            ApplyShown(child, child->m_children, scratch);
}

// Opens every category that holds a match (searching) or gives every
// category back the state it had before the search (not searching).
void ApplyExpanded(CSelTreeItem* item, bool searching) {
    if (item->m_children.empty() || !item->m_bShown)
        return;
    item->setExpanded(searching ? true : item->m_bWasExpanded);
    for (CSelTreeItem* child : item->m_children)
        ApplyExpanded(child, searching);
}

void RememberExpanded(CSelTreeItem* item) {
    if (item->m_children.empty())
        return;
    item->m_bWasExpanded = item->isExpanded();
    for (CSelTreeItem* child : item->m_children)
        RememberExpanded(child);
}

} // namespace

int CPIDSelTreeCtrl::SetSearchText(const std::string& text) {
    CItemSearch& search = m_state->search;
    const bool wasSearching = !search.IsEmpty();
    search.SetText(text);
    const bool searching = !search.IsEmpty();
    if (!wasSearching && !searching)
        return m_state->files;
    if (!wasSearching)
        for (CSelTreeItem* item : m_state->topLevel)
            RememberExpanded(item);

    QTreeWidgetItem* current = currentItem();
    int shown = 0;
    {
        // The view moves its current item off the children it loses; the
        // item chosen before is given back below when it still shows.
        const QSignalBlocker blocker(selectionModel());
        for (CSelTreeItem* item : m_state->topLevel)
            shown += Evaluate(item, search);
        QList<QTreeWidgetItem*> scratch;
        ApplyShown(invisibleRootItem(), m_state->topLevel, scratch);
        for (CSelTreeItem* item : m_state->topLevel)
            ApplyExpanded(item, searching);
    }
    // Listeners hear of the change once, as if the user had made it.
    QTreeWidgetItem* const target = current && current->treeWidget() == this ? current : nullptr;
    if (currentItem() != target) {
        setCurrentItem(target);
    } else if (target != current) {
        emit currentItemChanged(nullptr, current);
        emit itemSelectionChanged();
    }
    if (target) {
        if (!target->isSelected())
            target->setSelected(true);
        scrollToItem(target);
    }
    return shown;
}

const std::string& CPIDSelTreeCtrl::GetSearchText() const {
    return m_state->search.GetText();
}
