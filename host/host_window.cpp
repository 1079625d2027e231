/*
 * Builds the main window from an MDI area of library windows, a docked properties pane and the
 * menus, with one document template opening every document. Opening a library gathers its
 * registered paths into a record, writes that as a document in the host's folder and opens it
 * through the template. Notifications come back through the static Notify, which finds the window
 * by g_host and ends in the pane or the status bar. The template and the MDI area must exist
 * before the menus and the session, which hold on to them. Closing runs in a fixed order: unsaved
 * windows, session, documents.
 */
#include "host_window.h"
#include "edit_menu.h"
#include "host_document.h"
#include "host_files.h"
#include "host_session.h"
#include "properties_preview.h"

#include "platform/modal_seam.h"
#include "selection_tools.h"
#include "set_default_tool.h"

#include <halvo/document.h>
#include <halvo/halvo.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Notify is a plain function with no object passed to it, so the window is found here. The last
// window constructed holds the place, and null means that notifications are dropped.
CHostMainWnd* g_host = nullptr;

const char kDocumentFilter[] = "Library documents (*." HALVO_DOCUMENT_EXTENSION ")";

// A library window's own menu would close it by the same keys as the File
// menu's Close; the keys then mean nothing. Only the File menu keeps them.
void DropCloseKeys(QMdiSubWindow* window) {
    // The window is null when subWindowActivated reports that no library window is active any
    // more.
    if (!window || !window->systemMenu())
        return;
    for (QAction* action : window->systemMenu()->actions())
        if (!action->shortcuts().isEmpty())
            action->setShortcuts({});
}

// Scrolls the properties pane up and down only: the pane is as wide as its
// content needs, as it would be without scrolling.
class CVerticalScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override { return Widen(QScrollArea::minimumSizeHint(), true); }
    QSize sizeHint() const override { return Widen(QScrollArea::sizeHint(), false); }

private:
    // Replaces only the width, with the content's own plus room for the scroll bar and both frame
    // edges. Content 240 wide with a bar of 14 and no frame gives 254. The bar's room is counted
    // even while it is hidden, so the content is not cut off when it appears. Before a widget is
    // set the size passes through unchanged.
    QSize Widen(QSize size, bool minimum) const {
        if (const QWidget* content = widget()) {
            const int width = minimum ? content->minimumSizeHint().width() : content->sizeHint().width();
            size.setWidth(width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
        }
        return size;
    }
};

// Taking the array by reference keeps sizeof at the full 260 bytes; as a pointer it would be the
// pointer's size. The field is zeroed first, so it reads as an empty string if the location
// function writes nothing. That function's result is not looked at.
void Fill(char (&field)[260], int (*location)(char*, int)) {
    std::memset(field, 0, sizeof field);
    location(field, static_cast<int>(sizeof field));
}

void SetText(char (&field)[260], const char* text) {
    std::memset(field, 0, sizeof field);
    // At most 259 characters are copied. strncpy adds no terminator to a text it cuts short, so
    // the last byte left zero by memset ends the string.
    std::strncpy(field, text, sizeof field - 1);
}

} // namespace

CHostMainWnd::CHostMainWnd()
    : m_template(std::make_unique<CMultiDocTemplate>(RUNTIME_CLASS(CHostDoc), RUNTIME_CLASS(CPIDChildFrm),
                                                     RUNTIME_CLASS(CPIDView))) {
    g_host = this;
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    m_template->SetMdiArea(m_mdiArea);
    UpdateTitle();
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        DropCloseKeys(w);
        UpdateTitle();
    });

    auto* dock = new QDockWidget(QStringLiteral("Properties"), this);
    // FitToScreen finds the dock by this name, and Qt needs an object name to save and restore a
    // dock's place.
    dock->setObjectName(QStringLiteral("PropertiesPane"));
    // Closable is left out on purpose: no menu entry would bring a closed pane back.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* pane = new QWidget(dock);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 4, 4, 4);
    m_properties = new QTextBrowser(pane);
    m_properties->setOpenLinks(false);
    // The page asks for the smallest HTML font size; the pane reads it larger
    // (the page only: the placeholder keeps the pane's own size).
    QFont pageFont = m_properties->font();
    pageFont.setPointSizeF(pageFont.pointSizeF() + 6);
    m_properties->document()->setDefaultFont(pageFont);
    m_properties->setPlaceholderText(QStringLiteral("Select an item of a library to see its properties."));
    // The page the trees write holds the item's name; the details above say more.
    m_properties->setMaximumHeight(m_properties->fontMetrics().height() * 6);
    layout->addWidget(m_properties);
    layout->addStretch(1);
    // The selected drawing's picture and details, above its page.
    m_preview = new CPropertiesPreview(pane);
    m_preview->Watch(m_mdiArea);
    layout->insertWidget(0, m_preview);
    // A window too small for all of it scrolls the pane instead of squeezing it.
    auto* scroll = new CVerticalScrollArea(dock);
    scroll->setObjectName(QStringLiteral("PropertiesScroll"));
    // Lets the pane follow the scroll area's size. The horizontal bar can then stay off, because
    // the size hints of CVerticalScrollArea already ask for the full content width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(pane);
    dock->setWidget(scroll);
    dock->setMinimumWidth(260);
    addDockWidget(Qt::RightDockWidgetArea, dock);

    BuildMenus();
    // The session gets a borrowed pointer; the template stays owned by this window and goes when
    // its members are destroyed.
    m_session = new CHostSession(this, m_mdiArea, m_template.get());
    statusBar()->showMessage(QStringLiteral("Ready"));
}

