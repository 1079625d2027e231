// A folder on a full disk, for real: in a forked child, the folder becomes a
// small file system of its own (a tmpfs in a private mount namespace, which
// needs root, as the tests and CI run) and is filled up.
#pragma once

#include "common/own_file_system.h"

#include <functional>
#include <string>

// The exit status of a child that could not make the full folder here.
constexpr int kNoFullFolder = kNoOwnFileSystem;

// In the child: mounts the file system on folder (an existing, empty
// folder), calls prepare (whose files find room), fills the file system up
// to room bytes (rounded to pages), then returns what run returns as the
// child's exit status. -1 when the child had not ended after limitMs.
int RunWithFullFolder(const std::string& folder, const std::function<void()>& prepare,
                      const std::function<int()>& run, long long room = 0, int limitMs = 60000);
