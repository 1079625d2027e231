#include "tree/paste_progress.h"

#include "platform/tick_count.h"
#include "tree/layout_hold.h"

#include <QCoreApplication>
#include <QProgressDialog>

CPasteProgress::CPasteProgress(QWidget* parent, int total, CHalvoCtrl* tree, const QString& title,
                               const QString& label)
    : m_parent(parent), m_total(total), m_title(title), m_label(label), m_start(ZaGetTickCount()) {
    if (tree)
        m_hold = std::make_unique<CLayoutHold>(tree);
}

CPasteProgress::~CPasteProgress() {
    // The dialog goes before the tree is laid out again.
    m_dialog.reset();
    m_hold.reset();
}

void CPasteProgress::RunsToItsEnd() {
    m_canCancel = false;
    m_cancelled = false;
    if (m_dialog)
        m_dialog->setCancelButton(nullptr);
}

bool CPasteProgress::Step(int done) {
    if (m_cancelled)
        return false;
    const std::uint32_t now = ZaGetTickCount();
    if (!m_dialog && static_cast<std::uint32_t>(now - m_start) >= kShowAfter) {
        m_dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancel"), 0, m_total, m_parent);
        m_dialog->setWindowTitle(m_title);
        if (!m_canCancel)
            m_dialog->setCancelButton(nullptr);
        // Other windows wait, so that nothing changes the items being copied.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->show();
        m_lastLook = now - kLookEvery;
    }
    // A modal dialog's setValue runs the event loop itself: both only now and then.
    if (m_dialog && static_cast<std::uint32_t>(now - m_lastLook) >= kLookEvery) {
        m_lastLook = now;
        m_dialog->setValue(done);
        QCoreApplication::processEvents();
        m_cancelled = m_canCancel && m_dialog->wasCanceled();
    }
    return !m_cancelled;
}
