// The new-file dialog: the item dialog naming a new library file, which OK
// creates by copying a template into the folder (never over a file).
#pragma once

#include "dialogs/rename_dlg.h"

#include <string>

class CPIDNewFileDlg : public CPIDRenameDlg {
    Q_OBJECT
public:
    // folder without a trailing backslash, extension without its dot, the
    // template's full path; chooseCategory non-zero files the new file under
    // a category of the user volumetric-model library as a last step of OK.
    CPIDNewFileDlg(const char* folder, const char* extension, const char* templatePath, int chooseCategory);
    ~CPIDNewFileDlg() override;

    // A free name next to the existing file at path: "# (n) of Title" with
    // the first n from 2 on whose file does not exist.
    std::string MakeDefaultName(const std::string& path) const;

    std::string m_strTemplate;

protected:
    void OnInitDialog() override;
    int CheckName() override;
    // Creates the file from the template, never over an existing file.
    int ApplyName() override;
    // A category step that does not go on takes the new file away again, so
    // that the dialog, still open, can make it on the next OK.
    bool RunCategoryStep() override;

private:
    // The new file: folder, '\', name, '.' and extension.
    std::string NewPath() const;
};
