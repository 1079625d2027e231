// Writing all of a buffer to a descriptor, through interrupted and short
// writes. Header-only, so that both libraries use the one loop.
#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

// False, with errno as the failing write left it, when not all was written.
inline bool WriteAll(int fd, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}
