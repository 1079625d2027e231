#include "tree/status_line.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

namespace {

// Long enough to read twice.
constexpr int kShownMs = 8000;

} // namespace

bool ShowOnStatusLine(QWidget* widget, const QString& text) {
    // The status line of the nearest main window: a library window sits in
    // the host's main window's workspace.
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (auto* main = qobject_cast<QMainWindow*>(at)) {
            if (QStatusBar* line = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
                line->showMessage(text, kShownMs);
                return true;
            }
        }
    }
    return false;
}
