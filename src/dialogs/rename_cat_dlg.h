// The category name dialog (template 1005): names a new category or renames
// one. OK trims the name; an empty name is accepted.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

class CPIDRenameCatDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 1005, IDC_NAME = 1000, IDC_OK = 1, IDC_CANCEL = 2 };

    explicit CPIDRenameCatDlg(const char* name, QWidget* parent = nullptr);
    ~CPIDRenameCatDlg() override;

    std::string m_strName;

protected:
    virtual bool DoDataExchange(bool save);
    virtual void OnInitDialog();
    virtual void OnOK();

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    QLineEdit* m_editName;
    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;

private:
    bool m_bInitialized = false;
};
