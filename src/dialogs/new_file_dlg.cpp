/*
 * Turns the rename dialog into one that creates a file, by overriding the steps the inherited OnOK
 * calls. CheckName refuses a taken name and proposes a free one, ApplyName copies the template,
 * and RunCategoryStep removes the copy if filing it is called off. All three build the path with
 * NewPath.
 */
#include "dialogs/new_file_dlg.h"

#include "dialogs/item_rules.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"

#include <QLineEdit>

CPIDNewFileDlg::CPIDNewFileDlg(const char* folder, const char* extension, const char* templatePath,
                               int chooseCategory)
    : CPIDRenameDlg(nullptr, nullptr, nullptr, nullptr, RENAME_EDIT_ALL, nullptr, nullptr) {
    m_strName.clear();
    m_strFolder = folder ? folder : "";
    m_strExtension = extension ? extension : "";
    m_strTemplate = templatePath ? templatePath : "";
    m_bChooseCategory = chooseCategory != 0;
}

CPIDNewFileDlg::~CPIDNewFileDlg() = default;

void CPIDNewFileDlg::OnInitDialog() {
    // Only the base initialisation: every field stays writable and a new
    // file has nothing on disk to warn about.
    DoDataExchange(false);
    // The inherited OnOK compares m_strTitle with exactly this text before it runs the category
    // step, so the two must stay the same.
    m_strTitle = "New File";
    setWindowTitle(QString::fromStdString(m_strTitle));
    m_editName->setFocus();
}

std::string CPIDNewFileDlg::MakeDefaultName(const std::string& path) const {
    return FindFreeNumberedName(path).name;
}

// Adds the backslash and the dot itself, unlike RenamedPath, whose folder and extension already
// contain them.
std::string CPIDNewFileDlg::NewPath() const {
    return m_strFolder + "\\" + m_strName + "." + m_strExtension;
}

int CPIDNewFileDlg::CheckName() {
    if (!CheckFileName())
        return 0;
    const std::string path = NewPath();
    if (CFileSystem::Exists(path.c_str())) {
        ZaMessageBox(
            this,
            tr("There is already a file named \"%1\".\nPlease rename it or use our default new file name.")
                .arg(QString::fromStdString(m_strName)),
            tr("Error"), QMessageBox::Critical);
        // The proposal goes into the edit and OK stops, so the user can accept or change it; the
        // next OK checks it again.
        m_strName = MakeDefaultName(path);
        DoDataExchange(false);
        return 0;
    }
    return 1;
}

int CPIDNewFileDlg::ApplyName() {
    if (!CFileSystem::CopyFile(m_strTemplate.c_str(), NewPath().c_str(), true)) {
        ZaMessageBox(this,
                     tr("Template file \"%1\" is not found.").arg(CFileSystem::NativePath(m_strTemplate)),
                     tr("Error"), QMessageBox::Critical);
        return 0;
    }
    return 1;
}

bool CPIDNewFileDlg::RunCategoryStep() {
    if (CPIDRenameDlg::RunCategoryStep())
        return true;
    // The copy was made by this OK and refused to replace anything: it is
    // this dialog's own file.
    CFileSystem::RemoveFile(NewPath().c_str());
    return false;
}
