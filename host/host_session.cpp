/*
 * Two things are kept in the host's settings file: the view state of each tree, found by its tree
 * file, and the session, meaning the main window's layout and its open documents. The first
 * activation of a library window restores its trees and installs an event filter, which remembers
 * them again when the window closes or hides. Saving stores the tree states first and then
 * rewrites the session. Restoring reads the whole session into memory before it opens the first
 * document, then lays each window's own tree states over the shared ones.
 */
#include "host_session.h"

#include "host_files.h"
#include "platform/file_system.h"

#include <halvo/document.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include <algorithm>

namespace {

// Name of the dynamic property that marks a frame already watched.
const char kWatched[] = "halvoSessionWatched";
// The trees remembered, most recent first; older ones are forgotten.
constexpr int kTreesKept = 50;

// Remembering and restoring both build the key here, so their entries match; two windows on the
// same tree file share one entry.
QString TreeKey(const CHalvoCtrl& tree) {
    return CFileSystem::NativePath(tree.GetTreeFile());
}

// At most two trees, in column order; a null frame gives an empty list.
std::vector<CHalvoCtrl*> TreesOf(CPIDChildFrm* frame) {
    std::vector<CHalvoCtrl*> trees;
    for (int column = 0; frame && column < 2; ++column)
        if (CPIDView* view = frame->GetPane(column))
            trees.push_back(&view->GetTreeCtrl());
    return trees;
}

struct CTreeEntry {
    QString file;
    QByteArray state;
};

// The order in the file is kept, and with it the most recent first. A settings file without the
// array gives an empty list.
std::vector<CTreeEntry> ReadTrees(QSettings& settings) {
    std::vector<CTreeEntry> trees;
    const int count = settings.beginReadArray(QStringLiteral("Trees"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        trees.push_back({settings.value(QStringLiteral("File")).toString(),
                         settings.value(QStringLiteral("State")).toByteArray()});
    }
    settings.endArray();
    return trees;
}

void WriteTrees(QSettings& settings, const std::vector<CTreeEntry>& trees) {
    // Writing a shorter array would leave the old entries beyond its end in the file: going from
    // five trees to three, the fourth and fifth would stay.
    settings.remove(QStringLiteral("Trees"));
    settings.beginWriteArray(QStringLiteral("Trees"), static_cast<int>(trees.size()));
    for (int i = 0; i < static_cast<int>(trees.size()); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("File"), trees[static_cast<std::size_t>(i)].file);
        settings.setValue(QStringLiteral("State"), trees[static_cast<std::size_t>(i)].state);
    }
    settings.endArray();
}

// A window laid out on a larger screen comes back within the area: no
// larger than it, and moved in where it would stand partly or wholly outside.
QRect WithinArea(const QRect& geometry, const QSize& area) {
    // An area without a size gives no bounds to fit into, so the geometry is kept.
    if (area.isEmpty())
        return geometry;
    // A window of 1200 by 700 at (900, -20) in an area of 1000 by 800 becomes 1000 by 700; left is
    // clamped to 0..0 and top to 0..100, so it lands at (0, 0). Cutting the size first keeps the
    // upper bounds from going below zero, which std::clamp requires.
    QRect fitted(geometry.topLeft(), geometry.size().boundedTo(area));
    fitted.moveLeft(std::clamp(fitted.left(), 0, area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), 0, area.height() - fitted.height()));
    return fitted;
}

} // namespace

CHostSession::CHostSession(QMainWindow* window, QMdiArea* area, CMultiDocTemplate* docTemplate)
    : QObject(window), m_window(window), m_area(area), m_template(docTemplate) {
    // A window shows its trees as they were left; a window that closes leaves them so.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) { Watch(window); });
}

void CHostSession::Watch(QMdiSubWindow* window) {
    auto* frame = qobject_cast<CPIDChildFrm*>(window);
    // Activation comes many times for one frame, but its trees are restored only the first time;
    // later the user's own changes would be lost. When no window is active the cast gives null.
    if (!frame || frame->property(kWatched).toBool())
        return;
    frame->setProperty(kWatched, true);
    frame->installEventFilter(this);
    RestoreTrees(frame);
}

bool CHostSession::eventFilter(QObject* watched, QEvent* event) {
    // A frame is hidden as it goes, whichever way it is closed.
    if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
        RememberTrees(qobject_cast<CPIDChildFrm*>(watched));
    // The event is only observed; the base class lets it go on to the frame.
    return QObject::eventFilter(watched, event);
}

