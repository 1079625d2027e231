/*
 * Reads milliseconds from an installed source, or else from the steady clock.
 */
#include "platform/tick_count.h"

#include <chrono>

namespace {
std::function<std::uint32_t()> g_source;
}

std::uint32_t ZaGetTickCount() {
    if (g_source)
        return g_source();
    using namespace std::chrono;
    // The cast keeps the low 32 bits: 4294967297 gives 1.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ZaSetTickSource(std::function<std::uint32_t()> source) { g_source = std::move(source); }
