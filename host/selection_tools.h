// The host's Tools entries of the file chooser: pick a P&ID drawing or a
// volumetric model for a component code, or make a new volumetric-model
// file, and show the result in the status line.
#pragma once

#include <QString>
#include <QStringList>

class QMainWindow;
class QMenu;
class QWidget;

// Adds "Select P&ID File...", "Select Volumetric Model File..." and "New
// Volumetric Model File..." to the menu; their results go to the window's
// status line.
void AddSelectionTools(QMenu* tools, QMainWindow* window);

// Asks for a component code, proposing code (and offering the proposals to
// pick from, when there are any); false when cancelled.
bool AskComponentCode(QWidget* parent, const QString& title, QString& code,
                      const QStringList& proposals = QStringList());
