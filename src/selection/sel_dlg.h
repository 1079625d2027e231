// The selection dialog (template 1006): the merged, filtered tree of one
// library with a search field above it and the chosen item's details beside
// it; OK takes the selected file's full path.
#pragma once

#include "dialogs/module_dialog.h"

#include <string>

class CPIDSelTreeCtrl;
class CPreviewWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class QVBoxLayout;

class CPIDSelDlg : public CModuleDialog {
    Q_OBJECT
public:
    enum {
        IDD = 1006,
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_TREE = 1009,
        IDC_SELECTED_FILE = 1010,
        IDC_PROMPT = 1025,
        // Beyond the template: the search field, the number of files it
        // shows, and the details pane.
        IDC_SEARCH = 1040,
        IDC_MATCHES = 1041,
        IDC_DETAILS = 1042
    };

    // The delay after the last keystroke before the search runs.
    static constexpr int kSearchDelayMs = 150;

    CPIDSelDlg(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
               const char* sysFolder, const char* component, QWidget* parent = nullptr);
    ~CPIDSelDlg() override;

    CPIDSelTreeCtrl* GetTree() const { return m_tree; }
    // The details pane's layout: the details text at index 0, then a
    // stretch; a preview of the selected file goes between them (index 1).
    QVBoxLayout* GetDetailsLayout() const { return m_detailsLayout; }
    // The selected drawing's preview there (hidden for other items and for
    // volumetric models).
    CPreviewWidget* GetPreview() const { return m_preview; }

    // OK: takes the selected file, or says that the selection is invalid.
    void OnOK();
    // Runs the search now instead of after the delay.
    void ApplySearch();

    std::string m_strResult;
    std::string m_strUserMasterFile;
    std::string m_strSysMasterFile;
    std::string m_strUserPath;
    std::string m_strSysPath;
    std::string m_strComponent;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelchangedTree(QTreeWidgetItem* item);
    // OK is enabled only while a file is selected.
    void UpdateControls();
    void ShowDetails(QTreeWidgetItem* item);
    QTreeWidgetItem* SelectedItem() const;
    // The first file the tree shows, or null.
    QTreeWidgetItem* FirstShownFile() const;
    void SelectFirstShownFile();
    bool OnTreeKey(int key);
    bool OnSearchKey(int key);

    QLabel* m_stcSelectedFile;
    QLabel* m_stcPrompt;
    CPIDSelTreeCtrl* m_tree;
    QLineEdit* m_editSearch;
    QLabel* m_stcMatches;
    QLabel* m_stcDetails;
    QVBoxLayout* m_detailsLayout;
    CPreviewWidget* m_preview;
    bool m_bDrawings = true;
    QPushButton* m_buttonOK;
    QPushButton* m_buttonCancel;
    QTimer* m_searchTimer;
    int m_nShownFiles = 0;
};
