// Clipboard of the library trees: cut, copy, paste and duplicate.
#include <halvo/tree.h>

#include <QKeyEvent>
#include <QMimeData>

QMimeData* CHalvoCtrl::m_pOleDataSource = nullptr;

void CHalvoCtrl::InitClipboard() {}

void CHalvoCtrl::ReleaseClipboard() {}

bool CHalvoCtrl::HandleClipboardKey(QKeyEvent*) {
    return false;
}

int CHalvoCtrl::DoCut(QTreeWidgetItem*) {
    return 0;
}

int CHalvoCtrl::DoCopy(QTreeWidgetItem*, int) {
    return 0;
}

int CHalvoCtrl::DoPaste(QTreeWidgetItem*) {
    return 0;
}

int CHalvoCtrl::DoDuplicate(QTreeWidgetItem*) {
    return 0;
}

int CHalvoCtrl::CanPaste(QTreeWidgetItem*) {
    return 0;
}

int CHalvoCtrl::CanMoveOnDrag() {
    return 0;
}

QByteArray CHalvoCtrl::GetGlobalCopyData() {
    return QByteArray();
}

void CHalvoCtrl::SetOperation(int) {}

void CHalvoCtrl::CopyTree(QTreeWidgetItem*, QTreeWidgetItem*, CHalvoCtrl*, int) {}
