// Dialog 1007, "New Document": the user and the system library that a new
// library window is to show.
#pragma once

#include <halvo/halvo.h>

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;

class CPIDNewDocDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 1007 };

    explicit CPIDNewDocDlg(QWidget* parent = nullptr);
    ~CPIDNewDocDlg() override;

    // Moves the values into the controls (save false) or back (save true).
    void DoDataExchange(bool save);
    bool OnInitDialog();
    // The values into the record's user and system fields.
    void CopyTo(HALVODOCDATA& data) const;

    std::string m_strUserMasterFile;
    std::string m_strUserPath;
    std::string m_strUserDefaultFile;
    std::string m_strUserTitle;
    int m_bUserReadOnly = 0;
    std::string m_strSysMasterFile;
    std::string m_strSysPath;
    std::string m_strSysDefaultFile;
    std::string m_strSysTitle;
    int m_bSysReadOnly = 1;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct CTextField {
        int id;
        std::string CPIDNewDocDlg::*value;
        const char* name; // for the too-long message
        QLineEdit* edit;
    };

    void OnBrowse(int buttonId);
    CTextField* FindField(int id);

    CTextField m_fields[8];
    QCheckBox* m_userReadOnly = nullptr;
    QCheckBox* m_sysReadOnly = nullptr;
    bool m_bInitialized = false;
};
