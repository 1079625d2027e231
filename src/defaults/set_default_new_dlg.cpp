/*
 * Collects a symbol, a type and a file for one component and hands them back as plain strings. The
 * constructor copies its arguments and lays out the controls, and OnInitDialog later fills the
 * edits from the fields, so values a caller sets in between still show. The browse buttons work on
 * the edits, while OnOK moves the texts into the fields and tests them before it accepts. Whether
 * the file lies outside the system library is settled when it is browsed for, not at OK.
 */
#include "defaults/set_default_new_dlg.h"

#include "dialogs/dialog_units.h"
#include "dialogs/item_fields.h"
#include "dialogs/item_rules.h"
#include "locations/path_helpers.h"
#include "platform/modal_seam.h"

#include <halvo/halvo.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Constructing a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string Copy(const char* text) {
    return text ? std::string(text) : std::string();
}

} // namespace

CPIDSetDefaultNewDlg::CPIDSetDefaultNewDlg(const char* userMasterFile, const char* systemMasterFile,
                                           const char* userFolder, const char* systemFolder,
                                           const char* component, QWidget* parent)
    : CModuleDialog(parent), m_strUserMasterFile(Copy(userMasterFile)),
      m_strSysMasterFile(Copy(systemMasterFile)), m_strUserPath(Copy(userFolder)),
      m_strSysPath(Copy(systemFolder)), m_strComponent(Copy(component)) {
    SetControlId(this, IDD);
    setWindowTitle(tr("New"));
    const CDialogUnits du(this);

    m_editSymbol = MakeLineEdit(IDC_SYMBOL, du.X(38), this);
    m_buttonSymbol = MakeBrowseButton(IDC_BROWSE_SYMBOL, du, this);
    m_editType = MakeLineEdit(IDC_TYPE, du.X(78), this);
    m_buttonType = MakeBrowseButton(IDC_BROWSE_TYPE, du, this);
    m_editFile = MakeLineEdit(IDC_FILE, du.X(78), this);
    m_buttonFile = MakeBrowseButton(IDC_BROWSE_FILE, du, this);
    m_buttonOK = MakePushButton(tr("OK"), IDC_OK, 50, du, this);
    m_buttonCancel = MakePushButton(tr("Cancel"), IDC_CANCEL, 50, du, this);
    // Makes Enter press OK while no other button takes the key.
    m_buttonOK->setDefault(true);
    LimitItemField(m_editSymbol, kMaxSymbolLength);
    LimitItemField(m_editType, kMaxTypeLength);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(du.X(12), du.Y(8), du.X(7), du.Y(10));
    grid->setHorizontalSpacing(du.X(10));
    grid->setVerticalSpacing(du.Y(2));
    grid->setColumnStretch(0, 1);
    // Each field takes three grid rows: its label, then the edit with its button, then a gap. That
    // is why the calls pass 0, 3 and 6; a further field would start at 9, and the row stretch and
    // the button column's span would have to grow with it.
    auto addField = [&](int row, const QString& label, QLineEdit* edit, QPushButton* button) {
        grid->addWidget(MakeLabel(label, this), row, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(du.X(10));
        line->addWidget(edit);
        line->addWidget(button);
        line->addStretch(1);
        grid->addLayout(line, row + 1, 0);
        grid->setRowMinimumHeight(row + 2, du.Y(9));
    };
    addField(0, tr("Item Symbol (1 - 3 Characters)"), m_editSymbol, m_buttonSymbol);
    addField(3, tr("Item Type (1 - 10 Characters)"), m_editType, m_buttonType);
    addField(6, tr("P&ID File"), m_editFile, m_buttonFile);
    // Row 8 is the gap under the last field; it takes the spare height, so the fields stay
    // together at the top when the dialog is enlarged.
    grid->setRowStretch(8, 1);

    grid->addLayout(MakeButtonColumn(du, {m_buttonOK, m_buttonCancel}), 0, 1, 9, 1);
    setMinimumSize(du.Size(210, 116));

    SetTabChain({m_editSymbol, m_buttonSymbol, m_editType, m_buttonType, m_editFile, m_buttonFile, m_buttonOK,
                 m_buttonCancel});

    connect(m_buttonOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttonSymbol, &QPushButton::clicked, this, [this] { OnBrowseSymbol(); });
    connect(m_buttonType, &QPushButton::clicked, this, [this] { OnBrowseType(); });
    connect(m_buttonFile, &QPushButton::clicked, this, [this] { OnBrowseFile(); });
}

CPIDSetDefaultNewDlg::~CPIDSetDefaultNewDlg() = default;

// On save the fields are assigned before the lengths are checked, so after a false result they
// already hold the rejected texts. Callers must stop on false, as OnOK does.
bool CPIDSetDefaultNewDlg::DoDataExchange(bool save) {
    if (!save) {
        m_editFile->setText(QString::fromStdString(m_strFile));
        SetLimitedText(m_editSymbol, m_strSymbol, kMaxSymbolLength);
        SetLimitedText(m_editType, m_strType, kMaxTypeLength);
        return true;
    }
    m_strFile = m_editFile->text().toStdString();
    m_strSymbol = m_editSymbol->text().toStdString();
    m_strType = m_editType->text().toStdString();
    return CheckItemFieldLengths(this, m_editSymbol, m_editType);
}

void CPIDSetDefaultNewDlg::OnInitDialog() {
    DoDataExchange(false);
    // Replaces the plain title from the constructor; a component named PUMP gives "New - [PUMP]".
    setWindowTitle(tr("New - [%1]").arg(QString::fromStdString(m_strComponent)));
    m_editSymbol->setFocus();
}

void CPIDSetDefaultNewDlg::OnOK() {
    if (!DoDataExchange(true))
        return;
    // In this order; the first field that fails keeps the focus, and the
    // fields after it are neither trimmed nor tested.
    const struct {
        QLineEdit* edit;
        // A reference, so that trimming done by the check reaches the member the caller reads.
        std::string& field;
        const char* caption;
    } checks[] = {
        {m_editSymbol, m_strSymbol, "Error - Symbol"},
        {m_editType, m_strType, "Error - Type"},
        {m_editFile, m_strFile, "Error - File"},
    };
    for (const auto& check : checks) {
        if (!CheckFirstCharacter(this, check.edit, check.field, check.caption)) {
            check.edit->setFocus();
            return;
        }
    }
    accept();
}

void CPIDSetDefaultNewDlg::OnBrowseSymbol() {
    BrowseSymbol(this, m_editSymbol);
}

void CPIDSetDefaultNewDlg::OnBrowseType() {
    // The types of the symbol the edit shows now.
    m_strSymbol = m_editSymbol->text().toStdString();
    // Without the assignment above, the lookup would use the symbol from the last exchange and
    // miss what was typed since.
    BrowseType(this, m_strSymbol, m_editType);
}

// A selection that returns zero leaves both the edit and m_nLocation as they were. Otherwise the
// two are set together: the folder of the chosen path is reduced to 0 or 1, and the edit gets the
// bare file name.
void CPIDSetDefaultNewDlg::OnBrowseFile() {
    char buffer[260] = {};
    if (!HalvoDoSelection(m_strUserMasterFile.c_str(), m_strSysMasterFile.c_str(), m_strUserPath.c_str(),
                          m_strSysPath.c_str(), m_strComponent.c_str(), buffer,
                          static_cast<int>(sizeof buffer)))
        return;
    // The reference folder is that of the system master file, not m_strSysPath, which only goes to
    // the selection.
    m_nLocation = IsSameFolder(GetFolderFromPath(buffer), GetFolderFromPath(m_strSysMasterFile)) ? 0 : 1;
    m_editFile->setText(QString::fromStdString(GetFileNameFromPath(buffer)));
    // A long name shows from its start.
    m_editFile->setCursorPosition(0);
}
