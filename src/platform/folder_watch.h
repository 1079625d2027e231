// Tells when entries are made, removed or renamed in watched folders, or a
// watched folder itself goes. Changes of the entries' attributes are left
// out: a watch that asks for those makes the kernel walk every entry of the
// folder it holds in memory, some 10 ms at 100,000 files, each time a tree
// opens a large library.
#pragma once

#include <halvo/export.h>

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

class HALVO_COMPONENT_API CFolderWatch : public QObject {
public:
    // changed: called with the folder's path, once per folder for the
    // events read together.
    explicit CFolderWatch(std::function<void(const QString&)> changed, QObject* parent = nullptr);
    ~CFolderWatch() override;
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Watches the folder (a local path); false when it cannot be watched.
    bool Add(const QString& folder);
    void Remove(const QString& folder);
    // Watched now: a folder that went is watched no more.
    bool Contains(const QString& folder) const { return m_watches.contains(folder); }

private:
    void ReadEvents();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void(const QString&)> m_changed;
    QHash<QString, int> m_watches;
    QHash<int, QString> m_folders;
};
