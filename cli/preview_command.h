// halvo preview FILE -o OUT.png|OUT.svg [--width N]: a drawing's preview as
// an image file, for administrators who make thumbnails of a library.
#pragma once

#include <string>
#include <vector>

// The words after "preview"; the exit status of the command.
int RunPreviewCommand(const std::vector<std::string>& words);
