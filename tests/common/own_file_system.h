// A folder that is a file system of its own, for real: in a forked child the
// folder is mounted over (in a private mount namespace, which needs root, as
// the tests and CI run), so that what lies in it is on another device than
// the rest of the test's folder.
#pragma once

#include <functional>
#include <string>

// The exit status of a child that could not mount the folder here.
constexpr int kNoOwnFileSystem = 77;

// In a forked child: gives it a private mount namespace, so that what it
// mounts stays its own and goes with it. False when that cannot be had here.
bool EnterOwnMounts();

// In the child: mounts a file system of type (with options) on folder (an
// existing, empty folder), then returns what run returns as the child's exit
// status. -1 when the child had not ended after limitMs.
int RunOnOwnFileSystem(const std::string& folder, const char* type, const char* options,
                       const std::function<int()>& run, int limitMs = 60000);
