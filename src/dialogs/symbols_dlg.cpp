/*
 * Lets the user pick a name from a table file and keeps it in m_strResult. The constructor builds
 * an empty list with its two buttons; OnInitDialog then opens SYMBOLS.tbl in the system folder and
 * adds one row per record, with the mode deciding which table is read. A change of selection runs
 * UpdateControls, while the Select button and a double click both end in OnSelect, which stores
 * the name and closes the dialog.
 */
#include "dialogs/symbols_dlg.h"

#include "dialogs/dialog_units.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// A null field becomes an empty text, so a record with a missing value still gets its row.
QString Field(const CZaTable* table, int row, int column) {
    const char* text = table->GetField(row, column);
    return QString::fromUtf8(text ? text : "");
}

} // namespace

CPIDSymbolsDlg::CPIDSymbolsDlg(int mode, const char* symbol, QWidget* parent)
    : CModuleDialog(parent), m_nMode(mode), m_strSymbol(symbol ? symbol : "") {
    setWindowTitle(tr("Symbols"));
    const CDialogUnits du(this);

    m_buttonSelect = MakePushButton(tr("Select"), IDC_SELECT, 50, du, this);
    m_buttonCancel = MakePushButton(tr("Cancel"), IDC_CANCEL, 50, du, this);
    // A report view with no columns until it is filled.
    m_list = MakeReportView(IDC_LIST, this);
    m_list->setColumnCount(0);
    m_buttonSelect->setDefault(true);
    m_list->setMinimumSize(du.Size(306, 149));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    column->setSpacing(du.Y(9));
    column->addWidget(m_list, 1);
    column->addLayout(MakeCenteredButtonRow(du, {m_buttonSelect, m_buttonCancel}));
    setMinimumSize(du.Size(320, 186));

    SetTabChain({m_buttonSelect, m_buttonCancel, m_list});

    connect(m_buttonSelect, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    // A double click on a row selects it, as "Select" does; Enter reaches
    // the default button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnSelect(); });
    // The list has no rows yet, so this call leaves Select disabled until one is chosen.
    UpdateControls();
}

CPIDSymbolsDlg::~CPIDSymbolsDlg() = default;

bool CPIDSymbolsDlg::DoDataExchange(bool) {
    return true;
}

void CPIDSymbolsDlg::OnInitDialog() {
    DoDataExchange(false);
    m_list->clear();
    m_list->setColumnCount(0);

    char folder[260];
    // Zeroed first, so that folder is a terminated string even if the call below writes nothing.
    std::memset(folder, 0, sizeof folder);
    HalvoGetSysPIDPath(folder, sizeof folder);
    const std::string path = std::string(folder) + "\\SYMBOLS.tbl";
    CZaTableFile file;
    file.Open(path.c_str(), true, true);

    QString title;
    if (m_nMode == MODE_SYMBOLS) {
        title = tr("Symbols");
        m_list->setHeaderLabels({tr("Name"), tr("Description")});
        if (CZaTable* table = file.GetTable("SYMBOLS")) {
            table->Sort(5, 1);
            // Table rows count from 1 and the last one is GetRowCount() itself: with three records
            // the loop reads rows 1, 2 and 3.
            for (int row = 1; row <= table->GetRowCount(); ++row)
                new QTreeWidgetItem(m_list, {Field(table, row, 1), Field(table, row, 2)});
        }
    } else if (m_nMode == MODE_TYPES) {
        title = tr("Types - [%1]").arg(QString::fromStdString(m_strSymbol));
        m_list->setHeaderLabels({tr("Name")});
        // The types of a symbol are in a table that bears the symbol's own name. If there is no
        // such table, the list stays empty and only the title and header are set.
        if (CZaTable* table = file.GetTable(m_strSymbol.c_str())) {
            table->Sort(5, 1);
            for (int row = 1; row <= table->GetRowCount(); ++row)
                new QTreeWidgetItem(m_list, {Field(table, row, 1)});
        }
    }
    FitReportColumns(m_list);
    setWindowTitle(title);
    UpdateControls();
    m_list->setFocus();
}

void CPIDSymbolsDlg::UpdateControls() {
    m_buttonSelect->setEnabled(!m_list->selectedItems().isEmpty());
}

void CPIDSymbolsDlg::OnSelect() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Column 0 holds the name in both modes, so one read serves symbols and types alike.
    if (!selected.isEmpty())
        m_strResult = selected.first()->text(0).toStdString();
    accept();
}
