// The symbols pick list (template 1012): the item symbols, or the item types
// of one symbol, from the SYMBOLS table file of the system P&ID folder.
#pragma once

#include "dialogs/module_dialog.h"

#include <string>

class QPushButton;
class QTreeWidget;

class CPIDSymbolsDlg : public CModuleDialog {
    Q_OBJECT
public:
    enum { IDD = 1012, IDC_SELECT = 1024, IDC_CANCEL = 2, IDC_LIST = 1023 };
    enum { MODE_SYMBOLS = 1, MODE_TYPES = 2 };

    // mode 1 lists the symbols, 2 the types of symbol (may be null).
    CPIDSymbolsDlg(int mode, const char* symbol, QWidget* parent = nullptr);
    ~CPIDSymbolsDlg() override;

    QTreeWidget* m_list;     // the list view 1023
    std::string m_strResult; // the chosen name; empty until Select finds a row
    int m_nMode;
    std::string m_strSymbol;

protected:
    virtual bool DoDataExchange(bool save);
    void OnInitDialog() override;
    void OnSelect();
    // "Select" is enabled only while a row is selected.
    void UpdateControls();

    QPushButton* m_buttonSelect;
    QPushButton* m_buttonCancel;
};
