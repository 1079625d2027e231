#include "tree/tree_filter.h"

#include <halvo/tree.h>

#include <QAbstractItemModel>
#include <QSignalBlocker>

#include <string_view>
#include <unordered_set>

CTreeFilter::CTreeFilter(CHalvoCtrl* tree) : m_tree(tree) {
    // Whatever changes the items or their texts makes the list stale; it is
    // read again at the next keystroke.
    QAbstractItemModel* model = tree->model();
    const auto stale = [this] {
        m_built = false;
        // A list half read holds items that may be gone: it starts again.
        m_next.running = false;
    };
    m_connections = {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, stale),
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, stale),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, stale),
        QObject::connect(model, &QAbstractItemModel::modelReset, stale),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, stale),
        QObject::connect(model, &QAbstractItemModel::dataChanged, stale),
    };
}

CTreeFilter::~CTreeFilter() {
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

void CTreeFilter::StartBuild() {
    CBuild& next = m_next;
    next = CBuild();
    next.running = true;
    // Items the filter hid before the tree changed keep their state.
    // So do the categories it opened (the old items are only compared).
    for (const CEntry& entry : m_entries) {
        next.anyHidden = next.anyHidden || entry.hidden;
        if (entry.opened)
            next.opened.insert(entry.item);
    }
    // Depth first, parents before their children.
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        next.pending.emplace_back(m_tree->topLevelItem(i), -1);
}

bool CTreeFilter::BuildSome(std::chrono::steady_clock::time_point until) {
    CBuild& next = m_next;
    const CDroskTree& model = m_tree->GetLibraryTree();
    QTreeWidgetItem* const root = m_tree->GetRootItem();
    std::string haystack;
    for (int n = 1; !next.pending.empty(); ++n) {
        // The clock is read now and then, not per item.
        if (n % 512 == 0 && std::chrono::steady_clock::now() >= until)
            return false;
        const auto [item, parent] = next.pending.back();
        next.pending.pop_back();
        CEntry entry{item,
                     parent,
                     0,
                     0,
                     false,
                     item == root,
                     next.anyHidden && item->isHidden(),
                     true,
                     false,
                     !next.opened.empty() && next.opened.count(item) > 0};
        const CDroskTreeNode* node = model.FindNodeItem(m_tree->GetNode(item));
        if (node && node->GetNodeType() == DroskNodeFile) {
            entry.file = true;
            // The title is the key without its extension: the key covers it.
            CItemSearch::MakeHaystack(haystack, "", node->GetKey(), node->GetDisplayName(),
                                      node->GetEquipCode());
            entry.hayAt = static_cast<uint32_t>(next.haystacks.size());
            entry.hayLength = static_cast<uint32_t>(haystack.size());
            next.haystacks += haystack;
        }
        const auto at = static_cast<int32_t>(next.entries.size());
        next.entries.push_back(entry);
        for (int c = item->childCount() - 1; c >= 0; --c)
            next.pending.emplace_back(item->child(c), at);
    }
    m_entries.swap(next.entries);
    m_haystacks.swap(next.haystacks);
    next = CBuild();
    m_built = true;
    return true;
}

void CTreeFilter::Build() {
    if (!m_next.running)
        StartBuild();
    BuildSome(std::chrono::steady_clock::time_point::max());
}

bool CTreeFilter::PrepareSome(int milliseconds) {
    if (m_built)
        return true;
    if (!m_next.running)
        StartBuild();
    return BuildSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
}

int CTreeFilter::Apply() {
    // Bottom up: what matches, and which categories hold a match.
    for (CEntry& entry : m_entries)
        entry.holdsMatch = false;
    int matches = 0;
    for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e) {
        const bool match =
            e->file && m_search.Matches(std::string_view(m_haystacks).substr(e->hayAt, e->hayLength));
        matches += match ? 1 : 0;
        e->shown = match || e->holdsMatch || e->alwaysShown;
        if ((match || e->holdsMatch) && e->parent >= 0)
            m_entries[static_cast<std::size_t>(e->parent)].holdsMatch = true;
    }
    // Top down: only an item whose parent shows needs the right state; below
    // a hidden one the state is put right once the parent shows again.
    for (CEntry& entry : m_entries) {
        const bool parentShows = entry.parent < 0 || m_entries[static_cast<std::size_t>(entry.parent)].shown;
        if (parentShows && entry.hidden == entry.shown) {
            entry.item->setHidden(!entry.shown);
            entry.hidden = !entry.shown;
        }
    }
    for (CEntry& entry : m_entries)
        if (entry.holdsMatch && !entry.item->isExpanded()) {
            entry.item->setExpanded(true);
            entry.opened = true;
        }
    // The current item is never one the user cannot see: a command run by
    // a key would act on it unseen.
    QTreeWidgetItem* current = m_tree->currentItem();
    bool visible = current != nullptr;
    for (QTreeWidgetItem* at = current; at && visible; at = at->parent())
        visible = !at->isHidden();
    if (!visible) {
        QTreeWidgetItem* first = m_tree->GetRootItem();
        for (const CEntry& entry : m_entries) {
            if (entry.file && entry.shown) {
                first = entry.item;
                break;
            }
        }
        if (first)
            m_tree->setCurrentItem(first);
    }
    return matches;
}

void CTreeFilter::ShowAll() {
    for (CEntry& entry : m_entries) {
        if (entry.hidden) {
            entry.item->setHidden(false);
            entry.hidden = false;
        }
        if (entry.opened) {
            entry.item->setExpanded(false);
            entry.opened = false;
        }
    }
    if (!m_before.isEmpty())
        m_tree->RestoreViewState(m_before);
    m_before.clear();
}

int CTreeFilter::SetText(const std::string& text) {
    const bool was = IsActive();
    m_search.SetText(text);
    if (!was && !IsActive())
        return 0;
    if (!m_built)
        Build();
    if (!IsActive()) {
        ShowAll();
        return 0;
    }
    if (!was)
        m_before = m_tree->SaveViewState();
    return Apply();
}

int CTreeFilter::Reapply() {
    return IsActive() ? SetText(std::string(GetText())) : 0;
}
