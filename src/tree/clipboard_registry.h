// The live library trees of the process and the items they hand out to the
// clipboard. A block names a control and an item by handles issued here; a
// handle is never reused, so a block from another process, a closed window or
// a deleted item resolves to nothing, and no stored number is ever taken for
// a pointer.
#pragma once

#include <QHash>
#include <QMetaObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class CClipboardRegistry {
public:
    static CClipboardRegistry& Instance();

    // The control's handle, registering it on first use.
    std::uint64_t ControlHandle(QTreeWidget* control);
    // Forgets the control and every handle of its items.
    void Unregister(QTreeWidget* control);
    bool IsRegistered(const QTreeWidget* control) const;
    // Repaints every registered control: what the clipboard holds changed,
    // and a cut item is drawn faded.
    void RepaintControls() const;

    // The handle of an item of the control; 0 for a null item or one that
    // belongs to no control or to another.
    std::uint64_t ItemHandle(QTreeWidget* control, QTreeWidgetItem* item);

    struct CResolved {
        QTreeWidget* control = nullptr;
        QTreeWidgetItem* item = nullptr;
    };
    // The live control and item the handles name, or none.
    std::optional<CResolved> Resolve(std::uint64_t control, std::uint64_t item) const;

    // The items of the control that have handles, and giving a handle to
    // another item: a control that reloads its items keeps what the
    // clipboard names.
    std::vector<std::pair<std::uint64_t, QTreeWidgetItem*>> ItemsOf(QTreeWidget* control) const;
    void Rebind(QTreeWidget* control, std::uint64_t handle, QTreeWidgetItem* item);

private:
    struct CEntry;
    CClipboardRegistry() = default;
    void DropSubtree(CEntry& entry, QTreeWidgetItem* item);

    QHash<std::uint64_t, std::shared_ptr<CEntry>> m_byHandle;
    QHash<const QTreeWidget*, std::uint64_t> m_byControl;
    std::uint64_t m_nextItem = 1;
};