// Only shrinks, never enlarges. With 1280x720 free and a frame of 8x40, the room is the smaller of
// 1272x680 and 97 percent, 1242x698, so 1242x680; a window of 1440x880 becomes that size. It can
// be called again once the real frame is known.
void CHostMainWnd::FitToScreen(const QRect& available) {
    // The frame and title the window manager adds: known once the window is
    // shown, else a title bar's worth is kept free.
    QSize frame = frameGeometry().size() - geometry().size();
    // A QSize is empty when either side is zero, so a title bar without side borders gets the
    // assumed frame as well.
    if (frame.isEmpty())
        frame = QSize(8, 40);
    const QSize room = (available.size() - frame).boundedTo(available.size() * 0.97);
    resize(size().boundedTo(room));
    const QRect placed = frameGeometry();
    // QRect's right and bottom are the last pixel inside, hence the added 1: a free width of 1280
    // from 0 and a window of 1242 allow a left edge up to 38. If the window's minimum size keeps
    // it larger than the screen, the upper bound would fall below the lower one, which std::clamp
    // does not allow; std::max then pins the window to the left or top edge.
    move(std::clamp(placed.left(), available.left(),
                    std::max(available.left(), available.right() - placed.width() + 1)),
         std::clamp(placed.top(), available.top(),
                    std::max(available.top(), available.bottom() - placed.height() + 1)));
    if (auto* dock = findChild<QDockWidget*>(QStringLiteral("PropertiesPane")))
        resizeDocks({dock}, {std::min(dock->sizeHint().width(), width() / 3)}, Qt::Horizontal);
}

bool CHostMainWnd::RestoreSession() {
    return m_session->Restore();
}

CHostMainWnd::~CHostMainWnd() {
    // Closed here while the child widgets still exist, and before g_host is cleared, so a
    // notification sent during closing still finds a whole window. closeEvent has normally done
    // this already; this covers a window destroyed without being closed.
    m_template->CloseAllDocuments();
    // A window constructed later may have taken the place, and its pointer must stay.
    if (g_host == this)
        g_host = nullptr;
}

void CHostMainWnd::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New library window..."), QKeySequence::New,
                    [this] { m_template->OpenDocumentFile(nullptr); });
    file->addAction(QStringLiteral("Open &P&&ID library"), this, [this] { OpenLibrary(HALVO_LIBRARY_PID); });
    file->addAction(QStringLiteral("Open &volumetric-model library"), this,
                    [this] { OpenLibrary(HALVO_LIBRARY_VM); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Open document..."), QKeySequence::Open, this,
                    [this] { OpenDocument(); });
    file->addAction(QStringLiteral("Save document &as..."), QKeySequence::SaveAs, this,
                    [this] { SaveDocumentAs(); });
    QAction* close = file->addAction(QStringLiteral("&Close"), this, [this] {
        if (QMdiSubWindow* w = m_mdiArea->activeSubWindow())
            w->close();
    });
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    file->addSeparator();
    // Goes through close, not a direct quit, so that closeEvent can ask about unsaved windows and
    // keep the session.
    file->addAction(QStringLiteral("E&xit"), QKeySequence::Quit, this, &QWidget::close);

    m_editMenu = new CEditMenu(menuBar(), m_mdiArea);
    connect(m_editMenu, &CEditMenu::Done, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // What was undone is old news once something else is done.
    connect(m_editMenu, &CEditMenu::Outdated, statusBar(), &QStatusBar::clearMessage);

    // The module's tools: choosing library files for a component.
    m_toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    AddSelectionTools(m_toolsMenu, this);
    AddSetDefaultTool(m_toolsMenu, this);

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CHostMainWnd::FillWindowMenu);
    FillWindowMenu();
}

