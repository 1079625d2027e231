/*
 * Asks for the user and system library settings of a new document and writes them into a
 * HALVODOCDATA record. The members hold the values and the edits only mirror them: the constructor
 * sets defaults, the first show copies them into the controls, and browsing or OK reads the
 * controls back. The m_fields table ties each edit to its member, so exchange, browse and length
 * check are loops or lookups over it. CopyTo reads the members alone, so it belongs after an
 * accepted dialog.
 */
#include "document/new_doc_dlg.h"

#include "dialogs/dialog_units.h"
#include "document/library_browse.h"
#include "locations/install_dir.h"
#include "platform/buffer_copy.h"
#include "platform/modal_seam.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Size of a text buffer in the record, terminator included, which is why accept compares with
// kTextLimit - 1.
constexpr int kTextLimit = 260;

// The dialog shows paths as the system writes them, so that a field never
// mixes both separators; the module reads them either way.
std::string Native(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string TableIn(const char* folder, const char* table) {
    // Twice the limit, so a folder of 259 characters plus "/PNIDCROS.tbl" (13) makes 272 and is
    // not cut here; accept then refuses it as too long.
    char path[kTextLimit * 2];
    std::snprintf(path, sizeof path, "%s/%s.%s", Native(folder).c_str(), table, "tbl");
    return path;
}

void Identify(QWidget* w, int id) {
    SetControlId(w, id);
}

// Which field each "..." button fills, and whether it asks for a folder.
struct CBrowseRoute {
    int buttonId;
    int fieldId;
    bool folder;
};
// The two folder routes lead to the path fields 1013 and 1018. The titles 1014 and 1019 have no
// route, as they have no button.
constexpr CBrowseRoute kRoutes[] = {{1012, 1011, false}, {1015, 1013, true}, {1024, 1023, false},
                                    {1020, 1017, false}, {1021, 1018, true}, {1026, 1025, false}};

} // namespace

