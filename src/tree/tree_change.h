// One change of a library tree as a read-modify-write of its tree file:
// under the file's lock, the control first catches up with what another
// window or program saved since it read the file, then the operation
// changes what is current, and the change is saved once when the outermost
// change ends. Items the operation works on are tracked across the reload.
#pragma once

#include "tree/tree_view_state.h"

#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

class CHalvoCtrl;
class QTreeWidgetItem;
class QWidget;

// Tells the user that the tree file could not be saved: failure, a message
// naming the file, or by default one saying that the change was not made.
void ReportTreeSaveFailure(QWidget* owner, const std::string& treeFile, const QString& failure = QString());

struct CTrackedItem {
    QTreeWidgetItem* item = nullptr;
    CItemPath path;
    // The all-files folder standing in for the root of a tree file that did
    // not load: the root, once there is one.
    bool standInRoot = false;
};

// Each of the items, as a change or a catch-up takes them.
std::vector<CTrackedItem*> PointersTo(std::vector<CTrackedItem>& items);

// Marks the control busy for the span of an operation: a dialog, menu or
// drag it runs lets events through, and a reload then would pull the items
// from under it. A look at the tree file asked for meanwhile waits.
class CTreeBusy {
public:
    explicit CTreeBusy(CHalvoCtrl* control);
    ~CTreeBusy();
    CTreeBusy(const CTreeBusy&) = delete;
    CTreeBusy& operator=(const CTreeBusy&) = delete;

private:
    CHalvoCtrl* m_control;
};

class CTreeChange {
public:
    CTreeChange(CHalvoCtrl* control, std::initializer_list<CTrackedItem*> tracked = {});
    CTreeChange(CHalvoCtrl* control, const std::vector<CTrackedItem*>& tracked);
    // Saves when the operation asked for it (CHalvoCtrl::Save) and this is
    // the outermost change, then releases the lock.
    ~CTreeChange();
    CTreeChange(const CTreeChange&) = delete;
    CTreeChange& operator=(const CTreeChange&) = delete;

    // False when the change cannot be made (the user has been told why).
    bool IsOpen() const { return m_open; }
    // Open, and the tracked item is still there (else the user is told it is gone).
    bool Finds(const CTrackedItem& tracked);
    // The control's items were made anew (a reload, or the first root of a
    // library): items the operation holds other than the tracked ones are gone.
    bool Rebuilt() const { return m_rebuilt; }

    // Saves the change now when this is the outermost change (an inner one
    // leaves the save to it). False when the tree file could not be saved:
    // the user has been told (ReportTreeSaveFailure), the file is as it was,
    // and when the change ends the control shows what the file holds. The
    // operation then gives back what it did outside the tree and gives 0.
    bool Save(const QString& failure = QString());

private:
    // Brings the files a killed operation on this tree left noted in its
    // journal in line with the tree file as it is now.
    void FinishJournal(const std::vector<CTrackedItem*>& tracked);

    CHalvoCtrl* m_control;
    CTreeBusy m_busy;
    bool m_outer = false;
    bool m_open = false;
    bool m_rebuilt = false;
    bool m_failed = false;
};
