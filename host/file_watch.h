// One file's stamp, watched: the kernel's word where it gives one, and a
// look now and then for folders whose changes it never hears of (network
// shares written by other machines).
#pragma once

#include "platform/file_stamp.h"

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

class CFileWatch : public QObject {
    Q_OBJECT
public:
    explicit CFileWatch(QObject* parent = nullptr);

    // Watches the file (a native path); empty watches nothing.
    void SetFile(const QString& path);
    QString File() const { return m_path; }
    // Looks at the file now: Changed when its stamp is not what it was.
    void Check();

signals:
    void Changed();

private:
    void Rewatch();

    QString m_path;
    CFileStamp m_stamp;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_poll = nullptr;
};
