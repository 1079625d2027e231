// The drawing preview of the host's properties pane: it follows the library
// trees of the host's windows, showing the selected drawing's picture and a
// few details of the file; a volumetric model shows its details only.
#pragma once

#include <QWidget>

class CHalvoCtrl;
class CPreviewWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTreeWidgetItem;

class CPropertiesPreview : public QWidget {
    Q_OBJECT
public:
    explicit CPropertiesPreview(QWidget* parent = nullptr);

    // Follows every tree of the area's windows: their selection and focus.
    void Watch(QMdiArea* area);
    // The item of the tree: a drawing's picture and details, a model's
    // details, nothing for a category or the root.
    void ShowItem(CHalvoCtrl* tree, QTreeWidgetItem* item);

    CPreviewWidget* Preview() const { return m_preview; }
    // Wide enough for a sheet's symbols to be made out.
    QSize sizeHint() const override;
    QString Details() const;

private:
    void Hook(CHalvoCtrl* tree);
    void HookWindow(QMdiSubWindow* window);
    void UpdateDetails();

    CPreviewWidget* m_preview = nullptr;
    QLabel* m_details = nullptr;
    QString m_fileDetails; // of the file shown, before the preview's line
};
