// What a clipboard block names, once checked against the live controls of the
// process: the source control, its item and the operation code.
#pragma once

#include "tree/clipboard_block.h"

#include <cstdint>
#include <optional>
#include <vector>

class CHalvoCtrl;
class QMimeData;
class QTreeWidgetItem;

struct CClipboardSource {
    CClipboardBlock block;
    CHalvoCtrl* control = nullptr;
    // The first of the items, which the block itself names.
    QTreeWidgetItem* item = nullptr;
    // Every item, in the order they were put there; one for a block of one.
    std::vector<QTreeWidgetItem*> items;
    // The handles of the items after the first, as the data carries them.
    std::vector<std::uint64_t> more;
};

// None unless the data carries a block whose control is a live CHalvoCtrl of
// this process, whose items still exist in it and whose code is known.
std::optional<CClipboardSource> ReadClipboardSource(const QMimeData* data);

// The item is one of the source items or lies below one: in the source control, or in
// another control that shows the same tree file (where the source item is
// found by its place).
bool PastesIntoItself(const CClipboardSource& source, const CHalvoCtrl& target, QTreeWidgetItem* item);

// Whether the target may take every source item with its subtree (AcceptsFilesOf).
bool AcceptsFilesOf(const CHalvoCtrl& target, const CClipboardSource& source);
// Whether every source item may leave its control (CanRemove), as a move takes it.
bool MayLeaveTheirControl(const CClipboardSource& source);
