// The host's Tools entry of the set-default dialog: "Set Default File..."
// asks for a component code, offering the components of the user's and the
// system's default tables, and opens the dialog on it.
#pragma once

class QMenu;
class QWidget;

void AddSetDefaultTool(QMenu* tools, QWidget* window);
