// The eight images of the selection tree, in their fixed order: each pair is
// a normal image and its selected form (the same picture in a red frame).
#pragma once

#include <QIcon>

#include <vector>

enum {
    SEL_IMAGE_CATEGORY = 0,
    SEL_IMAGE_FILE = 2,
    SEL_IMAGE_ROOT = 4,
    SEL_IMAGE_MISSING = 6,
    SEL_IMAGE_COUNT = 8
};

// The eight images as four icons, one per pair: image i is in icon i / 2.
std::vector<QIcon> LoadSelectionImages();
