// The category name dialog (template 1005): names a new category or renames
// one. OK trims the name; an empty name is accepted.
#pragma once

#include "dialogs/module_dialog.h"

#include <string>

class QLineEdit;
class QPushButton;

class CPIDRenameCatDlg : public CModuleDialog {
    Q_OBJECT
public:
    enum { IDD = 1005, IDC_NAME = 1000, IDC_OK = 1, IDC_CANCEL = 2 };

    explicit CPIDRenameCatDlg(const char* name, QWidget* parent = nullptr);
    ~CPIDRenameCatDlg() override;

    std::string m_strName;

protected:
    virtual bool DoDataExchange(bool save);
    void OnInitDialog() override;
    virtual void OnOK();

    QLineEdit* m_editName;
    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;
};
