/*
 * Shows a library file's name, description, symbol and type, and renames the file on OK.
 * OnInitDialog fills the edits and decides from the flags and the file's presence which of them
 * are writable. OnOK reads the edits, runs the four checks, and only then calls ApplyName, the
 * step that touches the disk, followed by an optional category step. CheckName, ApplyName and
 * RunCategoryStep are overridden by the new-file dialog, so OnOK's order holds for both dialogs.
 */
#include "dialogs/rename_dlg.h"

#include "dialogs/dialog_units.h"
#include "dialogs/item_fields.h"
#include "dialogs/item_rules.h"
#include "dialogs/symbols_dlg.h"
#include "locations/path_helpers.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Std(const QString& text) {
    return text.toStdString();
}

// Turns a null argument into an empty string, as std::string must not be built from null.
std::string Copy(const char* text) {
    return text ? std::string(text) : std::string();
}

// Two paths that name one file on disk (a name may differ from the file's
// only in letter case when no file has the name's own letters).
bool SameFile(const std::string& a, const std::string& b) {
    // Equal texts count as the same file without a look at the disk, even if no such file exists.
    if (a == b)
        return true;
    const QFileInfo first(CFileSystem::NativePath(a));
    const QFileInfo second(CFileSystem::NativePath(b));
    // Both files must exist: canonicalFilePath is empty for a missing file, so two missing ones
    // would otherwise compare equal.
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

// A read-only edit shows the dialog's background, so that it reads as
// information rather than as a field to fill in.
void SetWritable(QLineEdit* edit, bool writable) {
    edit->setReadOnly(!writable);
    // Starts from the parent's palette rather than the edit's own, so that a field made writable
    // again loses the grey background.
    QPalette palette = edit->parentWidget()->palette();
    if (!writable)
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

} // namespace

CPIDRenameDlg::CPIDRenameDlg(const char* path, const char* description, const char* symbol, const char* type,
                             int flags, const char* caption, QWidget* parent)
    : CModuleDialog(parent), m_strDescription(Copy(description)), m_strSymbol(Copy(symbol)),
      m_strType(Copy(type)), m_nFlags(flags), m_strCaption(Copy(caption)) {
    // Without a path, the name, folder and extension are not set here; a derived class can fill
    // them in afterwards.
    if (path && *path) {
        const CPathParts parts = SplitPath(path);
        m_strPath = path;
        m_strName = parts.name;
        m_strExtension = parts.extension;
        // The folder keeps its trailing separator and the extension its dot, so RenamedPath can
        // simply join the parts.
        m_strFolder = parts.drive + parts.folder;
    }

    setWindowTitle(tr("Rename"));
    const CDialogUnits du(this);

    m_editName = MakeLineEdit(IDC_NAME, du.X(131), this);
    m_editDescription = MakeLineEdit(IDC_DESCRIPTION, du.X(223), this);
    m_editSymbol = MakeLineEdit(IDC_SYMBOL, du.X(38), this);
    m_buttonSymbol = MakeBrowseButton(IDC_BROWSE_SYMBOL, du, this);
    m_editType = MakeLineEdit(IDC_TYPE, du.X(78), this);
    m_buttonType = MakeBrowseButton(IDC_BROWSE_TYPE, du, this);
    m_buttonOK = MakePushButton(tr("OK"), IDC_OK, 50, du, this);
    m_buttonCancel = MakePushButton(tr("Cancel"), IDC_CANCEL, 50, du, this);
    m_buttonOK->setDefault(true);
    LimitItemField(m_editSymbol, kMaxSymbolLength);
    LimitItemField(m_editType, kMaxTypeLength);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(du.X(17), du.Y(7), du.X(7), du.Y(10));
    grid->setHorizontalSpacing(du.X(10));
    grid->setVerticalSpacing(du.Y(3));
    grid->setColumnStretch(0, 1);

    // Rows as in the template: the buttons stand beside the name and the
    // description's label; the description's edit runs beneath them.
    auto addLine = [&](QWidget* field, QWidget* button) {
        // The stretch at the end keeps the field and its button at the left, at their own widths.
        auto* line = new QHBoxLayout;
        line->setSpacing(du.X(8));
        line->addWidget(field);
        if (button)
            line->addWidget(button);
        line->addStretch(1);
        return line;
    };
    grid->addWidget(MakeLabel(tr("Name (this is the file name without extension)"), this), 0, 0);
    grid->addLayout(addLine(m_editName, nullptr), 1, 0);
    // Rows 2, 5 and 8 hold no controls and only separate the groups; row 11 takes up any extra
    // height.
    grid->setRowMinimumHeight(2, du.Y(5));
    grid->addWidget(MakeLabel(tr("Description"), this), 3, 0);
    grid->addLayout(addLine(m_editDescription, nullptr), 4, 0, 1, 2);
    grid->setRowMinimumHeight(5, du.Y(5));
    grid->addWidget(MakeLabel(tr("Item Symbol (1 - 3 Characters)"), this), 6, 0, 1, 2);
    grid->addLayout(addLine(m_editSymbol, m_buttonSymbol), 7, 0, 1, 2);
    grid->setRowMinimumHeight(8, du.Y(5));
    grid->addWidget(MakeLabel(tr("Item Type (1 - 10 Characters)"), this), 9, 0, 1, 2);
    grid->addLayout(addLine(m_editType, m_buttonType), 10, 0, 1, 2);
    grid->setRowStretch(11, 1);

    // Spans rows 0 to 3 of the second column, ending just above the description's edit in row 4,
    // which needs both columns.
    grid->addLayout(MakeButtonColumn(du, {m_buttonOK, m_buttonCancel}), 0, 1, 4, 1);
    setMinimumSize(du.Size(280, 154));

    SetTabChain({m_editName, m_editDescription, m_editSymbol, m_buttonSymbol, m_editType, m_buttonType,
                 m_buttonOK, m_buttonCancel});

    connect(m_buttonOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttonSymbol, &QPushButton::clicked, this, [this] { OnBrowseSymbol(); });
    connect(m_buttonType, &QPushButton::clicked, this, [this] { OnBrowseType(); });
}

CPIDRenameDlg::~CPIDRenameDlg() = default;

// Copies the raw texts without trimming or checking them.
void CPIDRenameDlg::ReadFields() {
    m_strDescription = Std(m_editDescription->text());
    m_strName = Std(m_editName->text());
    m_strSymbol = Std(m_editSymbol->text());
    m_strType = Std(m_editType->text());
}

// Filling the edits always succeeds. Reading them stores all four texts first and returns false if
// the symbol or type is too long, so the members can hold refused values.
bool CPIDRenameDlg::DoDataExchange(bool save) {
    if (!save) {
        m_editDescription->setText(Text(m_strDescription));
        m_editName->setText(Text(m_strName));
        SetLimitedText(m_editSymbol, m_strSymbol, kMaxSymbolLength);
        SetLimitedText(m_editType, m_strType, kMaxTypeLength);
        return true;
    }
    ReadFields();
    return CheckItemFieldLengths(this, m_editSymbol, m_editType);
}

void CPIDRenameDlg::OnInitDialog() {
    DoDataExchange(false);

    // With RENAME_EDIT_ALL the other flags are not looked at. Otherwise RENAME_VIEW_ONLY wins over
    // the single edit flags, which open one field each: RENAME_EDIT_NAME with RENAME_EDIT_TYPE
    // leaves the description and the symbol read-only.
    if (!(m_nFlags & RENAME_EDIT_ALL)) {
        if (m_nFlags & RENAME_VIEW_ONLY) {
            m_bNameWritable = m_bDescriptionWritable = m_bSymbolWritable = m_bTypeWritable = false;
            m_buttonSymbol->hide();
            m_buttonType->hide();
            // Close takes the place of OK: the button column closes up.
            m_buttonOK->hide();
            m_buttonCancel->setText(tr("Close"));
            m_buttonCancel->setDefault(true);
            layout()->activate();
        } else {
            m_bNameWritable = m_nFlags & RENAME_EDIT_NAME;
            m_bDescriptionWritable = m_nFlags & RENAME_EDIT_DESCRIPTION;
            m_bSymbolWritable = m_nFlags & RENAME_EDIT_SYMBOL;
            m_bTypeWritable = m_nFlags & RENAME_EDIT_TYPE;
        }
    }
    // Applied before the warnings below, so that the fields already show their state behind the
    // message box.
    UpdateControls();

    if (!m_strUnusableKey.empty()) {
        ZaMessageBox(this,
                     tr("The key \"%1\" is not a plain file name, so it names no file of the library folder "
                        "and cannot be renamed.")
                         .arg(Text(m_strUnusableKey)),
                     tr("Warning"), QMessageBox::Warning);
        // Overrides the flags: without a usable file there is nothing to rename. The other fields
        // stay as the flags set them.
        m_bNameWritable = false;
        UpdateControls();
    } else if (m_strPath.empty() || !CFileSystem::Exists(m_strPath.c_str())) {
        ZaMessageBox(this, tr("The file \"%1\" does not exist.").arg(Text(m_strName)), tr("Warning"),
                     QMessageBox::Warning);
        m_bNameWritable = false;
        UpdateControls();
    }
    if (!m_strCaption.empty())
        setWindowTitle(Text(m_strCaption));
    m_editName->setFocus();
}

// Brings the edits and browse buttons in line with the writable flags; call it after changing any
// of them.
void CPIDRenameDlg::UpdateControls() {
    SetWritable(m_editName, m_bNameWritable);
    SetWritable(m_editDescription, m_bDescriptionWritable);
    SetWritable(m_editSymbol, m_bSymbolWritable);
    SetWritable(m_editType, m_bTypeWritable);
    m_buttonSymbol->setEnabled(m_bSymbolWritable);
    m_buttonType->setEnabled(m_bTypeWritable);
}

void CPIDRenameDlg::OnOK() {
    if (!DoDataExchange(true))
        return;
    // Each check is paired with the edit that gets the focus when it fails. The calls through
    // member pointers are still virtual, so a derived CheckName is the one that runs.
    const std::pair<int (CPIDRenameDlg::*)(), QLineEdit*> checks[] = {
        {&CPIDRenameDlg::CheckName, m_editName},
        {&CPIDRenameDlg::CheckDescription, m_editDescription},
        {&CPIDRenameDlg::CheckSymbol, m_editSymbol},
        {&CPIDRenameDlg::CheckType, m_editType},
    };
    // All checks pass before ApplyName runs, so a refused symbol or description leaves the file on
    // disk untouched. The first failure ends the loop, which limits the user to one message per
    // OK.
    for (const auto& [check, edit] : checks) {
        if (!(this->*check)()) {
            edit->setFocus();
            return;
        }
    }
    if (!ApplyName()) {
        m_editName->setFocus();
        return;
    }
    // Category step: only a new-file dialog created with the choose-category
    // flag files the new file under a category before it closes.
    if (m_strTitle == "New File" && m_bChooseCategory && !RunCategoryStep())
        return;
    // Reads the edits once more. The checks wrote their trimmed texts back, so the members end up
    // trimmed too.
    if (!DoDataExchange(true))
        return;
    accept();
}

// With no step set there is nothing to ask, and OK goes on.
bool CPIDRenameDlg::RunCategoryStep() {
    return !m_categoryStep || m_categoryStep(*this);
}

// Trims the name before the tests, so a name of spaces alone counts as empty. The trimmed text
// stays in the edit even on failure.
int CPIDRenameDlg::CheckFileName() {
    m_strName = TrimInto(m_editName);
    if (m_strName.empty()) {
        ZaMessageBox(this, tr("Filename cannot be empty."), tr("Error"), QMessageBox::Critical);
        return 0;
    }
    if (HasForbiddenFileNameCharacter(m_strName)) {
        ZaMessageBox(this,
                     tr("A filename cannot contain any of the following characters:\n\t%1")
                         .arg(QString::fromLatin1(kForbiddenFileNameCharacters)),
                     tr("Error"), QMessageBox::Critical);
        return 0;
    }
    return 1;
}

std::string CPIDRenameDlg::RenamedPath() const {
    return m_strFolder + m_strName + m_strExtension;
}

int CPIDRenameDlg::CheckName() {
    if (!CheckFileName())
        return 0;
    const std::string newPath = RenamedPath();
    // The same file under other letters is a rename of the letters.
    if (SameFile(newPath, m_strPath))
        return 1;
    // Reached only when the new path is not the dialog's own file, so a file found here is a
    // different one.
    if (CFileSystem::Exists(newPath.c_str())) {
        ZaMessageBox(this, tr("There is already a file named \"%1\".").arg(Text(m_strName)), tr("Error"),
                     QMessageBox::Critical);
        return 0;
    }
    return 1;
}

int CPIDRenameDlg::ApplyName() {
    const std::string newPath = RenamedPath();
    // Compares the texts, not the files: "valve" changed to "Valve" may pass CheckName as the same
    // file, yet is still renamed here. An unchanged name needs no disk access.
    if (newPath == m_strPath)
        return 1;
    if (!CFileSystem::RenameFile(m_strPath.c_str(), newPath.c_str())) {
        ZaMessageBox(this, tr("File \"%1\" is not found.").arg(CFileSystem::NativePath(m_strPath)),
                     tr("Error"), QMessageBox::Critical);
        return 0;
    }
    return 1;
}

int CPIDRenameDlg::CheckDescription() {
    return CheckFirstCharacter(this, m_editDescription, m_strDescription, "Error - Description");
}

int CPIDRenameDlg::CheckSymbol() {
    return CheckFirstCharacter(this, m_editSymbol, m_strSymbol, "Error - Symbol");
}

// Types have no rule about their first character, so trimming is all that happens and the check
// cannot fail.
int CPIDRenameDlg::CheckType() {
    m_strType = TrimInto(m_editType);
    return 1;
}

void CPIDRenameDlg::OnBrowseSymbol() {
    BrowseSymbol(this, m_editSymbol);
}

void CPIDRenameDlg::OnBrowseType() {
    // Picks up the symbol as typed so far, so that the list offers the types of that symbol.
    // ReadFields is used instead of DoDataExchange(true) because a length message would be out of
    // place here.
    ReadFields();
    BrowseType(this, m_strSymbol, m_editType);
}
