/*
 * Lets the user edit one category name, m_strName, which goes into the edit on initialisation and
 * comes back on OK. OnOK trims the name, shows the trimmed text and closes the dialog unless the
 * name starts with a double quote. A refused OK has already changed m_strName, so callers should
 * use it only when the dialog was accepted.
 */
#include "dialogs/rename_cat_dlg.h"

#include "dialogs/dialog_units.h"
#include "dialogs/item_rules.h"
#include "platform/modal_seam.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPIDRenameCatDlg::CPIDRenameCatDlg(const char* name, QWidget* parent)
    : CModuleDialog(parent), m_strName(name ? name : "") {
    setWindowTitle(tr("Rename"));
    const CDialogUnits du(this);

    m_buttonOK = MakePushButton(tr("OK"), IDC_OK, 50, du, this);
    m_buttonCancel = MakePushButton(tr("Cancel"), IDC_CANCEL, 50, du, this);
    QLabel* label = MakeLabel(tr("Name"), this);
    m_editName = new QLineEdit(this);
    SetControlId(m_editName, IDC_NAME);
    m_buttonOK->setDefault(true);
    m_editName->setMinimumWidth(du.X(140));
    label->setBuddy(m_editName);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(du.X(10), du.Y(7), du.X(10), du.Y(7));
    column->setSpacing(du.Y(3));
    column->addWidget(label);
    column->addWidget(m_editName);
    column->addSpacing(du.Y(8));
    column->addStretch(1);
    column->addLayout(MakeCenteredButtonRow(du, {m_buttonOK, m_buttonCancel}));
    setMinimumSize(du.Size(161, 63));

    // The template's order: the buttons come first.
    SetTabChain({m_buttonOK, m_buttonCancel, m_editName});

    connect(m_buttonOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CPIDRenameCatDlg::~CPIDRenameCatDlg() = default;

// Moves the name from the edit to m_strName when save is true, and the other way when it is false.
bool CPIDRenameCatDlg::DoDataExchange(bool save) {
    if (save)
        m_strName = m_editName->text().toStdString();
    else
        m_editName->setText(QString::fromStdString(m_strName));
    return true;
}

void CPIDRenameCatDlg::OnInitDialog() {
    DoDataExchange(false);
    // Typing replaces the whole current name.
    m_editName->selectAll();
    // Needed because the buttons come before the edit in the tab order.
    m_editName->setFocus();
}

void CPIDRenameCatDlg::OnOK() {
    DoDataExchange(true);
    // Trimming comes before the quote check, so a quote behind leading spaces is caught as well.
    m_strName = TrimWhiteSpace(m_strName);
    DoDataExchange(false);
    if (StartsWithDoubleQuote(m_strName)) {
        ZaMessageBox(this, tr("\" can't be the first character."), tr("Error"), QMessageBox::Critical);
        return;
    }
    accept();
}
