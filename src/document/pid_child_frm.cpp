#include <halvo/component.h>
#include <halvo/document.h>

#include "document/pane_splitter.h"
#include "tree/tree_undo.h"

#include <QList>
#include <QSplitter>
#include <QUndoStack>

#include <algorithm>

namespace {

const char kStatesKey[] = "Settings\\WindowStates";
const char kFrameKey[] = "Settings\\WindowStates\\PIDWnd";

// Exactly 1 asks for the layout to be restored and saved.
bool SavesWindowStates() {
    int value = 0;
    return ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, kStatesKey, "SaveWindowStates", &value) &&
           value == 1;
}

} // namespace

IMPLEMENT_DYNCREATE(CPIDChildFrm, CMDIChildWnd)

CPIDChildFrm::CPIDChildFrm() : m_pUndoStack(new QUndoStack(this)) {
    // Steps hold only what changed; a long session still keeps its memory bounded.
    m_pUndoStack->setUndoLimit(500);
}

CPIDChildFrm::~CPIDChildFrm() = default;

CPIDView* CPIDChildFrm::GetPane(int column) const {
    if (!m_wndSplitter || column < 0 || column >= m_wndSplitter->count())
        return nullptr;
    return qobject_cast<CPIDView*>(m_wndSplitter->widget(column));
}

int CPIDChildFrm::GetLeftPaneWidth() const {
    return m_wndSplitter ? static_cast<CPaneSplitter*>(m_wndSplitter)->WantedLeftWidth() : 0;
}

void CPIDChildFrm::SetLeftPaneWidth(int width) {
    if (m_wndSplitter)
        static_cast<CPaneSplitter*>(m_wndSplitter)->SetWantedLeftWidth(width);
}

int CPIDChildFrm::Undo() {
    return UndoTreeStep(m_pUndoStack);
}

int CPIDChildFrm::Redo() {
    return RedoTreeStep(m_pUndoStack);
}

int CPIDChildFrm::OnCreateClient(const CCreateStruct& cs, CCreateContext* context) {
    auto* splitter = new CPaneSplitter(this);
    m_wndSplitter = splitter;
    m_wndSplitter->setObjectName(QStringLiteral("PIDSplitter"));
    CView* left = CView::CreateView(RUNTIME_CLASS(CPIDView), context, m_wndSplitter);
    CView* right = left ? CView::CreateView(RUNTIME_CLASS(CPIDView), context, m_wndSplitter) : nullptr;
    if (!left || !right) {
        delete m_wndSplitter; // takes a view already made with it
        m_wndSplitter = nullptr;
        return 0;
    }
    m_wndSplitter->addWidget(left);
    m_wndSplitter->addWidget(right);
    // As in a static splitter, the left column keeps its width and the
    // right one takes what the frame gains or loses.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    // Neither pane gets too narrow to read, however small the window.
    left->setMinimumWidth(splitter->PaneMinimum());
    right->setMinimumWidth(splitter->PaneMinimum());
    const int half = cs.cx / 2;
    m_wndSplitter->setSizes({half, std::max(0, cs.cx - half)});
    splitter->SetWantedLeftWidth(half);
    setWidget(m_wndSplitter);
    static_cast<CPIDView*>(left)->SetViewType(1);
    static_cast<CPIDView*>(right)->SetViewType(2);
    // Both panes' edits go on the window's one undo stack.
    static_cast<CPIDView*>(left)->GetTreeCtrl().SetUndoStack(m_pUndoStack);
    static_cast<CPIDView*>(right)->GetTreeCtrl().SetUndoStack(m_pUndoStack);
    return 1;
}

void CPIDChildFrm::ActivateFrame(int nCmdShow) {
    CMDIChildWnd::ActivateFrame(m_bFirstActivate ? SW_SHOWMAXIMIZED : nCmdShow);
    if (!m_bFirstActivate)
        return;
    int left = 0;
    if (m_wndSplitter && SavesWindowStates() &&
        ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, kFrameKey, "LeftPane", &left))
        SetLeftPaneWidth(std::max(0, left));
    m_bFirstActivate = 0;
}

int CPIDChildFrm::DestroyWindow() {
    // A frame that was never shown has no layout of the user's to keep; its
    // default width must not replace the saved one.
    // The width the user gave the left pane, not what a small window left of it.
    if (m_wndSplitter && !m_bFirstActivate && !IsDestroyed() && SavesWindowStates())
        ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, kFrameKey, "LeftPane", GetLeftPaneWidth());
    return CMDIChildWnd::DestroyWindow();
}
