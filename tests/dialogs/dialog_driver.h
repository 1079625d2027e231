// Drives the item dialogs from a test: finds controls by their controlId and
// queues scripts for the dialogs the modal seam runs.
#pragma once

#include "common/scripted_modal.h"
#include "dialogs/rename_dlg.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

// The ids of the item dialog's controls, under short names for the tables.
enum ItemControl : int {
    OK = CPIDRenameDlg::IDC_OK,
    CANCEL = CPIDRenameDlg::IDC_CANCEL,
    NAME = CPIDRenameDlg::IDC_NAME,
    DESCRIPTION = CPIDRenameDlg::IDC_DESCRIPTION,
    SYMBOL = CPIDRenameDlg::IDC_SYMBOL,
    TYPE = CPIDRenameDlg::IDC_TYPE,
    PICK_SYMBOL = CPIDRenameDlg::IDC_BROWSE_SYMBOL,
    PICK_TYPE = CPIDRenameDlg::IDC_BROWSE_TYPE,
};

// What a scripted run returns when the dialog was left open.
constexpr int kStillOpen = -1;

QLineEdit* EditOf(const QWidget* dialog, int id);
QPushButton* ButtonOf(const QWidget* dialog, int id);
QTreeWidget* ListOf(const QWidget* dialog, int id);
void SetText(const QWidget* dialog, int id, const QString& text);
QString TextOf(const QWidget* dialog, int id);
void Press(const QWidget* dialog, int id);
// The controlId of the widget that has (or last had) the dialog's focus.
int FocusId(const QWidget* dialog);
// The ids of the controls Tab visits, in order, from the dialog's first.
std::vector<int> TabOrderIds(QWidget* dialog);

// Queues a script for the next dialog run; the run's result is the dialog's
// own, or kStillOpen when the script left it open.
void QueueScript(CScriptedModal& modal, std::function<void(QDialog*)> script);

// Writes a table file of the given tables (name, rows).
struct CTableSpec {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};
bool WriteTableFile(const std::string& path, const std::vector<CTableSpec>& tables);
