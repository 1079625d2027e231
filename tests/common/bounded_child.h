// Runs a piece of a test in a forked child with a time limit, so that an
// operation that would block for ever fails the test instead of hanging it.
#pragma once

#include <functional>

// The child's exit status (what run returned, 0 to 255), or -1 when it had
// not ended within the limit (it is then killed).
int RunInBoundedChild(const std::function<int()>& run, int limitMs = 5000);
