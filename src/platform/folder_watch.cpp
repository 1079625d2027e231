#include "platform/folder_watch.h"

#include "platform/inotify_events.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Events of the folder itself, none of which its entries' changes of
// attributes or contents raise.
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

CFolderWatch::CFolderWatch(std::function<void(const QString&)> changed, QObject* parent)
    : QObject(parent), m_changed(std::move(changed)) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { ReadEvents(); });
}

CFolderWatch::~CFolderWatch() {
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFolderWatch::Add(const QString& folder) {
    if (m_fd < 0 || folder.isEmpty())
        return false;
    if (m_watches.contains(folder))
        return true;
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), kFolderEvents);
    if (wd < 0)
        return false;
    // Two spellings of one folder share its watch: the later one names it.
    const QString earlier = m_folders.value(wd);
    if (!earlier.isEmpty())
        m_watches.remove(earlier);
    m_watches.insert(folder, wd);
    m_folders.insert(wd, folder);
    return true;
}

void CFolderWatch::Remove(const QString& folder) {
    const auto found = m_watches.find(folder);
    if (found == m_watches.end())
        return;
    const int wd = found.value();
    m_watches.erase(found);
    m_folders.remove(wd);
    ::inotify_rm_watch(m_fd, wd);
}

void CFolderWatch::ReadEvents() {
    QList<QString> changed;
    const auto note = [&changed](const QString& folder) {
        if (!folder.isEmpty() && !changed.contains(folder))
            changed.append(folder);
    };
    ReadInotifyEvents(m_fd, [&](const struct inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            // Events were lost: every folder may have changed.
            for (const QString& folder : std::as_const(m_folders))
                note(folder);
            return;
        }
        const QString folder = m_folders.value(event.wd);
        note(folder);
        // The kernel ended the watch (the folder went): it can be watched anew.
        if (event.mask & IN_IGNORED) {
            m_folders.remove(event.wd);
            if (m_watches.value(folder, -1) == event.wd)
                m_watches.remove(folder);
        }
    });
    for (const QString& folder : changed)
        if (m_changed)
            m_changed(folder);
}