void CHostSession::RememberTrees(CPIDChildFrm* frame) {
    const std::vector<CHalvoCtrl*> trees = TreesOf(frame);
    if (trees.empty() || !QDir().mkpath(QFileInfo(HostSettingsFile()).absolutePath()))
        return;
    QSettings settings(HostSettingsFile(), QSettings::IniFormat);
    std::vector<CTreeEntry> kept = ReadTrees(settings);
    for (CHalvoCtrl* tree : trees) {
        const QString file = TreeKey(*tree);
        // An empty tree has no view worth keeping and would overwrite the state stored for its
        // file earlier.
        if (file.isEmpty() || tree->topLevelItemCount() == 0)
            continue;
        // Any older entry goes before the new one is put in front, so each file has one entry and
        // the list stays sorted by last use. If both panes show the same file, the second one's
        // state remains.
        kept.erase(
            std::remove_if(kept.begin(), kept.end(), [&](const CTreeEntry& e) { return e.file == file; }),
            kept.end());
        kept.insert(kept.begin(), CTreeEntry{file, tree->SaveViewState()});
    }
    // The cut takes the tail, which holds the entries unused for longest: with 50 kept and one new
    // file, the 51st is dropped.
    if (kept.size() > static_cast<std::size_t>(kTreesKept))
        kept.resize(kTreesKept);
    WriteTrees(settings, kept);
}

void CHostSession::RestoreTrees(CPIDChildFrm* frame) {
    const std::vector<CHalvoCtrl*> trees = TreesOf(frame);
    if (trees.empty())
        return;
    QSettings settings(HostSettingsFile(), QSettings::IniFormat);
    const std::vector<CTreeEntry> kept = ReadTrees(settings);
    for (CHalvoCtrl* tree : trees) {
        const QString file = TreeKey(*tree);
        for (const CTreeEntry& entry : kept) {
            // A tree without an entry keeps the view it was loaded with.
            if (!file.isEmpty() && entry.file == file) {
                tree->RestoreViewState(entry.state);
                break;
            }
        }
    }
}

void CHostSession::Save() {
    if (!QDir().mkpath(QFileInfo(HostSettingsFile()).absolutePath()))
        return;
    // The trees first: their states are read from the same file.
    const QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* window : windows)
        RememberTrees(qobject_cast<CPIDChildFrm*>(window));

    QSettings settings(HostSettingsFile(), QSettings::IniFormat);
    // The old group goes first, so that documents of a longer earlier session leave no entries
    // behind.
    settings.remove(QStringLiteral("Session"));
    settings.beginGroup(QStringLiteral("Session"));
    settings.setValue(QStringLiteral("Geometry"), m_window->saveGeometry());
    settings.setValue(QStringLiteral("State"), m_window->saveState());
    settings.beginWriteArray(QStringLiteral("Documents"));
    // Counts only the documents written, so skipped windows leave no gaps. Of three windows with
    // the second never saved, the third gets index 1, and that is the number stored if it is
    // active. The active index stays -1 when the active window was skipped.
    int n = 0;
    int active = -1;
    for (QMdiSubWindow* window : windows) {
        auto* frame = qobject_cast<CPIDChildFrm*>(window);
        CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
        // A document never saved has no file to open again.
        if (!doc || doc->GetPathName().empty() || frame->IsDestroyed())
            continue;
        settings.setArrayIndex(n);
        // The document's path is in the file system's encoding; it is decoded for the settings,
        // and Restore encodes it back before opening.
        settings.setValue(QStringLiteral("Path"),
                          QFile::decodeName(QByteArray::fromStdString(doc->GetPathName())));
        settings.setValue(QStringLiteral("Maximized"), frame->isMaximized());
        // A minimized window's geometry is its title bar on the shelf, not a layout.
        settings.setValue(QStringLiteral("Minimized"), frame->isMinimized());
        // The null rectangle is not valid, and Restore tests for that before it sets a geometry.
        settings.setValue(QStringLiteral("Geometry"),
                          frame->isMaximized() || frame->isMinimized() ? QRect() : frame->geometry());
        settings.setValue(QStringLiteral("LeftPane"), frame->GetLeftPaneWidth());
        // Its own trees as it left them: another window on the same library
        // may have left them otherwise.
        const std::vector<CHalvoCtrl*> trees = TreesOf(frame);
        for (std::size_t t = 0; t < trees.size(); ++t)
            settings.setValue(QStringLiteral("Tree%1").arg(t), trees[t]->SaveViewState());
        if (window == m_area->activeSubWindow())
            active = n;
        ++n;
    }
    // The array must be closed before the active index is written, or that value would land inside
    // the last document's entry.
    settings.endArray();
    settings.setValue(QStringLiteral("Active"), active);
    settings.endGroup();
}

