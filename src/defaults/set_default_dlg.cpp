/*
 * Shows the defaults of one component as a list of rows and lets the user change them before
 * anything is saved. Opening the dialog reads the user and system tables and merges them into
 * m_rows; the list on screen is rebuilt from m_rows and never holds state of its own. Each button
 * handler passes the selected row index to m_rows, which decides whether the change applies, and
 * then redraws through ShowRows. OK hands the rows to WriteUserDefaults and closes unless that
 * fails, while Cancel simply drops them. The two functions at the end run the dialog for callers,
 * the shorter one looking up the files and folders first.
 */
#include "defaults/set_default_dlg.h"

#include "component/ascii_text.h"
#include "defaults/default_locations.h"
#include "defaults/set_default_new_dlg.h"
#include "defaults/set_default_write.h"
#include "dialogs/dialog_units.h"
#include "dialogs/library_images.h"
#include "platform/file_system.h"
#include "platform/modal_seam.h"

#include <halvo/halvo.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::string Copy(const char* text) {
    return text ? std::string(text) : std::string();
}

// Only the end is trimmed: "AB  " becomes "AB", while leading space stays, and a text of nothing
// but white space becomes empty.
std::string WithoutTrailingSpace(std::string text) {
    while (!text.empty() && halvo_text::IsSpace(text.back()))
        text.pop_back();
    return text;
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// m_rows is built from the component, default file and folder strings, so the class must go on
// declaring those strings ahead of it; members are initialized in declaration order, whatever the
// order written here.
CPIDSetDefaultDlg::CPIDSetDefaultDlg(const char* userMasterFile, const char* systemMasterFile,
                                     const char* userDefaultFile, const char* systemDefaultFile,
                                     const char* userFolder, const char* systemFolder, const char* component,
                                     QWidget* parent)
    : CModuleDialog(parent), m_strUserMasterFile(Copy(userMasterFile)),
      m_strSysMasterFile(Copy(systemMasterFile)), m_strUserDefaultFile(Copy(userDefaultFile)),
      m_strSysDefaultFile(Copy(systemDefaultFile)), m_strUserPath(Copy(userFolder)),
      m_strSysPath(Copy(systemFolder)), m_strComponent(WithoutTrailingSpace(Copy(component))),
      m_rows(m_strComponent, m_strSysDefaultFile, m_strUserPath, m_strSysPath), m_images(LoadTreeImages()) {
    SetControlId(this, IDD);
    setWindowTitle(tr("Set Default File"));
    const CDialogUnits du(this);

    m_list = MakeReportView(IDC_LIST, this);
    m_buttonDefault = MakePushButton(tr("Default..."), IDC_DEFAULT, 50, du, this);
    m_buttonNew = MakePushButton(tr("New..."), IDC_NEW, 50, du, this);
    m_buttonRemove = MakePushButton(tr("Remove"), IDC_REMOVE, 50, du, this);
    m_buttonReset = MakePushButton(tr("Reset"), IDC_RESET, 50, du, this);
    m_buttonOK = MakePushButton(tr("OK"), IDC_OK, 50, du, this);
    m_buttonCancel = MakePushButton(tr("Cancel"), IDC_CANCEL, 50, du, this);
    // Enter presses the button that has the focus, OK anywhere else.
    m_buttonOK->setDefault(true);

    m_list->setHeaderLabels({tr("Default File"), tr("Location"), tr("Conditions")});
    m_list->setMinimumSize(du.Size(309, 154));
    // The selected row stays marked while the list has no focus.
    QPalette palette = m_list->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_list->setPalette(palette);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(du.Y(2));
    buttons->addWidget(m_buttonDefault);
    buttons->addWidget(m_buttonNew);
    buttons->addWidget(m_buttonRemove);
    // The layout already puts 2 units between neighbouring buttons, so the spacer adds only the
    // rest: 2 + (9 - 2) gives a gap of 9. The gaps of 31 and 3 below work the same way.
    buttons->addSpacing(du.Y(9) - du.Y(2));
    buttons->addWidget(m_buttonReset);
    buttons->addSpacing(du.Y(31) - du.Y(2));
    buttons->addWidget(m_buttonOK);
    buttons->addSpacing(du.Y(3) - du.Y(2));
    buttons->addWidget(m_buttonCancel);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(du.X(12), du.Y(12), du.X(7), du.Y(11));
    row->setSpacing(du.X(12));
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    setMinimumSize(du.Size(390, 177));

    SetTabChain(
        {m_list, m_buttonDefault, m_buttonNew, m_buttonRemove, m_buttonReset, m_buttonOK, m_buttonCancel});

    connect(m_buttonDefault, &QPushButton::clicked, this, [this] { OnDefault(); });
    connect(m_buttonNew, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_buttonRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_buttonReset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(m_buttonOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    // A double click picks another file for the row, as "Default..." does;
    // Delete removes the row where "Remove" is enabled.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_buttonDefault->isEnabled())
            OnDefault();
    });
    // Key presses go to the list while it has the focus, so the dialog sees Delete only through
    // this filter.
    m_list->installEventFilter(this);
    // No rows are filled yet, so this starts with Remove and Reset disabled.
    UpdateControls();
}

// Delete on the list is consumed even while Remove is disabled, so the list never handles that key
// itself. Everything else goes on to the base class.
bool CPIDSetDefaultDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        if (m_buttonRemove->isEnabled())
            OnRemove();
        return true;
    }
    return CModuleDialog::eventFilter(watched, event);
}

