// A folder on a disk that loses its power, for real: in a forked child the
// folder becomes a small ext4 file system on a loop device (in a private
// mount namespace, which needs root, as the tests and CI run). After the
// test's writes the file system is shut down at once without flushing its
// journal, as a power cut leaves a disk, and mounted again: what was not
// made durable is gone.
#pragma once

#include <functional>
#include <string>

// The exit status of a child that could not make such a disk here.
constexpr int kNoPowerCut = 77;

// In the child: mounts the disk (made in the file image) on folder (an
// existing, empty folder), calls prepare and flushes what it wrote, calls
// write, cuts the power, mounts the disk again and returns what check
// returns as the child's exit status. -1 when the child had not ended after
// limitMs.
int RunWithPowerCut(const std::string& folder, const std::string& image, const std::function<void()>& prepare,
                    const std::function<void()>& write, const std::function<int()>& check,
                    int limitMs = 60000);
