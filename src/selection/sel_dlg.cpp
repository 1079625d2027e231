/*
 * Runs a dialog in which the user finds and picks one file from the user and system libraries. The
 * constructor builds the widgets and connections, and OnInitDialog fills the tree, which must
 * happen before searches or selections mean anything. Typing goes through a timer to ApplySearch,
 * which filters the tree; a change of current item goes to OnSelchangedTree, which refreshes the
 * path, the details, the preview and the OK button. Mouse, Enter and OK all end in OnOK, which
 * stores the path in m_strResult and accepts.
 */
#include "selection/sel_dlg.h"

#include "dialogs/dialog_units.h"
#include "platform/modal_seam.h"
#include "preview/preview_widget.h"
#include "selection/sel_details.h"
#include "selection/sel_rules.h"

#include <halvo/selection.h>

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kResourceTitle[] = "Selection";

// A null pointer becomes an empty string, as building a std::string from null is undefined.
std::string Copy(const char* text) {
    return text ? std::string(text) : std::string();
}

// A colour between the text's and the background's, for labels.
QColor QuietColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText), back = palette.color(QPalette::Window);
    return QColor((text.red() + back.red()) / 2, (text.green() + back.green()) / 2,
                  (text.blue() + back.blue()) / 2);
}

// The details label shows rich text, so a title such as "A&B <2>" has to be escaped to appear as
// written.
QString Html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// The pane's text for an item (labels in the given colour); a hint when
// there is none.
QString DetailsText(const CSelItemDetails& details, bool searching, int shownFiles, const QColor& label) {
    // The cases run from file to category to nothing described. The last two hints are reached
    // when both flags are false, which is also the state for no item at all.
    if (details.isFile) {
        QString text = QStringLiteral("<b>%1</b>").arg(Html(details.title));
        const std::pair<const char*, std::string> rows[] = {
            {"Description", details.description},
            {"Equipment code", details.equipCode},
            {"Level", details.level},
            {"Path", details.path},
        };
        // The three texts go in by one arg call, which replaces all the markers at once. With
        // chained calls, a value that itself contains "%1" or "%3" would be taken for a marker.
        for (const auto& [name, value] : rows)
            text += QStringLiteral("<br><br><span style=\"color: %1;\">%2</span><br>%3")
                        .arg(label.name(), QString::fromLatin1(name),
                             value.empty() ? QStringLiteral("-") : Html(value));
        if (details.missing)
            text += QStringLiteral("<br><br><span style=\"color: #c00000;\">The file is not on disk.</span>");
        return text;
    }
    if (details.isCategory) {
        return QStringLiteral("<b>%1</b><br><br>%2")
            .arg(Html(details.title), details.files == 1 ? QStringLiteral("1 file")
                                                         : QStringLiteral("%1 files").arg(details.files));
    }
    if (searching && shownFiles == 0)
        return QStringLiteral("No file matches the search.");
    return QStringLiteral("Select a file to see its details.");
}

} // namespace

