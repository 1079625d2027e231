/*
 * Waits for a busy lock behind a modal box. Wait is registered as the process's waiter and runs
 * the dialog, whose timer calls TryNow. Each attempt either closes the box or refreshes the
 * holder's text, and Wait returns true only when the box was accepted.
 */
#include "dialogs/lock_wait_dlg.h"

#include "platform/modal_seam.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Tries while the box is up: often enough to go on soon after the holder
// lets go, seldom enough for a share.
constexpr int kTryMs = 100;

// Windowed programs wait with the box; the command line installs its own.
const bool g_installed = [] {
    // Runs during static initialisation, so the waiter is in place without a call from the
    // program; g_installed only gives the initialiser something to fill.
    CLockWait::SetWaiter(&CLockWaitDlg::Wait);
    return true;
}();

} // namespace

CLockWaitDlg::CLockWaitDlg(const CLockWait::CRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request) {
    setWindowTitle(QStringLiteral("Library in use"));
    auto* layout = new QVBoxLayout(this);
    m_holder = new QLabel(m_request.busyText(), this);
    m_holder->setObjectName(QStringLiteral("holder"));
    m_holder->setWordWrap(true);
    layout->addWidget(m_holder);
    layout->addWidget(new QLabel(QStringLiteral("Waiting until it is free..."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setProperty("controlId", 2);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_started = QDateTime::currentMSecsSinceEpoch();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CLockWaitDlg::TryNow);
    m_timer->start(kTryMs);
}

QString CLockWaitDlg::HolderText() const {
    return m_holder->text();
}

void CLockWaitDlg::TryNow() {
    switch (m_request.tryOnce()) {
    case CLockWait::ETry::Taken:
        m_timer->stop();
        accept();
        return;
    case CLockWait::ETry::Failed:
        m_timer->stop();
        reject();
        return;
    case CLockWait::ETry::Busy:
        break;
    }
    m_holder->setText(m_request.busyText());
    // Checked after the attempt, so a lock freed at the last moment is still taken. With msLeft
    // 250, busy ticks near 100 and 200 go on and the one near 300 rejects.
    if (QDateTime::currentMSecsSinceEpoch() - m_started >= m_request.msLeft) {
        m_timer->stop();
        reject();
    }
}

bool CLockWaitDlg::Wait(const CLockWait::CRequest& request) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Widgets may be used only on the application's thread, and a plain QCoreApplication fails the
    // cast; either way the wait goes on without a box.
    if (!app || QThread::currentThread() != app->thread())
        return CLockWait::SleepingWait(request);
    CLockWaitDlg dialog(request, QApplication::activeWindow());
    return ZaDoModal(&dialog) == QDialog::Accepted;
}
