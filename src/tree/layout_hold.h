// Holds a tree's item layout while one long change inserts or removes many
// items. The view lays out every open row after each item it is told of;
// with a large category open that is a walk of all its rows per item, and
// a change of thousands of items would take minutes. Held, the view lays
// out once, when the last hold ends, and shows nothing stale meanwhile.
#pragma once

#include <QPointer>

class CHalvoCtrl;

class CLayoutHold {
public:
    explicit CLayoutHold(CHalvoCtrl* control);
    ~CLayoutHold();
    CLayoutHold(const CLayoutHold&) = delete;
    CLayoutHold& operator=(const CLayoutHold&) = delete;

private:
    QPointer<CHalvoCtrl> m_control;
};