CPIDSetDefaultDlg::~CPIDSetDefaultDlg() = default;

// The order matters: both tables must be open before FillList asks them for the component, and the
// rows must be in the list before GrowToFitColumns measures their text.
void CPIDSetDefaultDlg::OnInitDialog() {
    setWindowTitle(tr("Set Default File - [%1]").arg(Q(m_strComponent)));
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 60);
    m_list->setColumnWidth(2, 300);
    m_sysDefaults.OpenDefault(m_strSysDefaultFile.c_str());
    m_userDefaults.OpenDefault(m_strUserDefaultFile.c_str());
    FillList();
    GrowToFitColumns();
}

void CPIDSetDefaultDlg::GrowToFitColumns() {
    // Long conditions widen the dialog, up to most of the screen, rather
    // than hide behind a scroll bar.
    int natural = 0;
    for (int c = 0; c < m_list->header()->count(); ++c) {
        m_list->resizeColumnToContents(c);
        natural += m_list->columnWidth(c);
    }
    // For example, columns needing 700 pixels in a viewport of 460 lack 240. A dialog 600 wide
    // with a list frame of 1 then asks for 600 + 240 + 2 = 842, which a screen with 1920 available
    // pixels allows, its limit being 1728.
    const int missing = natural - m_list->viewport()->width();
    if (missing <= 0) {
        FitReportColumns(m_list);
        return;
    }
    int wanted = width() + missing + m_list->frameWidth() * 2;
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    // The screen limit can fall below the present width, so this check keeps the dialog from
    // shrinking: at 600 wide with 640 pixels available the limit is 576 and the size stays.
    if (wanted > width())
        resize(wanted, height());
    FitReportColumns(m_list);
}

// Fill starts afresh and forgets unsaved row changes and noted removals, so calling this again
// would discard the user's edits.
void CPIDSetDefaultDlg::FillList() {
    const char* name = m_strComponent.c_str();
    m_rows.Fill(m_userDefaults.GetComponent(name), m_sysDefaults.GetComponent(name));
    ShowRows(-1);
}

// The item's position serves as the index into m_rows. That holds because ShowRows adds one
// top-level item per row in row order; sorting the list would make the buttons act on the wrong
// row.
int CPIDSetDefaultDlg::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void CPIDSetDefaultDlg::ShowRows(int select) {
    // Clearing and reselecting would otherwise run UpdateControls while the list is half built. As
    // the signal is blocked, UpdateControls has to be called explicitly at the end.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        const CSetDefaultRow& row = m_rows.GetRow(i);
        auto* item = new QTreeWidgetItem(m_list, {Q(row.file), Q(row.location), Q(row.condition)});
        if (row.file.empty())
            continue;
        // A row whose file is not there is marked, as the trees mark one.
        const std::string path = m_rows.ResolvedPath(i);
        int image = TREE_IMAGE_FILE;
        QString tip = CFileSystem::NativePath(path);
        // The name is checked before the disk, so an entry that is not a plain file name gets its
        // own explanation instead of being reported as a missing file.
        if (!CFileSystem::IsSafeKey(row.file.c_str())) {
            image = TREE_IMAGE_MISSING;
            tip = tr("\"%1\" is not a plain file name, so this entry names no file.").arg(Q(row.file));
        } else if (!CFileSystem::IsFile(path.c_str())) {
            image = TREE_IMAGE_MISSING;
            tip = tr("The file \"%1\" does not exist.").arg(CFileSystem::NativePath(path));
        }
        item->setData(0, ImageRole, image);
        // Two successive image numbers share one icon, 4 and 5 both giving index 2; the undivided
        // number is what ImageRole keeps.
        item->setIcon(0, m_images[static_cast<size_t>(image / 2)]);
        for (int column = 0; column < 3; ++column)
            item->setToolTip(column, tip);
    }
    // An index outside the list, such as -1, leaves no row selected.
    if (select >= 0 && select < m_list->topLevelItemCount()) {
        m_list->setCurrentItem(m_list->topLevelItem(select));
        m_list->topLevelItem(select)->setSelected(true);
    }
    FitReportColumns(m_list);
    UpdateControls();
}

