/// \file export.h
/// \brief Symbol visibility of the two shared libraries. Everything else is hidden.
#pragma once

/// Exports a class or function from libhalvo-component.
#define HALVO_COMPONENT_API __attribute__((visibility("default")))
/// Exports a class or function from libhalvo.
#define HALVO_API __attribute__((visibility("default")))
/// Exports a function from libhalvo with C linkage.
#define HALVO_EXTERN_C extern "C" __attribute__((visibility("default")))
