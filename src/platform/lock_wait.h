// How a wait for a table's lock goes on once it has lasted a moment: by
// default it sleeps between tries; a window shows who holds the lock with
// Cancel, the command line says so on standard error. One waiter per process.
#pragma once

#include <halvo/export.h>

#include <QString>

#include <functional>

class HALVO_COMPONENT_API CLockWait {
public:
    enum class ETry { Taken, Busy, Failed };

    struct CRequest {
        // One attempt at the lock (taking over a lock whose holder is gone).
        std::function<ETry()> tryOnce;
        // Who holds it, as of the last busy attempt, for the user.
        std::function<QString()> busyText;
        // How much longer to wait, in milliseconds.
        long long msLeft = 0;
    };
    // True once tryOnce gave Taken; false when it gave Failed, the user
    // cancelled or the time ran out.
    using Waiter = std::function<bool(const CRequest&)>;

    // Installs a waiter (an empty one restores the default); returns the previous one.
    static Waiter SetWaiter(Waiter waiter);
    static Waiter Current();

    // Tries until the lock is taken or the time is up, sleeping between tries.
    static bool SleepingWait(const CRequest& request);
    // Sleeps a little between tries: quick at first, then no faster than a
    // share answers, spread so that waiting machines do not try in step.
    static void Pause(int attempt);
};
