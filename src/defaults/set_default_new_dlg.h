// The new default entry dialog (template 1010): the item symbol, the item
// type and the P&ID file of a new user-level default entry, each with a
// "..." button, and whether the chosen file lies outside the system library.
#pragma once

#include "dialogs/module_dialog.h"

#include <string>

class QLineEdit;
class QPushButton;

class CPIDSetDefaultNewDlg : public CModuleDialog {
    Q_OBJECT
public:
    enum {
        IDD = 1010,
        IDC_SYMBOL = 1002,
        IDC_TYPE = 1003,
        IDC_FILE = 1004,
        IDC_BROWSE_FILE = 1021,
        IDC_BROWSE_SYMBOL = 1022,
        IDC_BROWSE_TYPE = 1023,
        IDC_OK = 1,
        IDC_CANCEL = 2
    };

    // The texts may be null. The tables and folders are passed on to the
    // file selection.
    CPIDSetDefaultNewDlg(const char* userMasterFile, const char* systemMasterFile, const char* userFolder,
                         const char* systemFolder, const char* component, QWidget* parent = nullptr);
    ~CPIDSetDefaultNewDlg() override;

    // After OK the three texts are trimmed at both ends.
    std::string m_strFile;
    std::string m_strSymbol; // at most 3 characters
    std::string m_strType;   // at most 10 characters
    // 1 when the last file chosen through "..." lies outside the system
    // library folder, else 0.
    int m_nLocation = 0;
    std::string m_strUserMasterFile;
    std::string m_strSysMasterFile; // its folder is the system library folder
    std::string m_strUserPath;
    std::string m_strSysPath;
    std::string m_strComponent;

protected:
    // save true reads the edits into the fields (false, after its message,
    // when a value is longer than its limit); false fills the edits.
    virtual bool DoDataExchange(bool save);
    void OnInitDialog() override;
    virtual void OnOK();
    void OnBrowseFile();
    void OnBrowseSymbol();
    void OnBrowseType();

    QLineEdit* m_editSymbol;
    QLineEdit* m_editType;
    QLineEdit* m_editFile;
    QPushButton* m_buttonSymbol;
    QPushButton* m_buttonType;
    QPushButton* m_buttonFile;
    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;
};
