// The install-folder look-up: the current product first, then the
// fallback product "Trivo" for the span of one query.
#pragma once

// Non-zero when the folder registered under key was written into buffer.
int GetInstallDirWithFallback(const char* key, char* buffer, int length);
