// The category dialog (template 1022): the user volumetric-model library as a
// full library tree, in which the user picks (or, by right click, creates)
// the category that a new file is filed under.
#pragma once

#include "dialogs/module_dialog.h"

#include <string>

class CHalvoCtrl;
class QPushButton;

class CPIDSelCatDlg : public CModuleDialog {
    Q_OBJECT
public:
    enum { IDD = 1022, IDC_OK = 1, IDC_CANCEL = 2, IDC_TREE = 1027 };

    // folder: the user volumetric-model library folder; fileName: the new
    // file's name with extension (its key); equipCode: symbol, '_', type.
    CPIDSelCatDlg(const char* folder, const char* fileName, const char* equipCode, const char* description,
                  QWidget* parent = nullptr);
    ~CPIDSelCatDlg() override;

    CHalvoCtrl* GetTree() const { return m_tree; }
    // Files the new file under the selected category, saves the tree and
    // closes; without a category selected the dialog stays open.
    void OnOK();

    CHalvoCtrl* m_tree;
    std::string m_strEquipCode;
    std::string m_strFileName;
    std::string m_strDescription;
    std::string m_strFolder;
    std::string m_strMasterFile;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // OK is enabled only on the root or a category.
    void UpdateControls();

    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;
};
