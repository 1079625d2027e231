// The box shown while a library file's lock is held elsewhere for more than
// a moment: who holds it and since when, with Cancel. It tries the lock as
// it waits and closes by itself once it has it (accepted) or the wait is
// over (rejected). Installed as the process's lock waiter for windowed
// programs; a program without windows keeps the plain wait.
#pragma once

#include "platform/lock_wait.h"

#include <QDialog>

class QLabel;
class QTimer;

class CLockWaitDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLockWaitDlg(const CLockWait::CRequest& request, QWidget* parent = nullptr);

    // One attempt at the lock, as the dialog's timer makes them.
    void TryNow();
    QString HolderText() const;

    // The waiter that shows this dialog (through the modal seam) when the
    // wait is on the thread of a windowed application.
    static bool Wait(const CLockWait::CRequest& request);

private:
    CLockWait::CRequest m_request;
    QLabel* m_holder = nullptr;
    QTimer* m_timer = nullptr;
    long long m_started = 0;
};
