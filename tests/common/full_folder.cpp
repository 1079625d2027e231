/*
 * Runs a test's code on a small tmpfs with no space left. RunWithFullFolder gives
 * RunOnOwnFileSystem a body that lets prepare write first, then has Fill use up the space and only
 * then calls run, whose result becomes the child's exit status.
 */
#include "common/full_folder.h"

#include "common/own_file_system.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

namespace {

// Writes filler files until only room bytes are left (or nothing is).
void Fill(const std::string& folder, long long room) {
    std::vector<char> block(1 << 16, 'f');
    for (int n = 0;; ++n) {
        const std::string name = folder + "/.filler" + std::to_string(n);
        // A filler that cannot be created, as when the inodes run out, ends the filling.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        bool full = false;
        for (;;) {
            struct statvfs vfs;
            if (::fstatvfs(fd, &vfs) != 0)
                break;
            // Measured anew before each write: with room 4096 and 69632 bytes free, the next write
            // is 65536 bytes.
            const long long left =
                static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
            if (left <= room) {
                full = true;
                break;
            }
            const long long want = std::min<long long>(static_cast<long long>(block.size()), left - room);
            if (::write(fd, block.data(), static_cast<size_t>(want)) <= 0) {
                full = true;
                break;
            }
        }
        ::close(fd);
        if (full)
            return;
    }
}

} // namespace

int RunWithFullFolder(const std::string& folder, const std::function<void()>& prepare,
                      const std::function<int()>& run, long long room, int limitMs) {
    return RunOnOwnFileSystem(
        folder, "tmpfs", "size=2m,nr_inodes=4096",
        [&] {
            prepare();
            Fill(folder, room);
            return run();
        },
        limitMs);
}
