// What a clipboard block names, once checked against the live controls of the
// process: the source control, its item and the operation code.
#pragma once

#include "tree/clipboard_block.h"

#include <optional>

class CHalvoCtrl;
class QMimeData;
class QTreeWidgetItem;

struct CClipboardSource {
    CClipboardBlock block;
    CHalvoCtrl* control = nullptr;
    QTreeWidgetItem* item = nullptr;
};

// None unless the data carries a block whose control is a live CHalvoCtrl of
// this process, whose item still exists in it and whose code is known.
std::optional<CClipboardSource> ReadClipboardSource(const QMimeData* data);

// The item is the source item or lies below it: in the source control, or in
// another control that shows the same tree file (where the source item is
// found by its place).
bool PastesIntoItself(const CClipboardSource& source, const CHalvoCtrl& target, QTreeWidgetItem* item);
