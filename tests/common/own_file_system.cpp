#include "common/own_file_system.h"

#include "common/bounded_child.h"

#include <sched.h>
#include <sys/mount.h>

int RunOnOwnFileSystem(const std::string& folder, const char* type, const char* options,
                       const std::function<int()>& run, int limitMs) {
    return RunInBoundedChild(
        [&] {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(type, folder.c_str(), type, 0, options) != 0)
                return kNoOwnFileSystem;
            return run();
        },
        limitMs);
}
