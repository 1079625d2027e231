#include "selection/sel_cat_dlg.h"

#include "component/ascii_text.h"
#include "dialogs/dialog_units.h"

#include <halvo/component.h>
#include <halvo/tree.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

std::string Copy(const char* text) {
    return text ? std::string(text) : std::string();
}

// The file entries of the key in the library file on disk.
int CountKeyInTreeFile(const std::string& treeFile, const std::string& key) {
    CDroskTree tree;
    tree.CreateTree(treeFile.c_str());
    int count = 0;
    std::vector<unsigned long long> pending{tree.GetRoot()};
    while (!pending.empty()) {
        const unsigned long long node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        const CDroskTreeNode* content = tree.FindNodeItem(node);
        if (content && content->GetNodeType() == DroskNodeFile &&
            halvo_text::EqualsNoCase(content->GetKey(), key))
            ++count;
        for (unsigned long long child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child))
            pending.push_back(child);
    }
    return count;
}

} // namespace

CPIDSelCatDlg::CPIDSelCatDlg(const char* folder, const char* fileName, const char* equipCode,
                             const char* description, QWidget* parent)
    : CModuleDialog(parent), m_strEquipCode(Copy(equipCode)), m_strFileName(Copy(fileName)),
      m_strDescription(Copy(description)), m_strFolder(Copy(folder)) {
    setWindowTitle(QStringLiteral("SELECT A CATEGORY"));
    SetControlId(this, IDD);
    const CDialogUnits du(this);

    auto* label =
        MakeLabel(QStringLiteral("Please select a Category or\nRight click to create a new category "
                                 "under 'User Volumetric Model Libraries':"),
                  this);
    label->setWordWrap(true);
    m_tree = new CHalvoCtrl(this);
    SetControlId(m_tree, IDC_TREE);
    m_tree->setMinimumSize(du.Size(201, 184));
    m_buttonOK = MakePushButton(QStringLiteral("OK"), IDC_OK, 50, du, this);
    m_buttonCancel = MakePushButton(QStringLiteral("Cancel"), IDC_CANCEL, 50, du, this);
    m_buttonOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(du.X(16), du.Y(15), du.X(10), du.Y(16));
    grid->setHorizontalSpacing(du.X(6));
    grid->setVerticalSpacing(du.Y(3));
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_tree, 1, 0);
    grid->addLayout(MakeButtonColumn(du, {m_buttonOK, m_buttonCancel}), 0, 1, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    resize(du.Size(283, 246));

    connect(m_buttonOK, &QPushButton::clicked, this, &CPIDSelCatDlg::OnOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CPIDSelCatDlg::UpdateControls);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CPIDSelCatDlg::UpdateControls);
    m_tree->installEventFilter(this);
}

CPIDSelCatDlg::~CPIDSelCatDlg() {
    // The tree outlives this part of the dialog: what it signals while it
    // goes must not reach here.
    disconnect(m_tree, nullptr, this, nullptr);
}

void CPIDSelCatDlg::OnInitDialog() {
    m_strMasterFile = m_strFolder + "\\VMASTER.tbl";
    m_tree->CreateTree(m_strMasterFile.c_str(), "", "User Volumetric Model Libraries", 0, nullptr, 1);
    // The library's root is where a file goes unless the user picks a category.
    if (QTreeWidgetItem* root = m_tree->GetRootItem(); root && m_tree->CanNewCategory(root))
        m_tree->setCurrentItem(root);
    UpdateControls();
    m_tree->setFocus();
}

bool CPIDSelCatDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a category takes it, as OK does; on a file the tree keeps its
    // own meaning of the key.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_buttonOK->isEnabled()) {
            OnOK();
            return true;
        }
    }
    return CModuleDialog::eventFilter(watched, event);
}

void CPIDSelCatDlg::UpdateControls() {
    // The categories that can hold a new category can hold the new file:
    // the root and the library's categories, not the all-files folder.
    QTreeWidgetItem* item = m_tree->currentItem();
    m_buttonOK->setEnabled(item && item->isSelected() && m_tree->CanNewCategory(item));
}

void CPIDSelCatDlg::OnOK() {
    UpdateControls();
    if (!m_buttonOK->isEnabled())
        return;
    const int before = CountKeyInTreeFile(m_strMasterFile, m_strFileName);
    m_tree->AddNewfileToVMTable(m_strMasterFile, m_strFileName, m_strEquipCode, m_strDescription);
    // Only a file the library holds now is taken. Where the tree could not
    // change its file (another program at it, a file it cannot read) it has
    // said so, and the dialog stays for another try or Cancel.
    if (CountKeyInTreeFile(m_strMasterFile, m_strFileName) <= before)
        return;
    accept();
}