CPIDSelDlg::CPIDSelDlg(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                       const char* sysFolder, const char* component, QWidget* parent)
    : CModuleDialog(parent), m_strUserMasterFile(Copy(userMasterFile)),
      m_strSysMasterFile(Copy(sysMasterFile)), m_strUserPath(Copy(userFolder)), m_strSysPath(Copy(sysFolder)),
      m_strComponent(Copy(component)) {
    setWindowTitle(QString::fromLatin1(kResourceTitle));
    SetControlId(this, IDD);
    const CDialogUnits du(this);

    m_stcPrompt = new QLabel(QStringLiteral("Select a P&ID File"), this);
    SetControlId(m_stcPrompt, IDC_PROMPT);
    m_editSearch = new QLineEdit(this);
    SetControlId(m_editSearch, IDC_SEARCH);
    m_editSearch->setPlaceholderText(QStringLiteral("Search name, description or code"));
    m_editSearch->setClearButtonEnabled(true);
    m_stcMatches = new QLabel(this);
    SetControlId(m_stcMatches, IDC_MATCHES);
    QPalette quiet = m_stcMatches->palette();
    quiet.setColor(QPalette::WindowText, QuietColor(quiet));
    m_stcMatches->setPalette(quiet);
    m_tree = new CPIDSelTreeCtrl(this);
    SetControlId(m_tree, IDC_TREE);
    m_tree->setMinimumSize(du.Size(230, 198));
    m_stcSelectedFile = new QLabel(QStringLiteral("Selected File"), this);
    SetControlId(m_stcSelectedFile, IDC_SELECTED_FILE);
    m_stcSelectedFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stcSelectedFile->setMinimumWidth(du.X(280));
    m_buttonOK = MakePushButton(QStringLiteral("OK"), IDC_OK, 50, du, this);
    m_buttonCancel = MakePushButton(QStringLiteral("Cancel"), IDC_CANCEL, 50, du, this);
    m_buttonOK->setDefault(true);

    auto* details = new QFrame(this);
    SetControlId(details, IDC_DETAILS);
    details->setFrameShape(QFrame::StyledPanel);
    details->setMinimumWidth(du.X(150));
    m_detailsLayout = new QVBoxLayout(details);
    m_detailsLayout->setContentsMargins(du.X(5), du.Y(5), du.X(5), du.Y(5));
    m_stcDetails = new QLabel(details);
    m_stcDetails->setWordWrap(true);
    m_stcDetails->setTextFormat(Qt::RichText);
    m_stcDetails->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_stcDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailsLayout->addWidget(m_stcDetails);
    m_detailsLayout->addStretch(1);
    // The preview takes the room the details text leaves.
    m_preview = new CPreviewWidget(details);
    // The vertical size hint is ignored, so a sheet's aspect does not set the height through it;
    // the minimum height below keeps the picture from being squeezed away.
    m_preview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_preview->setMinimumHeight(du.Y(60));
    m_preview->hide();
    m_detailsLayout->insertWidget(1, m_preview, 1);
    // Inserting the preview at index 1 moved the spacer to index 2. Its stretch is cleared so that
    // the preview, with stretch 1, gets the spare height instead of sharing it.
    m_detailsLayout->setStretch(2, 0);

    // The template's tree and texts on the left, OK and Cancel at the top
    // right; the details pane runs beside the tree, under the buttons.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(du.X(15), du.Y(9), du.X(7), du.Y(9));
    grid->setHorizontalSpacing(du.X(10));
    grid->setVerticalSpacing(du.Y(4));
    grid->addWidget(m_stcPrompt, 0, 0);
    auto* search = new QHBoxLayout;
    search->addWidget(m_editSearch, 1);
    search->addWidget(m_stcMatches);
    grid->addLayout(search, 1, 0);
    grid->addWidget(m_tree, 2, 0);
    grid->addWidget(m_stcSelectedFile, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_buttonOK);
    buttons->addWidget(m_buttonCancel);
    grid->addLayout(buttons, 0, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(details, 2, 1);
    // Extra width is shared 3 to 2 between the tree and the details: of 100 more pixels the tree
    // gets about 60.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(2, 1);
    resize(du.Size(470, 260));

    SetTabChain({m_editSearch, m_tree, m_buttonOK, m_buttonCancel});

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &CPIDSelDlg::ApplySearch);
    // Each edit restarts the single-shot timer, so the tree is filtered once typing pauses and not
    // for every letter.
    connect(m_editSearch, &QLineEdit::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    // The filters see Enter, Escape and Down before the field, the tree or the dialog's default
    // button can act on them.
    m_editSearch->installEventFilter(this);
    m_tree->installEventFilter(this);
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, this, [this] {
        m_editSearch->setFocus();
        m_editSearch->selectAll();
    });
    addAction(find);

    connect(m_buttonOK, &QPushButton::clicked, this, &CPIDSelDlg::OnOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // SelectedItem wants an item that is both current and selected. The two can change separately,
    // so this signal and the next one both refresh the OK button.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelchangedTree(current); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CPIDSelDlg::UpdateControls);
    // A double click takes only a file that is also the selected item; on a category it does
    // nothing here.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (m_tree->IsValidSelection(item) && item == SelectedItem())
            OnOK();
    });
}

CPIDSelDlg::~CPIDSelDlg() {
    // The tree outlives this part of the dialog: what it signals while it
    // goes must not reach here.
    disconnect(m_tree, nullptr, this, nullptr);
}

