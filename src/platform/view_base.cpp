/*
 * Creates views from their runtime class. Qt's paint and resize events reach them through the
 * OnDraw and OnSize hooks, which do nothing unless overridden. A view joins its document in
 * CreateView and leaves it in the destructor.
 */
#include <halvo/framework.h>

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

IMPLEMENT_DYNAMIC(CView, CObject)

CView::CView() = default;

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CMDIChildWnd* CView::GetParentFrame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(w))
            return frame;
    }
    return nullptr;
}

CView* CView::CreateView(const CRuntimeClass* viewClass, CCreateContext* context, QWidget* parent) {
    if (!viewClass)
        return nullptr;
    CObject* object = viewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(object);
    if (!view) {
        // Also reached with a null object, where delete does nothing.
        delete object;
        return nullptr;
    }
    // Parented first, so that OnCreate can already find its frame.
    view->setParent(parent);
    if (view->OnCreate() == -1) {
        delete view;
        return nullptr;
    }
    // Comes after OnCreate, so a view that fails there is not added here.
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(view);
    return view;
}

int CView::OnCreate() {
    return 0;
}

void CView::OnInitialUpdate() {
    update();
}

void CView::OnDraw(QPainter*) {}

void CView::OnSize(int, int, int) {}

void CView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnDraw(&painter);
}

void CView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize(0, event->size().width(), event->size().height());
}
