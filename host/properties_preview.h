// The drawing preview and the details of the host's properties pane: it
// follows the library trees of the host's windows, showing the selected
// drawing's picture above the item's details; a volumetric model and a
// category show their details only.
#pragma once

#include <QPointer>
#include <QWidget>

class CDetailsPane;
class CFileWatch;
class CHalvoCtrl;
class CPreviewWidget;
class QMdiArea;
class QMdiSubWindow;
class QTreeWidgetItem;

class CPropertiesPreview : public QWidget {
    Q_OBJECT
public:
    explicit CPropertiesPreview(QWidget* parent = nullptr);

    // Follows every tree of the area's windows: their selection and focus.
    void Watch(QMdiArea* area);
    // The item of the tree: a drawing's picture and details, a model's or
    // a category's details.
    void ShowItem(CHalvoCtrl* tree, QTreeWidgetItem* item);

    CPreviewWidget* Preview() const { return m_preview; }
    CDetailsPane* DetailsPane() const { return m_details; }
    // Wide enough for a sheet's symbols to be made out.
    QSize sizeHint() const override;
    // The details shown, as lines of text.
    QString Details() const;

private:
    void Hook(CHalvoCtrl* tree);
    // Whether a change of the tree's current item is for the pane: not one
    // that another window's tree makes as it catches up with a change.
    bool Follows(CHalvoCtrl* tree) const;
    void HookWindow(QMdiSubWindow* window);
    void UpdateDetails();

    CPreviewWidget* m_preview = nullptr;
    CDetailsPane* m_details = nullptr;
    // The shown file, rewritten by another program, is shown anew.
    CFileWatch* m_fileWatch = nullptr;
    // The tree whose item is shown.
    QPointer<CHalvoCtrl> m_shown;
    QPointer<QMdiArea> m_area;
};
