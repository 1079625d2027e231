/*
 * Hosts views in an MDI subwindow and ties their end to that of their documents. LoadFrame creates
 * the view through OnCreateClient, InitialUpdateFrame titles, fills and shows the frame, and
 * closeEvent or DestroyWindow takes it down, detaching the views from their documents first. Views
 * are looked up as child widgets on each call, so there is no list to keep in step.
 */
#include <halvo/framework.h>

#include <QCloseEvent>
#include <QMdiArea>

IMPLEMENT_DYNAMIC(CMDIChildWnd, CObject)

CMDIChildWnd::CMDIChildWnd() {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CMDIChildWnd::~CMDIChildWnd() {
    // A frame deleted without DestroyWindow still lets go of its views.
    for (CView* view : GetViews()) {
        if (CDocument* doc = view->GetDocument())
            doc->RemoveView(view);
    }
}

bool CMDIChildWnd::LoadFrame(const CCreateStruct& cs, CCreateContext* context) {
    if (cs.cx > 0 && cs.cy > 0)
        resize(cs.cx, cs.cy);
    // OnCreateClient returns 0 only when a view could not be made; without a view class it returns
    // 1 and the frame stays empty.
    return OnCreateClient(cs, context) != 0;
}

int CMDIChildWnd::OnCreateClient(const CCreateStruct&, CCreateContext* context) {
    if (!context || !context->m_pNewViewClass)
        return 1;
    CView* view = CView::CreateView(context->m_pNewViewClass, context, this);
    if (!view)
        return 0;
    setWidget(view);
    return 1;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
    switch (nCmdShow) {
    case SW_HIDE:
        hide();
        return;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWNORMAL:
        showNormal();
        break;
    default:
        show();
        break;
    }
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
}

int CMDIChildWnd::DestroyWindow() {
    if (m_bDestroyed)
        return 0;
    // Set before the views are detached, so that a nested call from a closing document returns 0
    // above.
    m_bDestroyed = true;
    // Detaching the last view of a document closes that document.
    for (CView* view : GetViews()) {
        if (CDocument* doc = view->GetDocument())
            doc->RemoveView(view);
    }
    hide();
    if (QMdiArea* area = mdiArea())
        area->removeSubWindow(this);
    // Deletion waits for the event loop, because callers such as closeEvent are still running in
    // this object.
    deleteLater();
    return 1;
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* doc, bool makeVisible) {
    if (doc)
        setWindowTitle(QString::fromStdString(doc->GetTitle()));
    for (CView* view : GetViews())
        view->OnInitialUpdate();
    // -1 matches no case in ActivateFrame and so reaches its plain show().
    if (makeVisible)
        ActivateFrame(-1);
}

CDocument* CMDIChildWnd::GetActiveDocument() const {
    for (CView* view : GetViews()) {
        if (view->GetDocument())
            return view->GetDocument();
    }
    return nullptr;
}

std::vector<CView*> CMDIChildWnd::GetViews() const {
    const QList<CView*> found = findChildren<CView*>();
    return std::vector<CView*>(found.begin(), found.end());
}

void CMDIChildWnd::closeEvent(QCloseEvent* event) {
    // The frame goes through the document's close, so that the last window
    // of a document closes the document.
    event->ignore();
    CDocument* doc = GetActiveDocument();
    // With a second frame on the document, or no document, only this frame goes.
    if (doc && doc->GetFrames().size() == 1)
        doc->OnCloseDocument();
    else
        DestroyWindow();
}
