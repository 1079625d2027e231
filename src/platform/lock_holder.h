// Who holds a lock file or wrote a temporary, as one line of text that other
// machines sharing the folder can read, and whether that holder is gone.
// Machines on one file server share no kernel: a holder on this machine is
// judged by its process, one elsewhere only by how long ago it last showed
// life (the time of its file), never by this machine's flock.
#pragma once

#include <halvo/export.h>

#include <QByteArray>
#include <QString>

struct HALVO_COMPONENT_API CLockHolder {
    QString user;
    QString host;
    long long pid = 0;
    QByteArray bootId;
    long long since = 0; // seconds since the epoch, when taken
    QByteArray nonce;    // tells two holdings of one process apart

    // This process, now.
    static CLockHolder Me();
    // One line ending in a newline.
    QByteArray Line() const;
    // False (holder left empty) when the text is not such a line.
    static bool Parse(const QByteArray& text, CLockHolder* holder);
    bool SameHolding(const CLockHolder& other) const {
        return host == other.host && pid == other.pid && nonce == other.nonce && since == other.since;
    }

    // Seconds a holder on another machine may go without showing life before it
    // counts as gone; $HALVO_LOCK_STALE_SECONDS (at least 3) changes it.
    static int StaleSeconds();
    // How often a holder shows life: often enough that a few missed beats and a
    // client's cached file times stay well inside StaleSeconds.
    static int RefreshMs();

    // This machine's name and the id of its current boot (empty when unknown).
    static QString HostName();
    static QByteArray BootId();
    // Whether a process of this machine's boot is there (a process that cannot
    // be signalled is there too).
    static bool ProcessAlive(long long pid);

    // Whether the holder of a lock, or the writer of a temporary, is gone.
    // A holder on this machine is gone when its process is (or the machine has
    // booted since; bootId may be the start of the id); one elsewhere when
    // ageSeconds, the time since its file last changed, passed StaleSeconds.
    // An unreadable holder (known false) counts as elsewhere.
    static bool IsGone(bool known, const QString& host, const QByteArray& bootId, long long pid,
                       long long ageSeconds);
};
