// The sixteen images of the library trees, in their fixed order: each pair
// is a normal image and its selected form (the same picture framed in red).
// Here, below the trees and the dialogs, since both show them.
#pragma once

#include <QIcon>

#include <vector>

enum {
    TREE_IMAGE_CATEGORY = 0,
    TREE_IMAGE_FILE = 2,
    TREE_IMAGE_LOCKED = 4,
    TREE_IMAGE_ROOT = 6,
    TREE_IMAGE_LISTED_USED = 8,
    TREE_IMAGE_LISTED_UNUSED = 10,
    TREE_IMAGE_MISSING = 12,
    TREE_IMAGE_FILES_FOLDER = 14,
    TREE_IMAGE_COUNT = 16
};

// The sixteen images as eight icons, one per pair (Normal and Selected
// pixmaps of 16 x 16), drawn from the library's resources: image i is in
// icon i / 2.
std::vector<QIcon> LoadTreeImages();

// One image pair of the library's resources: ":/halvo/<name>.svg" as the
// Normal and ":/halvo/<name>-selected.svg" as the Selected pixmap.
QIcon LoadImagePair(const char* name);
