/*
 * Issues numbers for trees and their items and turns them back into pointers while both still
 * exist. ControlHandle makes an entry per tree and listens to its model, so that items lose their
 * handles before they leave the tree. ItemHandle fills the entry, Resolve reads it and Unregister
 * ends it. Around a reload, ItemsOf must be called before the items go, because their removal
 * empties the entry; Rebind then gives the old numbers to the new items.
 */
#include "tree/clipboard_registry.h"

#include <QAbstractItemModel>
#include <QRandomGenerator>
#include <QTreeWidget>

// The two maps are inverses of each other and must change together: a pair left in only one would
// let a handle resolve to a deleted item, or an item keep a dead handle.
struct CClipboardRegistry::CEntry {
    QTreeWidget* control = nullptr;
    QHash<std::uint64_t, QTreeWidgetItem*> items;
    QHash<const QTreeWidgetItem*, std::uint64_t> handles;
    QMetaObject::Connection removed;
    QMetaObject::Connection reset;
    QMetaObject::Connection destroyed;
};

CClipboardRegistry& CClipboardRegistry::Instance() {
    static CClipboardRegistry registry;
    return registry;
}

std::uint64_t CClipboardRegistry::ControlHandle(QTreeWidget* control) {
    if (!control)
        return 0;
    const auto found = m_byControl.constFind(control);
    if (found != m_byControl.constEnd())
        return found.value();

    // Random handles: another process's trees cannot name ours by chance.
    std::uint64_t handle = 0;
    // 0 is drawn again because it means no handle throughout the class.
    while (handle == 0 || m_byHandle.contains(handle))
        handle = QRandomGenerator::system()->generate64();

    auto entry = std::make_shared<CEntry>();
    entry->control = control;
    // The model's lambdas hold this plain pointer, which is valid only as long as the entry is;
    // Unregister cuts the connections before the entry goes.
    CEntry* raw = entry.get();
    QAbstractItemModel* model = control->model();
    // This signal comes while the rows are still in the tree, so the items can still be reached by
    // index. It is also sent when an item is only taken out, so a moved item loses its handle too.
    entry->removed = QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved,
                                      [this, raw](const QModelIndex& parent, int first, int last) {
                                          if (raw->handles.isEmpty())
                                              return;
                                          // An invalid parent index stands for the top level,
                                          // whose items are children of the invisible root.
                                          QTreeWidgetItem* parentItem =
                                              parent.isValid() ? raw->control->itemFromIndex(parent)
                                                               : raw->control->invisibleRootItem();
                                          if (!parentItem)
                                              return;
                                          for (int row = first; row <= last; ++row)
                                              DropSubtree(*raw, parentItem->child(row));
                                      });
    // A reset names no rows, so all the items' handles go at once. The control keeps its own
    // handle.
    entry->reset = QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, [raw]() {
        raw->items.clear();
        raw->handles.clear();
    });
    // A safety net only: controls unregister from their own destructor.
    entry->destroyed =
        QObject::connect(control, &QObject::destroyed, [this, control]() { Unregister(control); });

    m_byHandle.insert(handle, entry);
    m_byControl.insert(control, handle);
    return handle;
}

// May run while the control is being destroyed, so the pointer serves only as a key and is never
// followed. A second call finds nothing and returns.
void CClipboardRegistry::Unregister(QTreeWidget* control) {
    const auto found = m_byControl.find(control);
    if (found == m_byControl.end())
        return;
    // Copied out first, because erasing ends the iterator.
    const std::uint64_t handle = found.value();
    m_byControl.erase(found);
    // The local pointer keeps the entry alive until its connections are cut.
    const std::shared_ptr<CEntry> entry = m_byHandle.take(handle);
    if (entry) {
        QObject::disconnect(entry->removed);
        QObject::disconnect(entry->reset);
        QObject::disconnect(entry->destroyed);
    }
}

bool CClipboardRegistry::IsRegistered(const QTreeWidget* control) const {
    return m_byControl.contains(control);
}

void CClipboardRegistry::RepaintControls() const {
    for (auto it = m_byControl.constBegin(); it != m_byControl.constEnd(); ++it)
        const_cast<QTreeWidget*>(it.key())->viewport()->update();
}

std::uint64_t CClipboardRegistry::ItemHandle(QTreeWidget* control, QTreeWidgetItem* item) {
    if (!control || !item || item->treeWidget() != control)
        return 0;
    // Registers the control if needed. The reference outlives the temporary pointer because
    // m_byHandle still holds the entry.
    CEntry& entry = *m_byHandle.value(ControlHandle(control));
    const auto found = entry.handles.constFind(item);
    if (found != entry.handles.constEnd())
        return found.value();
    // One counter serves all controls, so no two items of the process ever get the same number.
    const std::uint64_t handle = m_nextItem++;
    entry.handles.insert(item, handle);
    entry.items.insert(handle, item);
    return handle;
}

std::optional<CClipboardRegistry::CResolved> CClipboardRegistry::Resolve(std::uint64_t control,
                                                                         std::uint64_t item) const {
    if (control == 0 || item == 0)
        return std::nullopt;
    const std::shared_ptr<CEntry> entry = m_byHandle.value(control);
    if (!entry)
        return std::nullopt;
    QTreeWidgetItem* found = entry->items.value(item, nullptr);
    if (!found)
        return std::nullopt;
    return CResolved{entry->control, found};
}

std::vector<std::pair<std::uint64_t, QTreeWidgetItem*>>
CClipboardRegistry::ItemsOf(QTreeWidget* control) const {
    std::vector<std::pair<std::uint64_t, QTreeWidgetItem*>> items;
    // An unregistered control gives 0, which is never issued, so the entry is null and the list
    // empty.
    const std::shared_ptr<CEntry> entry = m_byHandle.value(m_byControl.value(control));
    if (entry)
        for (auto it = entry->items.constBegin(); it != entry->items.constEnd(); ++it)
            items.emplace_back(it.key(), it.value());
    return items;
}

void CClipboardRegistry::Rebind(QTreeWidget* control, std::uint64_t handle, QTreeWidgetItem* item) {
    const std::shared_ptr<CEntry> entry = m_byHandle.value(m_byControl.value(control));
    // Only numbers already issued are taken: with m_nextItem at 5, those are 1 to 4. The handle
    // need not name an item at the moment, as after a reload.
    if (!entry || !item || item->treeWidget() != control || handle == 0 || handle >= m_nextItem)
        return;
    // Both old pairs are undone before the new one is made. If 3 names A and 7 names B, rebinding
    // 3 to B leaves A without a handle, 7 resolving to nothing and 3 naming B. If the item already
    // has this handle, this step removes its reverse entry, so the next one finds 0 and leaves the
    // maps alone.
    if (QTreeWidgetItem* old = entry->items.value(handle, nullptr))
        entry->handles.remove(old);
    if (const std::uint64_t other = entry->handles.value(item, 0))
        entry->items.remove(other);
    entry->items.insert(handle, item);
    entry->handles.insert(item, handle);
}

void CClipboardRegistry::DropSubtree(CEntry& entry, QTreeWidgetItem* item) {
    if (!item)
        return;
    const auto found = entry.handles.find(item);
    if (found != entry.handles.end()) {
        entry.items.remove(found.value());
        entry.handles.erase(found);
    }
    // The model reports only the top rows of a removal, and a child can have a handle when its
    // parent has none, so the whole subtree is walked either way.
    for (int i = 0; i < item->childCount(); ++i)
        DropSubtree(entry, item->child(i));
}
