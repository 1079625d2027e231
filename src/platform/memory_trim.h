// Giving memory that a large structure freed back to the system.
#pragma once

#include <cstddef>

// The allocator keeps what a process frees for its next allocations; after a
// large library is closed that would leave its whole size resident. Returns
// the free memory the allocator holds to the system where it can.
void ReturnFreedMemory();