// Remove and Reset are never enabled together: Remove needs a condition the system component
// lacks, Reset one it has. Without a selection both are off, but Default can still be on for a
// component that allows a new default entry.
void CPIDSetDefaultDlg::UpdateControls() {
    const int selected = SelectedRow();
    m_buttonDefault->setEnabled(m_rows.CanDefault(selected));
    m_buttonNew->setEnabled(m_rows.CanNew());
    m_buttonRemove->setEnabled(m_rows.CanRemove(selected));
    m_buttonReset->setEnabled(m_rows.CanReset(selected));
}

void CPIDSetDefaultDlg::OnDefault() {
    const int selected = SelectedRow();
    if (!m_rows.CanDefault(selected))
        return;
    char buffer[260];
    std::memset(buffer, 0, sizeof buffer);
    // A zero result leaves the rows alone. Otherwise SetChosenFile keeps the file name and derives
    // the location from its folder. With no row selected it uses the row of the empty condition,
    // inserting one at the top if needed, so the row to select afterwards is the one it returns.
    if (HalvoDoSelection(m_strUserMasterFile.c_str(), m_strSysMasterFile.c_str(), m_strUserPath.c_str(),
                         m_strSysPath.c_str(), m_strComponent.c_str(), buffer,
                         static_cast<int>(sizeof buffer)))
        ShowRows(m_rows.SetChosenFile(selected, buffer));
    // Focus returns to the list even when nothing was chosen, so Delete and the arrow keys act on
    // the rows again.
    m_list->setFocus();
}

void CPIDSetDefaultDlg::OnNew() {
    CPIDSetDefaultNewDlg dialog(m_strUserMasterFile.c_str(), m_strSysMasterFile.c_str(),
                                m_strUserPath.c_str(), m_strSysPath.c_str(), m_strComponent.c_str(), this);
    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return;
    // A symbol P with an empty type gives the condition [CpEquipmentClass] == "P" &&
    // [CpEquipmentType] == BLANK. If a row has that condition already, AppendNew changes its file
    // instead of adding a second row, and that row is selected.
    ShowRows(m_rows.AppendNew(dialog.m_strFile, dialog.m_nLocation, dialog.m_strSymbol, dialog.m_strType));
}

// Remove itself refuses -1 and conditions the system has. Afterwards no row is selected, so
// pressing Delete again does not take the next row too.
void CPIDSetDefaultDlg::OnRemove() {
    if (m_rows.Remove(SelectedRow()))
        ShowRows(-1);
}

// The row stays selected with the system's file in it. A row changed back this way matches the
// system entry, so ComposeUserEntries yields no override for it.
void CPIDSetDefaultDlg::OnReset() {
    const int selected = SelectedRow();
    if (m_rows.Reset(selected))
        ShowRows(selected);
}

void CPIDSetDefaultDlg::OnOK() {
    // Only Failed keeps the dialog open; any other result closes it as accepted.
    if (WriteUserDefaults(m_rows, m_strUserDefaultFile) == EUserTableWrite::Failed) {
        // The rows stay for another try; the file is as it was.
        const QString file = m_strUserDefaultFile.empty() ? tr("(no user library is registered)")
                                                          : CFileSystem::NativePath(m_strUserDefaultFile);
        ZaMessageBox(this,
                     tr("The user default file \"%1\" could not be saved.\nCheck that its folder exists and "
                        "can be written to, then press OK again, or Cancel to leave it unchanged.")
                         .arg(file),
                     tr("Error"), QMessageBox::Critical);
        return;
    }
    accept();
}

// Blocks until the dialog closes and returns nothing, so the caller cannot tell OK from Cancel.
void HalvoSetDefaultUserPID(const char* userMasterFile, const char* systemMasterFile,
                            const char* userDefaultFile, const char* systemDefaultFile,
                            const char* userFolder, const char* systemFolder, const char* component) {
    CPIDSetDefaultDlg dialog(userMasterFile, systemMasterFile, userDefaultFile, systemDefaultFile, userFolder,
                             systemFolder, component, nullptr);
    ZaDoModal(&dialog);
}

void HalvoSetDefaultUserPID(const char* component) {
    const CDefaultLocations at(false);
    // Both buffers start zeroed, so each is a valid empty string even if the lookup writes nothing
    // into it.
    char userMasterFile[260] = {};
    char systemMasterFile[260] = {};
    HalvoGetUserPIDFile(userMasterFile, sizeof userMasterFile);
    HalvoGetSysPIDFile(systemMasterFile, sizeof systemMasterFile);
    HalvoSetDefaultUserPID(userMasterFile, systemMasterFile, at.m_szUserDefaultFile, at.m_szSystemDefaultFile,
                           at.m_szUserFolder, at.m_szSystemFolder, component);
}