void CPIDSelDlg::OnInitDialog() {
    m_stcSelectedFile->setText(QString());
    // The kind is read from the system folder alone and decides the prompt, the preview and how
    // the tree is built.
    const std::string kind = GetLibraryKind(m_strSysPath.c_str());
    // Any kind other than volumetric models gets a preview, while the prompt below changes only
    // for the two kinds it knows and otherwise keeps the constructor's text.
    m_bDrawings = !IsVolModsKind(kind);
    if (m_bDrawings) {
        // Room for a drawing's preview under its details.
        const CDialogUnits du(this);
        // The size is only ever raised to the larger one, so a dialog already wider or taller
        // keeps its extent.
        resize(size().expandedTo(du.Size(520, 330)));
    }
    if (IsVolModsKind(kind))
        m_stcPrompt->setText(QStringLiteral("Select a Volumetric Model file"));
    else if (IsDrawingsKind(kind))
        m_stcPrompt->setText(QStringLiteral("Select a P&ID file"));
    m_tree->CreateTree(m_strUserMasterFile.c_str(), m_strSysMasterFile.c_str(), m_strUserPath.c_str(),
                       m_strSysPath.c_str(), m_strComponent.c_str(), kind);
    // The filter code is asked from the tree, so this has to follow CreateTree.
    setWindowTitle(
        QStringLiteral("%1 - [%2]")
            .arg(QString::fromLatin1(kResourceTitle), QString::fromStdString(m_tree->GetFilterCode())));
    m_editSearch->clear();
    // Clearing a field that held text starts the search timer through textChanged; stopping it
    // avoids a needless search later.
    m_searchTimer->stop();
    // The empty search is set directly to get the count of files shown, which ShowDetails uses
    // below.
    m_nShownFiles = m_tree->SetSearchText(std::string());
    m_stcMatches->setText(QString());
    ShowDetails(nullptr);
    UpdateControls();
    m_editSearch->setFocus();
}

