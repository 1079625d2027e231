// The system tick count in milliseconds (wraps at 2^32), replaceable by tests.
#pragma once

#include <halvo/export.h>

#include <cstdint>
#include <functional>

HALVO_COMPONENT_API std::uint32_t ZaGetTickCount();
// Null restores the real clock.
HALVO_COMPONENT_API void ZaSetTickSource(std::function<std::uint32_t()> source);
