/*
 * Loads the selection tree's icons in enum order: SEL_IMAGE_ROOT is 4, and 4 / 2 gives index 2,
 * "selection/root".
 */
#include "selection/sel_images.h"

#include "dialogs/library_images.h"

std::vector<QIcon> LoadSelectionImages() {
    static const char* const names[] = {"selection/category", "selection/file", "selection/root",
                                        "selection/missing"};
    std::vector<QIcon> icons;
    for (const char* name : names)
        icons.push_back(LoadImagePair(name));
    return icons;
}
