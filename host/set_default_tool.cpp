/*
 * Adds the menu entry that opens the set-default dialog for a component. Each use reads both
 * default tables anew for the proposals, asks for a code and passes it on to the library.
 */
#include "set_default_tool.h"

#include "selection_tools.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <memory>

namespace {

// The components of the system's and then the user's default table, each
// name once.
QStringList DefaultTableComponents() {
    QStringList components;
    for (int (*table)(char*, int) : {HalvoGetSysDefaultPIDFile, HalvoGetUserDefaultPIDFile}) {
        char path[260] = {};
        table(path, static_cast<int>(sizeof path));
        CDroskDefault defaults;
        defaults.OpenDefault(path);
        for (int i = 0; i < defaults.GetComponentCount(); ++i) {
            const QString name = QString::fromUtf8(defaults.GetComponentAt(i)->GetName());
            // Case is ignored, so of Valve and VALVE only the one met first is kept; the system
            // table is read first and its spelling wins.
            if (!name.isEmpty() && !components.contains(name, Qt::CaseInsensitive))
                components << name;
        }
    }
    return components;
}

} // namespace

void AddSetDefaultTool(QMenu* tools, QWidget* window) {
    // The code last asked for, so that the next review starts there.
    auto code = std::make_shared<QString>();
    tools->addSeparator();
    QAction* action = tools->addAction(QStringLiteral("Set &Default File..."), window, [window, code] {
        const QStringList components = DefaultTableComponents();
        // Only an empty code is replaced by the first component; later uses propose the last
        // answer.
        if (code->isEmpty() && !components.isEmpty())
            *code = components.first();
        // The answer is stored before the empty test, so an empty one opens no dialog and brings
        // the first component back next time.
        if (!AskComponentCode(window, QStringLiteral("Set Default File"), *code, components) ||
            code->isEmpty())
            return;
        HalvoSetDefaultUserPID(code->toUtf8().constData());
    });
    action->setObjectName(QStringLiteral("setDefaultFile"));
}
