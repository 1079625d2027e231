#include "properties_preview.h"

#include "details_pane.h"
#include "file_watch.h"
#include "item_details.h"
#include "platform/file_system.h"
#include "preview/preview_widget.h"

#include <halvo/tree.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that marks a tree as connected; the mark lives on the tree itself,
// so no list of trees has to be kept.
const char kHooked[] = "halvoPreviewHooked";

} // namespace

CPropertiesPreview::CPropertiesPreview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = new CPreviewWidget(this);
    m_preview->setObjectName(QStringLiteral("DrawingPreview"));
    m_preview->SetPlaceholder(QStringLiteral("Select a drawing to see its preview."));
    m_details = new CDetailsPane(this);
    layout->addWidget(m_preview);
    layout->addWidget(m_details);
    connect(m_preview, &CPreviewWidget::PreviewChanged, this, &CPropertiesPreview::UpdateDetails);
    m_fileWatch = new CFileWatch(this);
    connect(m_fileWatch, &CFileWatch::Changed, this, [this] {
        if (m_shown)
            ShowItem(m_shown, m_shown->currentItem());
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only the library windows' trees: not one inside a dialog they open.
        if (auto* tree = qobject_cast<CHalvoCtrl*>(now); tree && m_area && m_area->isAncestorOf(tree)) {
            Hook(tree);
            ShowItem(tree, tree->currentItem());
        }
    });
}

void CPropertiesPreview::Watch(QMdiArea* area) {
    m_area = area;
    connect(area, &QMdiArea::subWindowActivated, this, &CPropertiesPreview::HookWindow);
}

void CPropertiesPreview::HookWindow(QMdiSubWindow* window) {
    // Qt passes null here when no subwindow is active any more.
    if (!window)
        return;
    for (CHalvoCtrl* tree : window->findChildren<CHalvoCtrl*>())
        Hook(tree);
}

void CPropertiesPreview::Hook(CHalvoCtrl* tree) {
    if (tree->property(kHooked).toBool())
        return;
    tree->setProperty(kHooked, true);
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, tree](QTreeWidgetItem* current, QTreeWidgetItem*) {
                // Another window catching up with a change gives its own item back,
                // which is not what the user looks at.
                if (Follows(tree))
                    ShowItem(tree, current);
            });
    // A paste, a rename or an edit changes what the shown item's details say.
    connect(tree, &CHalvoCtrl::TreeChanged, this, [this, tree] {
        if (m_shown == tree)
            ShowItem(tree, tree->currentItem());
    });
}

bool CPropertiesPreview::Follows(CHalvoCtrl* tree) const {
    return !m_shown || m_shown == tree || !tree->IsCatchingUp();
}

void CPropertiesPreview::ShowItem(CHalvoCtrl* tree, QTreeWidgetItem* item) {
    // Volumetric models have no picture.
    m_shown = tree;
    const bool drawings = !tree || tree->GetLibraryKind() != HALVO_LIBRARY_VM;
    m_preview->setVisible(drawings);
    const CItemDetails details = tree ? DescribeItem(*tree, item) : CItemDetails();
    m_details->Show(details);
    m_preview->SetFile(drawings && details.kind == CItemDetails::File ? details.nativePath : QString());
    m_fileWatch->SetFile(details.kind == CItemDetails::File ? details.nativePath : QString());
    UpdateDetails();
}

QSize CPropertiesPreview::sizeHint() const {
    return QSize(420, QWidget::sizeHint().height());
}

QString CPropertiesPreview::Details() const {
    return m_details->Text();
}

// Visibility is asked relative to this widget, so the result does not depend on the pane itself
// being on screen.
void CPropertiesPreview::UpdateDetails() {
    // The sheet of the drawing shown, once the preview has read it.
    const bool shown = m_preview->isVisibleTo(this) && !m_preview->File().isEmpty();
    m_details->SetSheet(shown ? m_preview->Summary() : QString());
}
