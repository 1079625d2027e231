/*
 * The first hold turns off painting of the viewport, and while the count is above zero
 * doItemsLayout only notes the request; the last hold to end runs a noted layout once, then lets
 * painting resume.
 */
#include "tree/layout_hold.h"

#include <halvo/tree.h>

CLayoutHold::CLayoutHold(CHalvoCtrl* control) : m_control(control) {
    if (!m_control)
        return;
    // Rows laid out before the change are not painted while it runs.
    if (m_control->m_nLayoutHold++ == 0)
        m_control->viewport()->setUpdatesEnabled(false);
}

CLayoutHold::~CLayoutHold() {
    if (!m_control || --m_control->m_nLayoutHold > 0)
        return;
    if (m_control->m_bLayoutPending)
        m_control->doItemsLayout();
    m_control->viewport()->setUpdatesEnabled(true);
}

void CHalvoCtrl::doItemsLayout() {
    if (m_nLayoutHold > 0) {
        m_bLayoutPending = true;
        return;
    }
    m_bLayoutPending = false;
    QTreeWidget::doItemsLayout();
}
