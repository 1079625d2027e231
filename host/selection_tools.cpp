/*
 * Connects three menu entries to the library's file chooser calls. Each entry asks for a component
 * code through AskComponentCode, hands it to the library together with fixed buffers for the
 * answer, and reports the outcome in the status bar. The codes live in one shared record, so an
 * entry proposes what was last entered for its kind.
 */
#include "selection_tools.h"

#include "platform/modal_seam.h"

#include <halvo/halvo.h>

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

#include <memory>

namespace {

// Size in bytes of each result buffer; it is passed with the buffer so that the call knows the
// room it has.
constexpr int kPathLength = 260;

// The component codes last asked for, so that a second pick starts there.
struct CComponentCodes {
    QString drawing = QStringLiteral("EPMPCENT");
    QString model = QStringLiteral("EHEXSHELL");
};

// The code is a reference into the shared record: an accepted entry is remembered even when no
// file is chosen afterwards.
void ChooseFile(QMainWindow* window, bool vm, QString& code) {
    if (!AskComponentCode(
            window, vm ? QStringLiteral("Select Volumetric Model File") : QStringLiteral("Select P&ID File"),
            code))
        return;
    // Held in a named variable because constData points into it and must stay valid during the
    // call.
    const QByteArray component = code.toUtf8();
    char path[kPathLength] = {};
    const int chosen = vm ? HalvoDoSelectionVM(component.constData(), path, kPathLength)
                          : HalvoDoSelection(component.constData(), path, kPathLength);
    window->statusBar()->showMessage(chosen ? QStringLiteral("Selected %1").arg(QString::fromUtf8(path))
                                            : QStringLiteral("No file selected for %1").arg(code));
}

void NewModelFile(QMainWindow* window, QString& code) {
    if (!AskComponentCode(window, QStringLiteral("New Volumetric Model File"), code))
        return;
    const QByteArray component = code.toUtf8();
    // Both buffers start zeroed, so they read as empty strings if nothing is written to them.
    char path[kPathLength] = {};
    char description[kPathLength] = {};
    const int made = HalvoDoNewVMFile(component.constData(), path, kPathLength, description, kPathLength);
    QString message = QStringLiteral("No file made for %1").arg(code);
    if (made) {
        message = QStringLiteral("New volumetric model file %1").arg(QString::fromUtf8(path));
        if (*description)
            message += QStringLiteral(" (%1)").arg(QString::fromUtf8(description));
    }
    window->statusBar()->showMessage(message);
}

} // namespace

bool AskComponentCode(QWidget* parent, const QString& title, QString& code, const QStringList& proposals) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QStringLiteral("Component code (the item symbol follows its first character):"));
    if (!proposals.isEmpty()) {
        dialog.setComboBoxEditable(true);
        dialog.setComboBoxItems(proposals);
        // The field completes codes inline: the proposed code stands selected
        // as a completion, which Enter would only take without closing.
        if (auto* box = dialog.findChild<QComboBox*>(); box && box->lineEdit())
            QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    }
    // Set after the items, because a newly filled combo box stands on its first entry.
    dialog.setTextValue(code);
    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return false;
    // Surrounding blanks are dropped, and an empty answer still returns true, so a caller that
    // needs a code tests for it. On cancel the caller's code is left as it was.
    code = dialog.textValue().trimmed();
    return true;
}

void AddSelectionTools(QMenu* tools, QMainWindow* window) {
    // The lambdas share ownership of the record, which keeps it alive after this function returns.
    // Both volumetric entries use the model code, so a code entered in one is proposed in the
    // other.
    auto codes = std::make_shared<CComponentCodes>();
    // The doubled ampersand shows as a single one, while a lone ampersand marks the shortcut
    // letter.
    QAction* pid = tools->addAction(QStringLiteral("&Select P&&ID File..."), window,
                                    [window, codes] { ChooseFile(window, false, codes->drawing); });
    pid->setObjectName(QStringLiteral("selectPidFile"));
    QAction* vm = tools->addAction(QStringLiteral("Select &Volumetric Model File..."), window,
                                   [window, codes] { ChooseFile(window, true, codes->model); });
    vm->setObjectName(QStringLiteral("selectVmFile"));
    QAction* make = tools->addAction(QStringLiteral("&New Volumetric Model File..."), window,
                                     [window, codes] { NewModelFile(window, codes->model); });
    make->setObjectName(QStringLiteral("newVmFile"));
}
