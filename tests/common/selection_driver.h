// Answers the file chooser (dialog 1006) from a test: a script for
// CScriptedModal that selects a file item and presses OK, or presses Cancel.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class CPIDSelTreeCtrl;
class QTreeWidgetItem;

// The chooser's tree (control 1009), or null.
CPIDSelTreeCtrl* SelectionTreeOf(const QDialog* dialog);
// The file item whose key, or whose full path (as the chooser returns it),
// equals the text ignoring case; null when the tree shows none.
QTreeWidgetItem* FindSelectionFile(const QDialog* dialog, const std::string& keyOrPath);

// Selects the file and presses OK: the dialog's result, or -1 when no such
// file is shown (the dialog is then left open).
int ChooseSelectionFile(QDialog* dialog, const std::string& keyOrPath);
// Presses Cancel: the dialog's result.
int CancelSelection(QDialog* dialog);

// The same as scripts for CScriptedModal::dialogScripts.
std::function<int(QDialog*)> SelectionChoosing(const std::string& keyOrPath);
std::function<int(QDialog*)> SelectionCancelling();
