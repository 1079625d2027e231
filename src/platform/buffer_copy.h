// Copying a result into a caller's buffer: the capacity counts the
// terminator, the buffer is zero-filled first, and a longer text is cut
// without a report. Header-only, and in the platform layer, so that the
// component and the module use the same rule.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

// Returns false (writing nothing) for a null buffer or a capacity of 0 or less.
inline bool CopyToBuffer(const char* text, char* buffer, int length) {
    if (!buffer || length <= 0)
        return false;
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (text) {
        const size_t n = std::min(std::strlen(text), static_cast<size_t>(length - 1));
        std::memcpy(buffer, text, n);
    }
    return true;
}

inline bool CopyToBuffer(const std::string& text, char* buffer, int length) {
    return CopyToBuffer(text.c_str(), buffer, length);
}
