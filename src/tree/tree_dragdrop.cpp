// Drag-and-drop of the library trees and their drop target.
#include <halvo/tree.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

CPIDOleDropTarget::CPIDOleDropTarget() = default;

CPIDOleDropTarget::~CPIDOleDropTarget() = default;

int CPIDOleDropTarget::Register(QWidget*) {
    return 0;
}

int CPIDOleDropTarget::OnDragEnter(QWidget*, const QMimeData*, int, const QPoint&) {
    return DROPEFFECT_NONE;
}

int CPIDOleDropTarget::OnDragOver(QWidget*, const QMimeData*, int, const QPoint&) {
    return DROPEFFECT_NONE;
}

void CPIDOleDropTarget::OnDragLeave(QWidget*) {}

int CPIDOleDropTarget::OnDrop(QWidget*, const QMimeData*, int, const QPoint&) {
    return 0;
}

int CHalvoCtrl::OnDragEnter(const QMimeData*, int, const QPoint&) {
    return DROPEFFECT_NONE;
}

int CHalvoCtrl::OnDragOver(const QMimeData*, int, const QPoint&) {
    return DROPEFFECT_NONE;
}

void CHalvoCtrl::OnDragLeave() {}

int CHalvoCtrl::OnDrop(const QMimeData*, int, const QPoint&) {
    return 0;
}

int CHalvoCtrl::IsValidDropTarget(QTreeWidgetItem*, const QMimeData*) {
    return 0;
}

void CHalvoCtrl::DoScrollOnDragOver(const QPoint&) {}

void CHalvoCtrl::OnBegindrag(QTreeWidgetItem*, long* result) {
    if (result)
        *result = 0;
}

void CHalvoCtrl::dragEnterEvent(QDragEnterEvent* event) {
    event->ignore();
}

void CHalvoCtrl::dragMoveEvent(QDragMoveEvent* event) {
    event->ignore();
}

void CHalvoCtrl::dragLeaveEvent(QDragLeaveEvent* event) {
    event->ignore();
}

void CHalvoCtrl::dropEvent(QDropEvent* event) {
    event->ignore();
}

void CHalvoCtrl::startDrag(Qt::DropActions) {}