// Rebuilt each time the menu is about to show, so the window pointers captured below match the
// windows open at that moment. Clearing also deletes the old actions, and their connections with
// them.
void CHostMainWnd::FillWindowMenu() {
    m_windowMenu->clear();
    m_windowMenu->addAction(QStringLiteral("&Tile"), m_mdiArea, &QMdiArea::tileSubWindows);
    m_windowMenu->addAction(QStringLiteral("&Cascade"), m_mdiArea, &QMdiArea::cascadeSubWindows);
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();
    if (!windows.isEmpty())
        m_windowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        // An ampersand of a document's name is no mnemonic.
        QString title = w->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The title goes in last, so a percent sign in it is not taken for a placeholder. A third
        // window titled "P&ID" becomes "&3 P&&ID". From the tenth on, the mnemonic is only the
        // first digit, shared with an earlier entry.
        QAction* a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(title));
        a->setCheckable(true);
        a->setChecked(w == m_mdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] { m_mdiArea->setActiveSubWindow(w); });
    }
}

void CHostMainWnd::UpdateTitle() {
    // The libraries of the window in front; a maximized window's title is
    // shown after this one.
    CPIDChildFrm* frame = ActiveFrame();
    // The left pane alone decides the kind for the whole window. With no library window active,
    // the title falls back to plain "libraries".
    CPIDView* view = frame ? frame->GetPane(0) : nullptr;
    QString kind = QStringLiteral("libraries");
    if (view)
        kind = view->GetTreeCtrl().GetLibraryKind() == HALVO_LIBRARY_VM
                   ? QStringLiteral("Volumetric model libraries")
                   : QStringLiteral("P&ID libraries");
    setWindowTitle(QStringLiteral("Halvo - %1").arg(kind));
}

CPIDChildFrm* CHostMainWnd::ActiveFrame() const {
    return qobject_cast<CPIDChildFrm*>(m_mdiArea->activeSubWindow());
}

CPIDChildFrm* CHostMainWnd::OpenLibrary(int kind) {
    HALVODOCDATA d;
    // Whatever is not set below stays zero.
    std::memset(&d, 0, sizeof d);
    const bool vm = kind == HALVO_LIBRARY_VM;
    Fill(d.szSysMasterFile, vm ? HalvoGetSysVMFile : HalvoGetSysPIDFile);
    Fill(d.szSysPath, vm ? HalvoGetSysVMPath : HalvoGetSysPIDPath);
    Fill(d.szSysDefaultFile, vm ? HalvoGetSysDefaultVMFile : HalvoGetSysDefaultPIDFile);
    SetText(d.szSysTitle, vm ? "System Volumetric Model Library" : "System P&ID Library");
    d.bSysReadOnly = 1;
    Fill(d.szUserMasterFile, vm ? HalvoGetUserVMFile : HalvoGetUserPIDFile);
    Fill(d.szUserPath, vm ? HalvoGetUserVMPath : HalvoGetUserPIDPath);
    Fill(d.szUserDefaultFile, vm ? HalvoGetUserDefaultVMFile : HalvoGetUserDefaultPIDFile);
    SetText(d.szUserTitle, vm ? "User Volumetric Model Library" : "User P&ID Library");
    d.bUserReadOnly = 0;
    // The field takes a plain function pointer, which is why Notify is static.
    d.pfnNotify = &CHostMainWnd::Notify;
    d.nLibraryKind = kind;

    const QString folder = HostFilesFolder();
    QDir().mkpath(folder);
    // The name is fixed for each kind, so a library has a single document and the search below can
    // recognise it when it is already open.
    const QString path =
        folder + (vm ? QStringLiteral("/Volumetric model library.") : QStringLiteral("/PID library.")) +
        QStringLiteral(HALVO_DOCUMENT_EXTENSION);
    const QByteArray native = QFile::encodeName(path);
    // The library that is open already comes to the front as it is.
    if (CDocument* open = m_template->FindOpenDocument(native.constData())) {
        m_template->OpenDocumentFile(native.constData());
        return open->GetFrames().empty() ? nullptr : qobject_cast<CPIDChildFrm*>(open->GetFrames().front());
    }
    // Reached only when the document is not open, so an open library's file is never rewritten
    // here. Otherwise it is written anew on each opening and carries the paths registered now.
    if (!HalvoWritePIDDocument(native.constData(), &d))
        return nullptr;
    CDocument* doc = m_template->OpenDocumentFile(native.constData());
    if (!doc || doc->GetFrames().empty())
        return nullptr;
    statusBar()->showMessage(QStringLiteral("Opened %1").arg(path));
    return qobject_cast<CPIDChildFrm*>(doc->GetFrames().front());
}

