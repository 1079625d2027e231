/*
 * Runs a callback in a time-limited child that has a new file system mounted on the folder.
 */
#include "common/own_file_system.h"

#include "common/bounded_child.h"

#include <sched.h>
#include <sys/mount.h>

// Without the private remount, mounts made here could propagate back to the parent's namespace.
bool EnterOwnMounts() {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

int RunOnOwnFileSystem(const std::string& folder, const char* type, const char* options,
                       const std::function<int()>& run, int limitMs) {
    return RunInBoundedChild(
        [&] {
            if (!EnterOwnMounts() || ::mount(type, folder.c_str(), type, 0, options) != 0)
                return kNoOwnFileSystem;
            return run();
        },
        limitMs);
}
