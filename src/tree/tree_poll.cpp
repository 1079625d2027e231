/*
 * A timer starts a look at the stamps of the shown network files on a detached thread; the result
 * returns through the application's event queue, where Apply compares it with the stamps last seen
 * and lets changed controls catch up. While m_probe is set, a tick starts no further look, so a
 * silent server does not pile up threads. The worker touches the probe alone; m_watched and the
 * other members stay with the thread the timer runs on.
 */
#include "tree/tree_poll.h"

#include "platform/fs_kind.h"
#include "platform/modal_seam.h"
#include "tree/tree_file_links.h"

#include <halvo/tree.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <thread>

// A look under way: the stamps it found, once done.
struct CTreePoll::CProbe {
    QHash<CHalvoCtrl*, QString> files;
    QHash<CHalvoCtrl*, CFileStamp> found;
    QElapsedTimer started;
};

namespace {

// Runs on the worker thread too, so the controls serve as keys and are not dereferenced: one may
// be destroyed while its file is being looked at.
QHash<CHalvoCtrl*, CFileStamp> Look(const QHash<CHalvoCtrl*, QString>& files) {
    QHash<CHalvoCtrl*, CFileStamp> found;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        found.insert(it.key(), CFileStamp::Of(it.value().toUtf8().constData()));
    return found;
}

QPointer<CTreePoll> g_poll;

} // namespace

CTreePoll::CTreePoll(QObject* parent) : QObject(parent) {
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CTreePoll::Tick);
}

CTreePoll* CTreePoll::Instance(bool create) {
    if (!g_poll && create && QCoreApplication::instance())
        g_poll = new CTreePoll(QCoreApplication::instance());
    return g_poll;
}

void CTreePoll::Track(CHalvoCtrl* control, const QString& file) {
    if (!CFsKind::IsNetwork(file)) {
        Untrack(control);
        return;
    }
    CTreePoll* poll = Instance(true);
    if (!poll)
        return;
    CWatched& watched = poll->m_watched[control];
    // The map's key is a bare address, which a new control may get after an old one is gone; the
    // QPointer is null then, so the entry is filled afresh. An unchanged pair keeps its stamp, or
    // a change not yet noticed would be lost.
    if (watched.control == control && watched.file == file)
        return;
    watched.control = control;
    watched.file = file;
    watched.seen = CFileStamp::Of(file.toUtf8().constData());
    if (!poll->m_timer.isActive())
        poll->m_timer.start();
}

void CTreePoll::Untrack(CHalvoCtrl* control) {
    CTreePoll* poll = Instance(false);
    if (!poll)
        return;
    poll->m_watched.remove(control);
    if (poll->m_watched.isEmpty())
        poll->m_timer.stop();
}

QHash<CHalvoCtrl*, QString> CTreePoll::ShownFiles() const {
    QHash<CHalvoCtrl*, QString> files;
    for (auto it = m_watched.constBegin(); it != m_watched.constEnd(); ++it) {
        const CHalvoCtrl* control = it.value().control;
        if (control && control->isVisible() && !control->window()->isMinimized())
            files.insert(it.key(), it.value().file);
    }
    return files;
}

void CTreePoll::PollNow() {
    if (CTreePoll* poll = Instance(false))
        poll->Apply(Look(poll->ShownFiles()));
}

void CTreePoll::Tick() {
    if (m_probe) {
        // Still waiting for the server: say so once; the look goes on.
        if (m_probe->started.elapsed() > kPatienceMs && !m_silentShown) {
            // Set before the box opens, whose event loop can let further ticks in.
            m_silentShown = true;
            const auto first = m_probe->files.constBegin();
            // The control may have been untracked since the look began; the box then has no
            // parent.
            const auto watched = m_watched.constFind(first.key());
            ZaMessageBox(watched == m_watched.constEnd() ? nullptr : watched.value().control.data(),
                         QStringLiteral("The library file \"%1\" lies on a file server that does not "
                                        "answer. Changes made on other machines show once it answers again.")
                             .arg(first.value()),
                         QStringLiteral("Warning"), QMessageBox::Warning);
        }
        return;
    }
    const QHash<CHalvoCtrl*, QString> files = ShownFiles();
    if (files.isEmpty())
        return;
    auto probe = std::make_shared<CProbe>();
    probe->files = files;
    probe->started.start();
    m_probe = probe;
    // The look owns what it needs; a server that never answers holds only it.
    QObject* app = QCoreApplication::instance();
    std::thread([probe, app] {
        probe->found = Look(probe->files);
        QMetaObject::invokeMethod(
            app,
            [probe] {
                CTreePoll* poll = Instance(false);
                // A result that no longer belongs to the look under way is dropped.
                if (!poll || poll->m_probe != probe)
                    return;
                poll->m_probe.reset();
                poll->m_silentShown = false;
                poll->Apply(probe->found);
            },
            Qt::QueuedConnection);
    }).detach();
}

void CTreePoll::Apply(const QHash<CHalvoCtrl*, CFileStamp>& now) {
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto watched = m_watched.find(it.key());
        if (watched == m_watched.end() || !watched.value().control)
            continue;
        if (it.value().SameAs(watched.value().seen) && it.value().exists == watched.value().seen.exists)
            continue;
        // Stored before the catch-up is asked for, so the next look does not report the same
        // change again.
        watched.value().seen = it.value();
        CTreeFileLinks::CatchUpSoon(watched.value().control);
    }
}