// The order of m_fields is part of the layout: entries 0 to 3 are the user group and 4 to 7 the
// system group, each as master file, path, default file, title. The edit pointers start null and
// are filled by makeGroup, so DoDataExchange must not run before both groups exist.
CPIDNewDocDlg::CPIDNewDocDlg(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_fields{{1011, &CPIDNewDocDlg::m_strUserMasterFile, "User Master File", nullptr},
               {1013, &CPIDNewDocDlg::m_strUserPath, "User Path", nullptr},
               {1023, &CPIDNewDocDlg::m_strUserDefaultFile, "User Default File", nullptr},
               {1014, &CPIDNewDocDlg::m_strUserTitle, "User Title", nullptr},
               {1017, &CPIDNewDocDlg::m_strSysMasterFile, "System Master File", nullptr},
               {1018, &CPIDNewDocDlg::m_strSysPath, "System Path", nullptr},
               {1025, &CPIDNewDocDlg::m_strSysDefaultFile, "System Default File", nullptr},
               {1019, &CPIDNewDocDlg::m_strSysTitle, "System Title", nullptr}} {
    char userFolder[kTextLimit] = {};
    char sysFolder[kTextLimit] = {};
    GetInstallDirWithFallback("PIDDrawingsDir", userFolder, kTextLimit);
    GetInstallDirWithFallback("PIDDrawingsSysDir", sysFolder, kTextLimit);
    m_strUserMasterFile = TableIn(userFolder, "MASTER");
    m_strUserPath = Native(userFolder);
    m_strUserDefaultFile = TableIn(userFolder, "PNIDCROS");
    m_strUserTitle = "User P&ID Library";
    m_bUserReadOnly = 0;
    m_strSysMasterFile = TableIn(sysFolder, "MASTER");
    m_strSysPath = Native(sysFolder);
    m_strSysDefaultFile = TableIn(sysFolder, "PNIDCROS");
    m_strSysTitle = "System P&ID Library";
    m_bSysReadOnly = 1;

    setWindowTitle(QStringLiteral("New Document"));
    setModal(true);
    setProperty("controlId", static_cast<int>(IDD));

    // Laid out on the dialog units of the template, as the item dialogs are.
    const CDialogUnits du(this);
    // Each group adds four edits, three buttons and a check box, so two groups make 16, and OK and
    // Cancel fill the 18 places. A new control that takes the focus needs a larger array.
    QWidget* tabOrder[18] = {};
    int tabCount = 0;
    // Each group: rows of label, edit and (for files and folders) "...".
    auto makeGroup = [&](const char* title, int first, int readOnlyId, QCheckBox*& readOnly,
                         const int(&buttons)[3]) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        Identify(box, -1);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(du.X(10), du.Y(8), du.X(9), du.Y(6));
        grid->setHorizontalSpacing(du.X(7));
        grid->setVerticalSpacing(du.Y(2));
        grid->setColumnMinimumWidth(0, du.X(45));
        grid->setColumnStretch(1, 1);
        static const char* const labels[] = {"Master File", "Path", "Default File", "Title"};
        for (int row = 0; row < 4; ++row) {
            // The group's start plus the row picks the entry: first 4 and row 2 give m_fields[6],
            // the system default file.
            CTextField& field = m_fields[first + row];
            QLabel* label = MakeLabel(QString::fromLatin1(labels[row]), box);
            field.edit = new QLineEdit(box);
            field.edit->setMinimumWidth(du.X(245));
            Identify(field.edit, field.id);
            label->setBuddy(field.edit);
            grid->addWidget(label, row, 0);
            grid->addWidget(field.edit, row, 1);
            tabOrder[tabCount++] = field.edit;
            // The title in row 3 is free text, so it gets no browse button.
            if (row < 3) {
                QPushButton* button = MakePushButton(QStringLiteral("..."), buttons[row], 29, du, box);
                // Push buttons in a QDialog are auto-default unless told otherwise, and one with
                // the focus would then take Enter away from OK.
                button->setAutoDefault(false);
                button->setToolTip(QStringLiteral("Browse"));
                // The template's 29 units are a minimum; a wide font gets the width of four dots
                // plus 12 pixels, so that the three dots still fit.
                button->setFixedWidth(
                    std::max(du.X(29), button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12));
                // Copied because buttons refers to a temporary array that is gone once makeGroup's
                // caller moves on, long before a click; the lambda keeps its own id.
                const int id = buttons[row];
                connect(button, &QPushButton::clicked, this, [this, id] { OnBrowse(id); });
                grid->addWidget(button, row, 2);
                tabOrder[tabCount++] = button;
            }
        }
        readOnly = new QCheckBox(QStringLiteral("Read-Only"), box);
        Identify(readOnly, readOnlyId);
        grid->addWidget(readOnly, 4, 0, 1, 3);
        tabOrder[tabCount++] = readOnly;
        return box;
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(du.X(7), du.Y(7), du.X(7), du.Y(7));
    layout->setSpacing(du.Y(7));
    // The user group has to be made first, because makeGroup appends to tabOrder as it goes.
    layout->addWidget(makeGroup("User", 0, 1016, m_userReadOnly, {1012, 1015, 1024}));
    layout->addWidget(makeGroup("System", 4, 1022, m_sysReadOnly, {1020, 1021, 1026}));
    layout->addStretch(1);
    QPushButton* ok = MakePushButton(QStringLiteral("OK"), 1, 50, du, this);
    QPushButton* cancel = MakePushButton(QStringLiteral("Cancel"), 2, 50, du, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPIDNewDocDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CPIDNewDocDlg::reject);
    layout->addLayout(MakeCenteredButtonRow(du, {ok, cancel}));
    setMinimumSize(du.Size(373, 237));

    // Tab order as the template lists the controls: each "..." after its field.
    tabOrder[tabCount++] = ok;
    tabOrder[tabCount++] = cancel;
    // Links neighbours pairwise, which needs every control to exist in this window already; hence
    // the last step.
    for (int i = 1; i < tabCount; ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

CPIDNewDocDlg::~CPIDNewDocDlg() = default;

// Moves all eight texts and both check boxes in one direction: save true reads the controls into
// the members, false fills the controls. The member pointer in field.value names the string each
// edit belongs to.
void CPIDNewDocDlg::DoDataExchange(bool save) {
    for (CTextField& field : m_fields) {
        if (save)
            this->*field.value = field.edit->text().toStdString();
        else
            field.edit->setText(QString::fromStdString(this->*field.value));
    }
    if (save) {
        m_bUserReadOnly = m_userReadOnly->isChecked() ? 1 : 0;
        m_bSysReadOnly = m_sysReadOnly->isChecked() ? 1 : 0;
    } else {
        m_userReadOnly->setChecked(m_bUserReadOnly != 0);
        m_sysReadOnly->setChecked(m_bSysReadOnly != 0);
    }
}

bool CPIDNewDocDlg::OnInitDialog() {
    DoDataExchange(false);
    m_bInitialized = true;
    return true;
}

// Loads the controls only on the first show, so members changed after construction still reach the
// edits, while a later show does not overwrite what was typed.
void CPIDNewDocDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialized)
        OnInitDialog();
    QDialog::showEvent(event);
}

CPIDNewDocDlg::CTextField* CPIDNewDocDlg::FindField(int id) {
    for (CTextField& field : m_fields) {
        if (field.id == id)
            return &field;
    }
    return nullptr;
}

// Finds the button's field through kRoutes, saves all controls, lets the user browse and refills
// all controls. An id without a route or field does nothing.
void CPIDNewDocDlg::OnBrowse(int buttonId) {
    const CBrowseRoute* route = nullptr;
    for (const CBrowseRoute& r : kRoutes) {
        if (r.buttonId == buttonId)
            route = &r;
    }
    CTextField* field = route ? FindField(route->fieldId) : nullptr;
    if (!field)
        return;
    // What the user typed elsewhere survives the browse.
    DoDataExchange(true);
    if (route->folder) {
        char folder[kTextLimit];
        // BrowseForFolder expects room for 260 characters, which is what kTextLimit gives. On
        // cancel the edits still show what was typed, so no refill is needed.
        if (!BrowseForFolder(folder))
            return;
        this->*field->value = folder;
    } else {
        // A copy goes in as the starting point of the browse, and the member changes only once a
        // file was chosen.
        std::string path = this->*field->value;
        if (!BrowseForMasterFile(path))
            return;
        this->*field->value = path;
    }
    DoDataExchange(false);
}

// Overrides the dialog's OK: the texts are read first, then checked in m_fields order. The first
// one that is too long gets the message and the focus, and returning without QDialog::accept keeps
// the dialog open. A text of 259 passes, one of 260 does not.
void CPIDNewDocDlg::accept() {
    DoDataExchange(true);
    // The record's texts hold 259 characters; a longer one is refused
    // rather than cut into another path.
    for (CTextField& field : m_fields) {
        if ((this->*field.value).size() > static_cast<size_t>(kTextLimit - 1)) {
            ZaMessageBox(this,
                         QStringLiteral("The %1 is longer than %2 characters. Please enter a shorter text.")
                             .arg(QString::fromLatin1(field.name))
                             .arg(kTextLimit - 1),
                         QStringLiteral("Error - %1").arg(QString::fromLatin1(field.name)),
                         QMessageBox::Critical);
            field.edit->setFocus();
            field.edit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

// Copies the members, not the controls, so edits made since the last DoDataExchange(true) are not
// included. After accept each text is known to fit its buffer with the terminator.
void CPIDNewDocDlg::CopyTo(HALVODOCDATA& data) const {
    CopyToBuffer(m_strUserMasterFile, data.szUserMasterFile, kTextLimit);
    CopyToBuffer(m_strUserPath, data.szUserPath, kTextLimit);
    CopyToBuffer(m_strUserDefaultFile, data.szUserDefaultFile, kTextLimit);
    CopyToBuffer(m_strUserTitle, data.szUserTitle, kTextLimit);
    data.bUserReadOnly = m_bUserReadOnly;
    CopyToBuffer(m_strSysMasterFile, data.szSysMasterFile, kTextLimit);
    CopyToBuffer(m_strSysPath, data.szSysPath, kTextLimit);
    CopyToBuffer(m_strSysDefaultFile, data.szSysDefaultFile, kTextLimit);
    CopyToBuffer(m_strSysTitle, data.szSysTitle, kTextLimit);
    data.bSysReadOnly = m_bSysReadOnly;
}
