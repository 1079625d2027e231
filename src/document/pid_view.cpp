/*
 * Shows one tree pane of a library window, with a filter bar above it when that is open. OnCreate
 * sets up the tree first, because the column and filter helpers are handed a pointer to it.
 * OnInitialUpdate then fills the tree from the document's record, so the view type must be set by
 * then: 1 takes the user fields, 2 the system fields, and another value leaves the tree unfilled.
 * Resizing and toggling the bar both end in LayOut.
 */
#include <halvo/document.h>

#include "tree/tree_columns.h"
#include "tree/tree_filter_bar.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CPIDView, CView)

CPIDView::CPIDView() = default;

CPIDView::~CPIDView() = default;

int CPIDView::OnCreate() {
    if (CView::OnCreate() == -1)
        return -1;
    m_wndTree.setParent(this);
    m_wndTree.setGeometry(0, 0, 0, 0);
    m_wndTree.OnCreate();
    m_wndTree.show();
    // Ctrl- and Shift-click select several items in the library window.
    m_wndTree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pColumns = new CTreeColumns(&m_wndTree);
    m_pFilterBar = new CTreeFilterBar(&m_wndTree, this);
    connect(m_pFilterBar, &CTreeFilterBar::Toggled, this, [this] { LayOut(width(), height()); });
    return 0;
}

void CPIDView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    auto* doc = dynamic_cast<CPIDDoc*>(GetDocument());
    if (!doc)
        return;
    const HALVODOCDATA& d = *doc->GetData();
    if (m_nViewType == 1)
        m_wndTree.CreateTree(d.szUserMasterFile, d.szUserPath, d.szUserTitle, d.bUserReadOnly, d.pfnNotify,
                             d.nLibraryKind);
    else if (m_nViewType == 2)
        m_wndTree.CreateTree(d.szSysMasterFile, d.szSysPath, d.szSysTitle, d.bSysReadOnly, d.pfnNotify,
                             d.nLibraryKind);
    if (m_pColumns)
        m_pColumns->Load();
}

void CPIDView::OnDraw(QPainter*) {}

void CPIDView::OnSize(int type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    LayOut(cx, cy);
}

void CPIDView::LayOut(int cx, int cy) {
    // isHidden tells only whether the bar itself was hidden; isVisible would also be false while
    // the window is not yet shown.
    const int bar = m_pFilterBar && !m_pFilterBar->isHidden() ? m_pFilterBar->sizeHint().height() : 0;
    if (bar)
        m_pFilterBar->setGeometry(0, 0, cx, bar);
    // A bar of 30 in a view 20 high leaves the tree height 0, not -10.
    m_wndTree.setGeometry(0, bar, cx, std::max(0, cy - bar));
    m_wndTree.update();
}

QSize CPIDView::sizeHint() const {
    return m_wndTree.sizeHint();
}

void CPIDView::OpenFilter(const QString& text) {
    if (!m_pFilterBar)
        return;
    m_pFilterBar->Open();
    if (!text.isEmpty()) {
        m_pFilterBar->setText(text);
        m_pFilterBar->ApplyNow();
    }
}
