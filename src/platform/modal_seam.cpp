/*
 * Sends each modal request to the handler that g_handler points at. The Za functions are the entry
 * points: they pack or check their arguments and forward them, by default to the handler here that
 * runs Qt's own dialogs. The pointer is global, so swapping the handler changes the answers for
 * all callers at once.
 */
#include "platform/modal_seam.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>

CModalHandler::~CModalHandler() = default;

namespace {

class CApplicationModalHandler : public CModalHandler {
public:
    QMessageBox::StandardButton MessageBox(const CMessageBoxRequest& request) override {
        QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }

    int RunDialog(QDialog* dialog) override { return dialog->exec(); }

    bool BrowseFile(CFileBrowseRequest& request) override {
        // A folder browse ignores save, the filters, the initial name and the suffix.
        if (request.folder) {
            QString folder = QFileDialog::getExistingDirectory(request.parent, request.title, request.initialFolder);
            if (folder.isEmpty())
                return false;
            request.result = folder;
            return true;
        }
        QFileDialog dialog(request.parent, request.title, request.initialFolder);
        // AnyFile accepts a name that does not exist yet, which saving needs; opening insists on
        // an existing file.
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (!request.filters.isEmpty())
            dialog.setNameFilters(request.filters);
        if (!request.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.initialName.isEmpty())
            dialog.selectFile(request.initialName);
        // On cancel, request.result keeps what it held before.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.result = dialog.selectedFiles().first();
        return true;
    }

    QAction* PopupMenu(QMenu* menu, const QPoint& globalPos) override { return menu->exec(globalPos); }
};

CApplicationModalHandler g_applicationHandler;
// Not owned: a handler must stay alive for as long as it is installed.
CModalHandler* g_handler = &g_applicationHandler;

} // namespace

CModalHandler* ZaGetModalHandler() { return g_handler; }

CModalHandler* ZaSetModalHandler(CModalHandler* handler) {
    CModalHandler* previous = g_handler;
    // This keeps g_handler non-null, so the Za functions call through it unchecked. Passing the
    // returned pointer back in later restores the earlier handler.
    g_handler = handler ? handler : &g_applicationHandler;
    return previous;
}

QMessageBox::StandardButton ZaMessageBox(QWidget* parent, const QString& text, const QString& caption,
                                         QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    CMessageBoxRequest request;
    request.parent = parent;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.buttons = buttons;
    return g_handler->MessageBox(request);
}

// A null dialog counts as rejected and does not reach the handler.
int ZaDoModal(QDialog* dialog) { return dialog ? g_handler->RunDialog(dialog) : QDialog::Rejected; }

bool ZaBrowseFile(CFileBrowseRequest& request) { return g_handler->BrowseFile(request); }

QAction* ZaPopupMenu(QMenu* menu, const QPoint& globalPos) {
    return menu ? g_handler->PopupMenu(menu, globalPos) : nullptr;
}
