// The file utility: copying a file over another, atomically.
#include "platform/file_system.h"

#include <halvo/component.h>

int dir_copy_file(const char* source, const char* destination) {
    if (!source || !*source || !destination || !*destination)
        return 0;
    return CFileSystem::CopyFile(source, destination, false) ? 1 : 0;
}