// Gives null when nothing is current or when the current item is not selected, for example after
// the selection was cleared but the focus stayed on the item.
QTreeWidgetItem* CPIDSelDlg::SelectedItem() const {
    QTreeWidgetItem* item = m_tree->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

void CPIDSelDlg::OnSelchangedTree(QTreeWidgetItem* item) {
    // Shown as the system writes paths, so that the folder from the settings
    // and the joined key do not mix separators; the result stays composed.
    QString shown = item ? QString::fromStdString(m_tree->GetItemPath(item)) : QString();
    // Only a file's path has its separators changed: "lib\sub/a.xml" is shown as "lib/sub/a.xml".
    // The text of other items may hold a backslash that is no separator, so it stays as it is.
    if (item && m_tree->IsValidSelection(item))
        shown.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_stcSelectedFile->setText(shown);
    ShowDetails(item);
    UpdateControls();
}

// Describes the item and sets the preview to match. Without an item the text is a hint and the
// preview is hidden.
void CPIDSelDlg::ShowDetails(QTreeWidgetItem* item) {
    const CSelItemDetails details = DescribeSelItem(*m_tree, item);
    m_stcDetails->setText(
        DetailsText(details, !m_tree->GetSearchText().empty(), m_nShownFiles, QuietColor(palette())));
    // A drawing on disk shows its picture; volumetric models their text only.
    const bool picture = m_bDrawings && details.isFile && !details.missing;
    m_preview->setVisible(picture);
    // The empty path matters too: it makes the widget drop its picture and disown a render still
    // under way for the file shown before.
    m_preview->SetFile(picture ? QFile::decodeName(details.path.c_str()) : QString());
}

// Uses the same test as OnOK, so the button is enabled just when a click would be accepted.
void CPIDSelDlg::UpdateControls() {
    m_buttonOK->setEnabled(m_tree->IsValidSelection(SelectedItem()) != 0);
}

void CPIDSelDlg::OnOK() {
    QTreeWidgetItem* item = SelectedItem();
    if (m_tree->IsValidSelection(item)) {
        // The path is stored before accept, since the caller may read it as soon as the dialog
        // ends.
        m_strResult = m_tree->GetItemPath(item);
        accept();
        return;
    }
    ZaMessageBox(this, QStringLiteral("The selection is invalid. You should select a file."),
                 QStringLiteral("Error"), QMessageBox::Critical);
}

// Runs from the timer, and directly from the key handlers when they cannot wait for it. Stopping
// the timer first keeps a pending run from following a direct one.
void CPIDSelDlg::ApplySearch() {
    m_searchTimer->stop();
    const std::string text = m_editSearch->text().toStdString();
    // Unchanged text leaves the tree alone, so the user's selection survives a second Enter or
    // Down.
    if (text == m_tree->GetSearchText())
        return;
    // The count must be stored before ShowDetails runs, as it decides between the no-match hint
    // and the general one.
    m_nShownFiles = m_tree->SetSearchText(text);
    // Text of blanks alone shows no count, though it is still handed to the tree as typed.
    const bool searching = m_editSearch->text().trimmed().size() > 0;
    m_stcMatches->setText(!searching           ? QString()
                          : m_nShownFiles == 1 ? QStringLiteral("1 file")
                                               : QStringLiteral("%1 files").arg(m_nShownFiles));
    // If the tree signalled a change during the search, the details were drawn with the old count;
    // with no current item they are drawn again here.
    if (!m_tree->currentItem())
        ShowDetails(nullptr);
    UpdateControls();
}

QTreeWidgetItem* CPIDSelDlg::FirstShownFile() const {
    // The tree holds only what it shows; the first file in display order.
    std::vector<QTreeWidgetItem*> pending;
    // Items are pushed last to first so that the stack gives them back in display order. With
    // category A holding a1 and a2, then B, the stack is B, A; A is popped, a2 and a1 are pushed,
    // and a1 is the answer.
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.push_back(m_tree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        // Skipping a hidden item skips its children too, as they are never pushed.
        if (item->isHidden())
            continue;
        if (m_tree->IsValidSelection(item))
            return item;
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
    return nullptr;
}

// A file already selected is kept, so pressing Down after choosing one does not jump back to the
// top.
void CPIDSelDlg::SelectFirstShownFile() {
    QTreeWidgetItem* current = SelectedItem();
    if (current && m_tree->IsValidSelection(current))
        return;
    if (QTreeWidgetItem* first = FirstShownFile()) {
        m_tree->setCurrentItem(first);
        // The file found may lie in a collapsed category; scrolling to it opens its parents.
        m_tree->scrollToItem(first);
    }
}

// True means the key is used up; false lets it go on to the field and the dialog.
bool CPIDSelDlg::OnSearchKey(int key) {
    switch (key) {
    case Qt::Key_Escape:
        // Esc clears the search first; on an empty field it closes the dialog.
        if (m_editSearch->text().isEmpty())
            return false;
        m_editSearch->clear();
        // Applied at once instead of after the delay, so the full tree is back with the same key
        // press.
        ApplySearch();
        return true;
    case Qt::Key_Down:
        // A search still waiting on the timer is applied first, so that the file picked comes from
        // the list for the text now in the field.
        ApplySearch();
        SelectFirstShownFile();
        m_tree->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The first Enter picks the first file found, the next one takes it.
        ApplySearch();
        if (m_tree->IsValidSelection(SelectedItem()))
            OnOK();
        else
            SelectFirstShownFile();
        return true;
    default:
        return false;
    }
}

// Enter takes a file and opens or closes a category. It counts as used even without a selected
// item, so it does not go on to the default button.
bool CPIDSelDlg::OnTreeKey(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    QTreeWidgetItem* item = SelectedItem();
    if (m_tree->IsValidSelection(item))
        OnOK();
    else if (item)
        item->setExpanded(!item->isExpanded());
    return true;
}

bool CPIDSelDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl, Alt or Meta keep their usual meaning. The keypad modifier is not
        // in the mask, so Enter on the keypad works like Return, and Shift is let through as well.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return CModuleDialog::eventFilter(watched, event);
        if (watched == m_editSearch && OnSearchKey(key->key()))
            return true;
        if (watched == m_tree && OnTreeKey(key->key()))
            return true;
    }
    return CModuleDialog::eventFilter(watched, event);
}
