// Library windows whose tree file lies on a network file system look at it
// every 2 s while they are shown: change notices see only this machine's
// writes, and other machines save there too. The look (a fresh stamp from
// the server) runs off the window's thread, so that a slow or vanished
// server gives a message instead of a frozen window.
#pragma once

#include "platform/file_stamp.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class CHalvoCtrl;

class CTreePoll : public QObject {
public:
    // How often a shown window looks, and how long a look may take before
    // the server counts as not answering.
    static constexpr int kPeriodMs = 2000;
    static constexpr int kPatienceMs = 6000;

    // Follows the control's tree file when it lies on a network file system.
    static void Track(CHalvoCtrl* control, const QString& file);
    static void Untrack(CHalvoCtrl* control);

    // One look at once, on this thread: every shown control whose file has
    // changed since the last look catches up.
    static void PollNow();

private:
    struct CWatched {
        QPointer<CHalvoCtrl> control;
        QString file;
        CFileStamp seen;
    };
    struct CProbe;

    explicit CTreePoll(QObject* parent);
    static CTreePoll* Instance(bool create);
    void Tick();
    void Apply(const QHash<CHalvoCtrl*, CFileStamp>& now);
    QHash<CHalvoCtrl*, QString> ShownFiles() const;

    QHash<CHalvoCtrl*, CWatched> m_watched;
    QTimer m_timer;
    std::shared_ptr<CProbe> m_probe; // the look under way, if any
    bool m_silentShown = false;
};