void CHostMainWnd::OpenDocument() {
    CFileBrowseRequest request;
    request.parent = this;
    request.title = QStringLiteral("Open document");
    request.initialFolder = DocumentStartFolder();
    request.filters = QStringList{QString::fromLatin1(kDocumentFilter), QStringLiteral("All Files (*)")};
    if (!ZaBrowseFile(request))
        return;
    // Remembered before opening, so the next dialog starts in this folder even if the document
    // does not open.
    RememberDocumentFolder(request.result);
    m_template->OpenDocumentFile(QFile::encodeName(request.result).constData());
}

bool CHostMainWnd::SaveDocumentAs(CPIDChildFrm* frame) {
    if (!frame)
        frame = ActiveFrame();
    CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
    if (!doc)
        return false;
    CFileBrowseRequest request;
    request.parent = this;
    request.save = true;
    request.title = QStringLiteral("Save document as");
    request.initialFolder = DocumentStartFolder();
    request.defaultSuffix = QStringLiteral(HALVO_DOCUMENT_EXTENSION);
    request.filters = QStringList{QString::fromLatin1(kDocumentFilter)};
    if (!ZaBrowseFile(request))
        return false;
    RememberDocumentFolder(request.result);
    const QByteArray path = QFile::encodeName(request.result);
    if (!doc->OnSaveDocument(path.constData()))
        return false;
    // Renamed only after the save succeeded. After a failed save the document keeps its old path,
    // and a new one still counts as never saved in SaveNewWindows.
    doc->SetPathName(path.constData());
    statusBar()->showMessage(QStringLiteral("Saved %1").arg(request.result));
    return true;
}

void CHostMainWnd::Notify(long long text, unsigned int code) {
    // The integer carries the address of a UTF-8 string. fromUtf8 makes a copy, so nothing here
    // keeps the sender's buffer; null becomes an empty text.
    const char* s = reinterpret_cast<const char*>(text);
    if (g_host)
        g_host->OnNotify(QString::fromUtf8(s ? s : ""), code);
}

// Code 1 brings the path of a properties page to show, code 0 the path of a closed library
// document; other codes are ignored. A page that cannot be opened leaves the previous page and
// tooltip in place.
void CHostMainWnd::OnNotify(const QString& text, unsigned int code) {
    if (code == 1) {
        // The module composes paths with backslashes.
        QString path = text;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QFile page(path);
        if (page.open(QIODevice::ReadOnly)) {
            m_properties->setHtml(QString::fromUtf8(page.readAll()));
            // Where the page is kept tells a user little; it is there if asked.
            m_properties->setToolTip(path);
        }
    } else if (code == 0) {
        QString path = text;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        statusBar()->showMessage(QStringLiteral("Closed library window %1")
                                     .arg(path.isEmpty() ? QStringLiteral("(never saved)") : path));
    }
}

bool CHostMainWnd::SaveNewWindows() {
    // The list is a copy in creation order, so activating windows in the loop does not disturb it.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* frame = qobject_cast<CPIDChildFrm*>(window);
        CDocument* doc = frame && !frame->IsDestroyed() ? frame->GetActiveDocument() : nullptr;
        if (!doc || !doc->GetPathName().empty())
            continue;
        // Brought to the front so that the user sees which window the question is about.
        m_mdiArea->setActiveSubWindow(frame);
        const QMessageBox::StandardButton answer = ZaMessageBox(
            this,
            QStringLiteral("The library window \"%1\" has never been saved as a document. Save it, so that "
                           "it opens again next time?")
                .arg(QString::fromStdString(doc->GetTitle())),
            QStringLiteral("Question"), QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::No)
            continue;
        // Cancel, a dismissed file dialog and a failed save all stop the quit. Documents saved
        // earlier in the loop stay saved.
        if (answer != QMessageBox::Yes || !SaveDocumentAs(frame))
            return false;
    }
    return true;
}

void CHostMainWnd::closeEvent(QCloseEvent* event) {
    // Comes before the session is saved, because a document gets its path only here. Refusing
    // leaves every window open and the stored session untouched.
    if (!SaveNewWindows()) {
        event->ignore();
        return;
    }
    // What is open now is what the next start opens again.
    m_session->Save();
    m_template->CloseAllDocuments();
    event->accept();
}
