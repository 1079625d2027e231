/*
 * Plays the user in the file chooser: finds the tree by its control id, walks it for an item that
 * matches a key or a path, makes that item current and clicks a button. The script makers wrap
 * these steps in a callable that can be queued and run later on the dialog.
 */
#include "common/selection_driver.h"

#include "dialogs/dialog_units.h"

#include <halvo/selection.h>

#include <QPushButton>
#include <QString>
#include <QTreeWidgetItemIterator>

namespace {

bool Same(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

void Press(QDialog* dialog, int id) {
    if (auto* button = qobject_cast<QPushButton*>(FindControl(dialog, id)))
        button->click();
}

int ResultOf(const QDialog* dialog) {
    // A dialog still visible was not closed by the click, so its result does not count yet.
    return dialog->isVisible() ? -1 : dialog->result();
}

} // namespace

CPIDSelTreeCtrl* SelectionTreeOf(const QDialog* dialog) {
    return dialog ? qobject_cast<CPIDSelTreeCtrl*>(FindControl(dialog, 1009)) : nullptr;
}

QTreeWidgetItem* FindSelectionFile(const QDialog* dialog, const std::string& keyOrPath) {
    CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
    if (!tree)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const SELITEMDATA* data = tree->GetItemData(*it);
        // The item's data is read only after the item has passed as a valid selection.
        if (tree->IsValidSelection(*it) &&
            (Same(data->node.GetKey(), keyOrPath) || Same(tree->GetItemPath(*it), keyOrPath)))
            return *it;
    }
    return nullptr;
}

int ChooseSelectionFile(QDialog* dialog, const std::string& keyOrPath) {
    QTreeWidgetItem* item = FindSelectionFile(dialog, keyOrPath);
    if (!item)
        return -1;
    // Must come before the click, so that OK acts on this item.
    SelectionTreeOf(dialog)->setCurrentItem(item);
    Press(dialog, 1);
    return ResultOf(dialog);
}

int CancelSelection(QDialog* dialog) {
    Press(dialog, 2);
    return ResultOf(dialog);
}

std::function<int(QDialog*)> SelectionChoosing(const std::string& keyOrPath) {
    // The text is captured by copy, because the script may run after the caller's string is gone.
    return [keyOrPath](QDialog* dialog) { return ChooseSelectionFile(dialog, keyOrPath); };
}

std::function<int(QDialog*)> SelectionCancelling() {
    return [](QDialog* dialog) { return CancelSelection(dialog); };
}
