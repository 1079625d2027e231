// Reading what the kernel queued on an inotify descriptor. Header-only, so
// that the folder cache and the folder watch read their notices alike.
#pragma once

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

// Calls each with every event queued on fd (opened IN_NONBLOCK), until none is left.
template <typename Each> void ReadInotifyEvents(int fd, Each&& each) {
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            each(*event);
        }
    }
}
