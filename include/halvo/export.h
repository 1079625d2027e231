// Symbol visibility of the two shared libraries. Everything else is hidden.
#pragma once

#define HALVO_COMPONENT_API __attribute__((visibility("default")))
#define HALVO_API __attribute__((visibility("default")))
#define HALVO_EXTERN_C extern "C" __attribute__((visibility("default")))
