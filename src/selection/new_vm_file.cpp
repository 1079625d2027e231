// The exported entry point that makes a new volumetric-model file from the
// blank template and files it under a category of the user library.
#include "dialogs/item_rules.h"
#include "dialogs/new_file_dlg.h"
#include "platform/buffer_copy.h"
#include "platform/modal_seam.h"
#include "selection/sel_cat_dlg.h"
#include "selection/sel_rules.h"

#include <halvo/halvo.h>

#include <string>

namespace {

constexpr int kWorkingText = 260;

// The category step: the new file is entered in the user library's tree.
bool ChooseCategory(const CPIDRenameDlg& dialog) {
    const std::string fileName = dialog.m_strName + "." + dialog.m_strExtension;
    const std::string equipCode = dialog.m_strSymbol + "_" + dialog.m_strType;
    CPIDSelCatDlg categories(dialog.m_strFolder.c_str(), fileName.c_str(), equipCode.c_str(),
                             dialog.m_strDescription.c_str(), nullptr);
    return ZaDoModal(&categories) == QDialog::Accepted;
}

} // namespace

int HalvoDoNewVMFile(const char* folder, const char* extension, const char* templatePath,
                     const char* sysFolder, const char* component, char* path, int pathLength,
                     char* description, int descriptionLength) {
    (void)sysFolder;
    if (!path || pathLength <= 0)
        return 0;
    // Without a folder the new file's path would name the root folder.
    if (TrimWhiteSpace(folder ? folder : "").empty()) {
        ZaMessageBox(
            nullptr,
            QStringLiteral("No user volumetric model library folder is registered, so no new file can "
                           "be made."),
            QStringLiteral("Error"), QMessageBox::Critical);
        return 0;
    }
    CPIDNewFileDlg dialog(folder, extension, templatePath, 1);
    if (component && *component) {
        dialog.m_strSymbol = SymbolOfComponent(component);
        dialog.m_strType = TypeOfComponent(component);
    }
    dialog.SetCategoryStep(&ChooseCategory);
    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return 0;
    CopyToBuffer(dialog.m_strFolder + "\\" + dialog.m_strName + "." + dialog.m_strExtension, path,
                 pathLength);
    if (description && descriptionLength > 0)
        CopyToBuffer(dialog.m_strDescription, description, descriptionLength);
    return 1;
}

int HalvoDoNewVMFile(const char* component, char* path, int pathLength, char* description,
                     int descriptionLength) {
    char userFolder[kWorkingText] = {}, sysFolder[kWorkingText] = {};
    HalvoGetUserVMPath(userFolder, kWorkingText);
    HalvoGetSysVMPath(sysFolder, kWorkingText);
    const std::string templatePath = std::string(sysFolder) + "\\blank.nbs";
    return HalvoDoNewVMFile(userFolder, "nbs", templatePath.c_str(), sysFolder, component, path, pathLength,
                            description, descriptionLength);
}
