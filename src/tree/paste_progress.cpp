/*
 * Shows a cancellable dialog for a long copy, driven entirely by the caller's Step calls: no timer
 * runs, so a single slow file delays both the dialog and Cancel.
 */
#include "tree/paste_progress.h"

#include "platform/tick_count.h"

#include <QCoreApplication>
#include <QProgressDialog>

CPasteProgress::CPasteProgress(QWidget* parent, int total)
    : m_parent(parent), m_total(total), m_start(ZaGetTickCount()) {}

CPasteProgress::~CPasteProgress() = default;

bool CPasteProgress::Step(int done) {
    if (m_cancelled)
        return false;
    const std::uint32_t now = ZaGetTickCount();
    // Unsigned subtraction survives the tick count wrapping: from 0xFFFFFF00 to 0x100 is 512 ms,
    // past the limit.
    if (!m_dialog && static_cast<std::uint32_t>(now - m_start) >= kShowAfter) {
        m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Copying files..."),
                                                     QStringLiteral("Cancel"), 0, m_total, m_parent);
        m_dialog->setWindowTitle(QStringLiteral("Paste"));
        // Other windows wait, so that nothing changes the items being copied.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        // Otherwise reaching the total would reset and hide the dialog.
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->show();
    }
    if (m_dialog) {
        m_dialog->setValue(done);
        // Lets a click on Cancel arrive before it is asked for.
        QCoreApplication::processEvents();
        m_cancelled = m_dialog->wasCanceled();
    }
    return !m_cancelled;
}
