// The item dialog (template 1004): shows a library file's name, description,
// item symbol and item type, for renaming or as its properties. When the name
// changes, OK renames the file on disk before the dialog closes.
#pragma once

#include "dialogs/module_dialog.h"

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// Edit flags: a set bit makes a field editable.
#define RENAME_EDIT_NAME 0x0001
#define RENAME_EDIT_DESCRIPTION 0x0002
#define RENAME_EDIT_SYMBOL 0x0004
#define RENAME_EDIT_TYPE 0x0008
#define RENAME_EDIT_ALL 0x1000
#define RENAME_VIEW_ONLY 0x2000

class CPIDRenameDlg;

// The category step of a new file asked for with the choose-category flag,
// handed to the dialog by its caller: it runs when every check has passed and
// the file exists, reads the dialog's fields, and returns whether OK may go on.
using CCategoryStep = std::function<bool(const CPIDRenameDlg& dialog)>;

class CPIDRenameDlg : public CModuleDialog {
    Q_OBJECT
public:
    // Control ids of template 1004.
    enum {
        IDD = 1004,
        IDC_NAME = 1000,
        IDC_DESCRIPTION = 1001,
        IDC_SYMBOL = 1002,
        IDC_TYPE = 1003,
        IDC_BROWSE_SYMBOL = 1022,
        IDC_BROWSE_TYPE = 1023,
        IDC_OK = 1,
        IDC_CANCEL = 2
    };

    // path: the file's full path (may be null: no file); the texts may be null.
    CPIDRenameDlg(const char* path, const char* description, const char* symbol, const char* type, int flags,
                  const char* caption, QWidget* parent = nullptr);
    ~CPIDRenameDlg() override;

    bool m_bChooseCategory = false; // set only by CPIDNewFileDlg
    std::string m_strTitle;         // "New File" in the new-file dialog
    std::string m_strDescription;
    std::string m_strName;   // file title, without folder and extension
    std::string m_strSymbol; // at most 3 characters
    std::string m_strType;   // at most 10 characters
    int m_nFlags = 0;
    std::string m_strCaption;   // window title; empty keeps "Rename"
    std::string m_strPath;      // full path when opened (plain dialog)
    std::string m_strFolder;    // plain: drive and folder with trailing separator
    std::string m_strExtension; // plain: with its dot; new-file: without
    // Set for an item whose key is no plain file name: the dialog says so
    // instead of looking for a file.
    std::string m_strUnusableKey;

    void SetCategoryStep(CCategoryStep step) { m_categoryStep = std::move(step); }

protected:
    // save true reads the controls into the fields (false when a length
    // limit is broken: the message is shown and the focus moved); save false
    // fills the controls.
    virtual bool DoDataExchange(bool save);
    void OnInitDialog() override;
    virtual void OnOK();

    // The checks of OK, each non-zero when its field passes. CheckName tests
    // the name's rules and whether it is free; the change on disk waits for
    // ApplyName, after every check has passed, so that a later refusal never
    // leaves the file renamed (or created) behind the caller's back.
    virtual int CheckName();
    virtual int CheckDescription();
    virtual int CheckSymbol();
    virtual int CheckType();
    virtual int CheckFileName();
    // Renames the file when its name changed; non-zero on success.
    virtual int ApplyName();
    // The category step of OK for a new file asked for with the
    // choose-category flag; true when OK may go on (also when no step was
    // handed over).
    virtual bool RunCategoryStep();

    void OnBrowseSymbol();
    void OnBrowseType();
    // Applies the read-only and enabled states of the fields and buttons.
    void UpdateControls();

    // Copies the four edits into the fields, without checks.
    void ReadFields();

    QLineEdit* m_editName;
    QLineEdit* m_editDescription;
    QLineEdit* m_editSymbol;
    QLineEdit* m_editType;
    QPushButton* m_buttonSymbol;
    QPushButton* m_buttonType;
    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;

    // Read-only and enabled states decided on opening.
    bool m_bNameWritable = true;
    bool m_bDescriptionWritable = true;
    bool m_bSymbolWritable = true;
    bool m_bTypeWritable = true;

private:
    // Folder, new name and extension of the plain dialog.
    std::string RenamedPath() const;

    CCategoryStep m_categoryStep;
};
