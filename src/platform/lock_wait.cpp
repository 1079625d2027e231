/*
 * Keeps one waiter for the process behind a mutex and offers a polling wait. Current copies the
 * waiter out, so the mutex is free before a caller runs it; the copy is empty when none is
 * installed. SleepingWait alternates tries with Pause.
 */
#include "platform/lock_wait.h"

#include <QElapsedTimer>

#include <mutex>
#include <random>

#include <unistd.h>

namespace {

// Made on first use: another library's static set-up may install a waiter
// before this file's own statics exist.
struct CInstalled {
    std::mutex mutex;
    CLockWait::Waiter waiter;
};
CInstalled& Installed() {
    static CInstalled installed;
    return installed;
}

} // namespace

CLockWait::Waiter CLockWait::SetWaiter(Waiter waiter) {
    CInstalled& in = Installed();
    std::lock_guard<std::mutex> guard(in.mutex);
    Waiter previous = std::move(in.waiter);
    in.waiter = std::move(waiter);
    return previous;
}

CLockWait::Waiter CLockWait::Current() {
    CInstalled& in = Installed();
    std::lock_guard<std::mutex> guard(in.mutex);
    return in.waiter;
}

bool CLockWait::SleepingWait(const CRequest& request) {
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        switch (request.tryOnce()) {
        case ETry::Taken:
            return true;
        case ETry::Failed:
            return false;
        case ETry::Busy:
            break;
        }
        // Checked only after a busy try, so msLeft of 0 still gets one attempt.
        if (waited.elapsed() >= request.msLeft)
            return false;
        Pause(attempt);
    }
}

void CLockWait::Pause(int attempt) {
    static thread_local std::mt19937 random{std::random_device{}()};
    // Doubles from 2 to 16 ms, then stays at 30: attempt 2 sleeps 8 to 16 ms, attempt 4 and later
    // 30 to 60.
    const int base = attempt < 4 ? 2 << attempt : 30;
    std::uniform_int_distribution<int> spread(0, base);
    ::usleep(static_cast<useconds_t>((base + spread(random)) * 1000));
}
