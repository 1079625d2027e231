/*
 * Hands a drag to the stored loop if one is set, otherwise to QDrag::exec with copy as the default
 * action.
 */
#include "tree/drop_drag_loop.h"

#include <QDrag>

namespace {
CDragLoop g_loop;
}

Qt::DropAction RunDragLoop(QDrag* drag, Qt::DropActions actions) {
    if (g_loop)
        return g_loop(drag, actions);
    return drag->exec(actions, Qt::CopyAction);
}

void SetDragLoop(CDragLoop loop) {
    g_loop = std::move(loop);
}
