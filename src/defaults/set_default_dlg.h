// The set-default dialog (template 1008): one component's defaults as the
// user and system levels resolve them together, which the user changes at
// the user level. Nothing is written until OK, which writes the user table
// and nothing else.
#pragma once

#include "defaults/set_default_rows.h"
#include "dialogs/module_dialog.h"

#include <halvo/component.h>

#include <QIcon>

#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

class CPIDSetDefaultDlg : public CModuleDialog {
    Q_OBJECT
public:
    enum {
        IDD = 1008,
        IDC_LIST = 1018,
        IDC_DEFAULT = 3,
        IDC_RESET = 4,
        IDC_NEW = 5,
        IDC_REMOVE = 6,
        IDC_OK = 1,
        IDC_CANCEL = 2
    };
    // The item data role of column 0 that holds the row's image: the tree
    // image of a file, or of a missing file.
    enum { ImageRole = Qt::UserRole + 1 };

    // The texts may be null; trailing white space of the component is dropped.
    CPIDSetDefaultDlg(const char* userMasterFile, const char* systemMasterFile, const char* userDefaultFile,
                      const char* systemDefaultFile, const char* userFolder, const char* systemFolder,
                      const char* component, QWidget* parent = nullptr);
    ~CPIDSetDefaultDlg() override;

    QTreeWidget* m_list; // the list 1018
    std::string m_strUserMasterFile;
    std::string m_strSysMasterFile;
    std::string m_strUserDefaultFile; // the only file OK writes
    std::string m_strSysDefaultFile;  // its folder tells "Sys" from "User"
    std::string m_strUserPath;
    std::string m_strSysPath;
    std::string m_strComponent;
    CDroskDefault m_userDefaults;
    CDroskDefault m_sysDefaults;

protected:
    void OnInitDialog() override;
    virtual void OnOK();
    void FillList();
    void OnDefault();
    void OnNew();
    void OnRemove();
    void OnReset();
    // The enable rules of the four buttons, applied whenever the selection
    // or the rows change.
    void UpdateControls();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int SelectedRow() const;
    // The list from the rows, with row `select` selected (-1: none).
    void ShowRows(int select);
    void GrowToFitColumns();

    CSetDefaultRows m_rows;
    std::vector<QIcon> m_images; // the trees' images
    QPushButton* m_buttonDefault;
    QPushButton* m_buttonNew;
    QPushButton* m_buttonRemove;
    QPushButton* m_buttonReset;
    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;
};
