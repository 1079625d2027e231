/*
 * The watcher's file and folder signals and a timer all end in one check, which compares the
 * file's present stamp with the last one and emits Changed only when they differ. A wake-up for a
 * neighbour in the folder therefore costs a comparison and no signal. After each look the watched
 * paths are brought in line with the current file.
 */
#include "file_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// Often enough to follow an editor's save, seldom enough to cost nothing.
constexpr int kPollMs = 2000;

} // namespace

CFileWatch::CFileWatch(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_poll(new QTimer(this)) {
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &CFileWatch::Check);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CFileWatch::Check);
    // A save that replaces the file ends the watch of the one it replaced.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CFileWatch::Check);
}

void CFileWatch::SetFile(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    // The stamp taken here is the starting point, so setting a file emits no Changed by itself.
    m_stamp = CFileStamp::Of(m_path.toUtf8().constData());
    Rewatch();
    if (m_path.isEmpty())
        m_poll->stop();
    else
        m_poll->start();
}

void CFileWatch::Check() {
    if (m_path.isEmpty())
        return;
    const CFileStamp now = CFileStamp::Of(m_path.toUtf8().constData());
    // Done even when the stamp is the same, since a replaced file has dropped out of the watcher
    // and must be added again.
    Rewatch();
    if (now == m_stamp)
        return;
    // Stored before the signal, so a slot that calls Check does not report the same change twice.
    m_stamp = now;
    emit Changed();
}

void CFileWatch::Rewatch() {
    const QStringList files = m_watcher->files();
    const QStringList folders = m_watcher->directories();
    const QString folder = m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath();
    for (const QString& f : files)
        if (f != m_path)
            m_watcher->removePath(f);
    for (const QString& d : folders)
        if (d != folder)
            m_watcher->removePath(d);
    if (m_path.isEmpty())
        return;
    // A file that does not exist yet is skipped; a later check adds it once it is there.
    if (!m_watcher->files().contains(m_path) && QFileInfo(m_path).isFile())
        m_watcher->addPath(m_path);
    if (!m_watcher->directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
}
