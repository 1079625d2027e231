/*
 * Finds a dialog's controls by id, drives them for the tests, and writes the table files that the
 * pick lists read. SetText, TextOf and Press use the cast result directly, so the id must belong
 * to a control of the matching class: qobject_cast gives null for any other.
 */
#include "dialog_driver.h"

#include "dialogs/dialog_units.h"

#include <halvo/component.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

QLineEdit* EditOf(const QWidget* dialog, int id) {
    return qobject_cast<QLineEdit*>(FindControl(dialog, id));
}

QPushButton* ButtonOf(const QWidget* dialog, int id) {
    return qobject_cast<QPushButton*>(FindControl(dialog, id));
}

QTreeWidget* ListOf(const QWidget* dialog, int id) {
    return qobject_cast<QTreeWidget*>(FindControl(dialog, id));
}

void SetText(const QWidget* dialog, int id, const QString& text) {
    EditOf(dialog, id)->setText(text);
}

QString TextOf(const QWidget* dialog, int id) {
    return EditOf(dialog, id)->text();
}

void Press(const QWidget* dialog, int id) {
    ButtonOf(dialog, id)->click();
}

// Gives 0 when no child has ever had the focus, which no control in the tests uses as its id.
int FocusId(const QWidget* dialog) {
    const QWidget* focus = dialog->focusWidget();
    return focus ? GetControlId(focus) : 0;
}

std::vector<int> TabOrderIds(QWidget* dialog) {
    std::vector<int> ids;
    // The focus chain is a ring, so the walk ends when it is back at the dialog. Hidden and
    // disabled controls are not filtered out.
    for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && GetControlId(w) > 0)
            ids.push_back(GetControlId(w));
    return ids;
}

void QueueScript(CScriptedModal& modal, std::function<void(QDialog*)> script) {
    modal.dialogScripts.push_back([script](QDialog* dialog) {
        script(dialog);
        // Read after the script, since the script's own clicks decide whether the dialog has
        // closed.
        return dialog->isVisible() ? kStillOpen : dialog->result();
    });
}

bool WriteTableFile(const std::string& path, const std::vector<CTableSpec>& tables) {
    CZaTableFile file;
    for (const CTableSpec& spec : tables) {
        CZaTable* table = file.AddTable(spec.name.c_str());
        for (const auto& row : spec.rows)
            table->AppendRow(row);
    }
    return file.Save(path.c_str()) != 0;
}
