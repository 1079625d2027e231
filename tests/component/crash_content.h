// The contents the crash and concurrency tests write, shared by the test and
// its child process: every version of a file is recognisable as a whole.
#pragma once

#include <string>

namespace crash_content {

constexpr int kCategories = 10;
constexpr int kFilesPerCategory = 20;
constexpr int kComponents = 40;
constexpr int kEntries = 5;

// Version v of the tree and of the default table, saved atomically.
int SaveTreeVersion(const std::string& path, int version);
int SaveDefaultsVersion(const std::string& path, int version);

// The version a file holds as a whole, -1 when it is missing, broken or
// mixes versions.
int TreeVersion(const std::string& path);
int DefaultsVersion(const std::string& path);

} // namespace crash_content
