// Every message box, modal dialog run, file browse and popup menu of the
// module goes through here, so that tests can answer them without a modal loop.
#pragma once

#include <halvo/export.h>

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
class QDialog;
class QMenu;
class QWidget;

struct CMessageBoxRequest {
    QWidget* parent = nullptr;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

struct CFileBrowseRequest {
    QWidget* parent = nullptr;
    bool folder = false;          // a folder browse instead of a file open
    bool save = false;            // a file to save to (it need not exist)
    QString title;
    QString initialFolder;
    QString initialName;
    QString defaultSuffix;
    QStringList filters;          // "PID Master Files (*.tbl)", "All Files (*)"
    QString result;               // the chosen native path
};

class HALVO_COMPONENT_API CModalHandler {
public:
    virtual ~CModalHandler();
    virtual QMessageBox::StandardButton MessageBox(const CMessageBoxRequest& request) = 0;
    // Runs the dialog modally; returns QDialog::Accepted or QDialog::Rejected.
    virtual int RunDialog(QDialog* dialog) = 0;
    // True when the user chose a file or folder (request.result).
    virtual bool BrowseFile(CFileBrowseRequest& request) = 0;
    // The chosen action, or null.
    virtual QAction* PopupMenu(QMenu* menu, const QPoint& globalPos) = 0;
};

// The handler in force; the application's own (Qt's modal loops) by default.
HALVO_COMPONENT_API CModalHandler* ZaGetModalHandler();
// Installs a handler (null restores the default); returns the previous one.
HALVO_COMPONENT_API CModalHandler* ZaSetModalHandler(CModalHandler* handler);

HALVO_COMPONENT_API QMessageBox::StandardButton
ZaMessageBox(QWidget* parent, const QString& text, const QString& caption, QMessageBox::Icon icon,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok);
HALVO_COMPONENT_API int ZaDoModal(QDialog* dialog);
HALVO_COMPONENT_API bool ZaBrowseFile(CFileBrowseRequest& request);
HALVO_COMPONENT_API QAction* ZaPopupMenu(QMenu* menu, const QPoint& globalPos);
