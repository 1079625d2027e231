#include "dialogs/rename_cat_dlg.h"

#include "dialogs/dialog_units.h"
#include "dialogs/item_rules.h"
#include "platform/modal_seam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

CPIDRenameCatDlg::CPIDRenameCatDlg(const char* name, QWidget* parent)
    : QDialog(parent), m_strName(name ? name : "") {
    setWindowTitle(tr("Rename"));
    const CDialogUnits du(this);

    m_buttonOK = new QPushButton(tr("OK"), this);
    m_buttonCancel = new QPushButton(tr("Cancel"), this);
    auto* label = new QLabel(tr("Name"), this);
    m_editName = new QLineEdit(this);
    SetControlId(m_buttonOK, IDC_OK);
    SetControlId(m_buttonCancel, IDC_CANCEL);
    SetControlId(label, -1);
    SetControlId(m_editName, IDC_NAME);
    m_buttonOK->setDefault(true);
    for (QPushButton* button : {m_buttonOK, m_buttonCancel})
        button->setMinimumWidth(du.X(50));
    m_editName->setMinimumWidth(du.X(140));
    label->setBuddy(m_editName);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(du.X(10), du.Y(7), du.X(10), du.Y(7));
    column->setSpacing(du.Y(3));
    column->addWidget(label);
    column->addWidget(m_editName);
    column->addSpacing(du.Y(8));
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(du.X(16));
    buttons->addStretch(1);
    buttons->addWidget(m_buttonOK);
    buttons->addWidget(m_buttonCancel);
    buttons->addStretch(1);
    column->addLayout(buttons);
    setMinimumSize(du.Size(161, 63));

    // The template's order: the buttons come first.
    setTabOrder(m_buttonOK, m_buttonCancel);
    setTabOrder(m_buttonCancel, m_editName);

    connect(m_buttonOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CPIDRenameCatDlg::~CPIDRenameCatDlg() = default;

bool CPIDRenameCatDlg::DoDataExchange(bool save) {
    if (save)
        m_strName = m_editName->text().toStdString();
    else
        m_editName->setText(QString::fromStdString(m_strName));
    return true;
}

void CPIDRenameCatDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_bInitialized && !event->spontaneous()) {
        m_bInitialized = true;
        OnInitDialog();
    }
}

void CPIDRenameCatDlg::done(int result) {
    m_bInitialized = false;
    QDialog::done(result);
}

void CPIDRenameCatDlg::OnInitDialog() {
    DoDataExchange(false);
    // Typing replaces the whole current name.
    m_editName->selectAll();
    m_editName->setFocus();
}

void CPIDRenameCatDlg::OnOK() {
    DoDataExchange(true);
    m_strName = TrimWhiteSpace(m_strName);
    DoDataExchange(false);
    if (StartsWithDoubleQuote(m_strName)) {
        ZaMessageBox(this, tr("\" can't be the first character."), tr("Error"), QMessageBox::Critical);
        return;
    }
    accept();
}
