// Waiting for the external editor: the windows go on painting and show the
// busy cursor, and input meant for them meanwhile is dropped rather than
// kept and replayed once the editor ends.
#pragma once

#include <QObject>

class QProcess;

class CEditorWait : public QObject {
public:
    // Returns once the started process has ended.
    static void Run(QProcess& process);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
