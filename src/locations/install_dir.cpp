/*
 * Tries the current product's folder, then repeats the query with "Trivo" initialized, holding the
 * answer past the terminate call.
 */
#include "locations/install_dir.h"

#include <halvo/component.h>

int GetInstallDirWithFallback(const char* key, char* buffer, int length) {
    if (ZaRegGetInstallDir(key, buffer, length))
        return 1;
    ZaRegInitializeProduct("Trivo", 0);
    const int found = ZaRegGetInstallDir(key, buffer, length);
    ZaRegTerminateProduct();
    return found;
}
