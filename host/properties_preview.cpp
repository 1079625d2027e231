#include "properties_preview.h"

#include "platform/file_system.h"
#include "preview/preview_widget.h"

#include <halvo/tree.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

const char kHooked[] = "halvoPreviewHooked";

QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

} // namespace

CPropertiesPreview::CPropertiesPreview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = new CPreviewWidget(this);
    m_preview->setObjectName(QStringLiteral("DrawingPreview"));
    m_preview->SetPlaceholder(QStringLiteral("Select a drawing to see its preview."));
    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("FileDetails"));
    m_details->setWordWrap(true);
    m_details->setTextFormat(Qt::RichText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_preview);
    layout->addWidget(m_details);
    connect(m_preview, &CPreviewWidget::PreviewChanged, this, &CPropertiesPreview::UpdateDetails);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (auto* tree = qobject_cast<CHalvoCtrl*>(now)) {
            Hook(tree);
            ShowItem(tree, tree->currentItem());
        }
    });
}

void CPropertiesPreview::Watch(QMdiArea* area) {
    connect(area, &QMdiArea::subWindowActivated, this, &CPropertiesPreview::HookWindow);
}

void CPropertiesPreview::HookWindow(QMdiSubWindow* window) {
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
            [this, tree](QTreeWidgetItem* current, QTreeWidgetItem*) { ShowItem(tree, current); });
}

void CPropertiesPreview::ShowItem(CHalvoCtrl* tree, QTreeWidgetItem* item) {
    // Volumetric models have no picture.
    const bool drawings = !tree || tree->GetLibraryKind() != HALVO_LIBRARY_VM;
    m_preview->setVisible(drawings);
    std::string path, description, symbol, type;
    if (!tree || !item || !tree->GetProperties(item, path, description, symbol, type)) {
        m_fileDetails.clear();
        m_preview->SetFile(QString());
        UpdateDetails();
        return;
    }
    const QString native = CFileSystem::NativePath(path);
    const QFileInfo info(native);
    QStringList lines;
    lines << QStringLiteral("<b>%1</b>").arg(info.fileName().toHtmlEscaped());
    if (!symbol.empty() || !type.empty())
        lines << QStringLiteral("Symbol %1, type %2").arg(Escaped(symbol), Escaped(type));
    if (info.isFile()) {
        const QLocale locale;
        lines << QStringLiteral("%1, modified %2")
                     .arg(locale.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat),
                          locale.toString(info.lastModified(), QLocale::ShortFormat).toHtmlEscaped());
    } else {
        lines << QStringLiteral("The file is missing from the library folder.");
    }
    m_fileDetails = lines.join(QStringLiteral("<br>"));
    m_preview->SetFile(drawings ? native : QString());
    UpdateDetails();
}

QSize CPropertiesPreview::sizeHint() const {
    return QSize(420, QWidget::sizeHint().height());
}

QString CPropertiesPreview::Details() const {
    return m_details->text();
}

void CPropertiesPreview::UpdateDetails() {
    QString text = m_fileDetails;
    const QString summary = m_preview->Summary();
    if (!text.isEmpty() && m_preview->isVisibleTo(this) && !summary.isEmpty())
        text += QStringLiteral("<br>Sheet %1").arg(summary.toHtmlEscaped());
    m_details->setText(text);
    m_details->setVisible(!text.isEmpty());
}
