/*
 * Runs OnInitDialog from the show event; the flag set there keeps further shows from repeating it
 * until done() clears it.
 */
#include "dialogs/module_dialog.h"

#include <QShowEvent>

CModuleDialog::CModuleDialog(QWidget* parent) : QDialog(parent) {}

CModuleDialog::~CModuleDialog() = default;

void CModuleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialized && !event->spontaneous()) {
        m_bInitialized = true;
        OnInitDialog();
    }
}

void CModuleDialog::done(int result) {
    // A dialog run again is initialised again.
    m_bInitialized = false;
    QDialog::done(result);
}