// True when at least one document's window came back; the main window's geometry and state are
// restored either way.
bool CHostSession::Restore() {
    QSettings settings(HostSettingsFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Session"));
    m_window->restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
    m_window->restoreState(settings.value(QStringLiteral("State")).toByteArray());
    // One saved document window, copied out of the settings so that the group can be closed before
    // any document is opened.
    struct CWindow {
        QString path;
        bool maximized;
        bool minimized;
        QRect geometry;
        int leftPane;
        QByteArray trees[2];
    };
    std::vector<CWindow> windows;
    const int count = settings.beginReadArray(QStringLiteral("Documents"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        windows.push_back({settings.value(QStringLiteral("Path")).toString(),
                           settings.value(QStringLiteral("Maximized")).toBool(),
                           settings.value(QStringLiteral("Minimized")).toBool(),
                           settings.value(QStringLiteral("Geometry")).toRect(),
                           settings.value(QStringLiteral("LeftPane")).toInt(),
                           {settings.value(QStringLiteral("Tree0")).toByteArray(),
                            settings.value(QStringLiteral("Tree1")).toByteArray()}});
    }
    settings.endArray();
    const int active = settings.value(QStringLiteral("Active"), -1).toInt();
    settings.endGroup();

    // The area as the restored main window leaves it.
    if (m_window->layout())
        m_window->layout()->activate();
    // This size disregards scroll bars, so a bar that appears during opening does not change the
    // bounds for the windows that follow.
    const QSize areaSize = m_area->maximumViewportSize();
    // Runs parallel to the saved list, with null for each document not opened, so the saved active
    // index still points at the right window.
    std::vector<CPIDChildFrm*> opened(windows.size(), nullptr);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const CWindow& w = windows[i];
        // A document that has gone since is left out, without a message.
        if (w.path.isEmpty() || !QFileInfo(w.path).isFile())
            continue;
        const QByteArray native = QFile::encodeName(w.path);
        // A document that is open already keeps its window as it stands; a path listed twice is
        // opened once.
        if (m_template->FindOpenDocument(native.constData()))
            continue;
        CDocument* doc = m_template->OpenDocumentFile(native.constData());
        if (!doc || doc->GetFrames().empty())
            continue;
        auto* frame = qobject_cast<CPIDChildFrm*>(doc->GetFrames().front());
        if (!frame)
            continue;
        opened[i] = frame;
        // The library's last state first, then the window's own.
        Watch(frame);
        const std::vector<CHalvoCtrl*> trees = TreesOf(frame);
        // An empty state, as when the session holds none for this tree, leaves what Watch
        // restored.
        for (std::size_t t = 0; t < trees.size() && t < 2; ++t)
            if (!w.trees[t].isEmpty())
                trees[t]->RestoreViewState(w.trees[t]);
        if (w.minimized) {
            frame->showMinimized();
        } else if (!w.maximized && w.geometry.isValid()) {
            // Back to normal first, so that the geometry is set on a window that is neither
            // maximized nor minimized. A window saved as maximized is left as opening made it.
            frame->showNormal();
            frame->setGeometry(WithinArea(w.geometry, areaSize));
        }
        // A missing value reads as 0, and the pane then keeps its width.
        if (w.leftPane > 0)
            frame->SetLeftPaneWidth(w.leftPane);
    }
    bool any = false;
    for (CPIDChildFrm* frame : opened)
        any = any || frame;
    // Done last, since opening the documents may itself change the active window. The index comes
    // from the file, so it is checked against the list, and its document may not have been opened.
    if (active >= 0 && active < static_cast<int>(opened.size()) && opened[static_cast<std::size_t>(active)])
        m_area->setActiveSubWindow(opened[static_cast<std::size_t>(active)]);
    return any;
}
