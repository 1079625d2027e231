/*
 * Blocks the caller until a process ends while a nested event loop keeps the windows painting. For
 * that time an event filter on the application swallows user input, whichever object it is for.
 * The loop ends on the process's finished signal, or on an error that leaves it not running.
 */
#include "tree/editor_wait.h"

#include "tree/wait_cursor.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>

void CEditorWait::Run(QProcess& process) {
    // Such a process would send no finished signal, and the loop would never end.
    if (process.state() == QProcess::NotRunning)
        return;
    // Without a QApplication there are no widgets to keep painting, so a plain wait without time
    // limit does.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        process.waitForFinished(-1);
        return;
    }
    CWaitCursor wait;
    CEditorWait filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start reports an error but never finishes. Other errors, such as a
    // failed read, can come while it still runs and must not end the wait.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process] {
        if (process.state() == QProcess::NotRunning)
            loop.quit();
    });
    // Asked again once the connections stand: an end before them would have gone unheard.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    QCoreApplication::instance()->removeEventFilter(&filter);
}

bool CEditorWait::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        // True stops the event before its target sees it. Close is among them, so no window can be
        // closed from under the waiting caller; paint and timer events pass.
        return true;
    default:
        return false;
    }
}
