// The document file: the library-window record written field by field, and
// the notification values this process wrote, which alone are taken back.
#pragma once

#include <halvo/framework.h>
#include <halvo/halvo.h>

#include <cstdint>

void StorePIDDocData(CArchive& ar, const HALVODOCDATA& data);
// Loads into data only when the archive held every field; false otherwise
// (data is then unchanged).
bool LoadPIDDocData(CArchive& ar, HALVODOCDATA& data);

void RememberNotifyValue(std::uint64_t value);
bool IsRememberedNotifyValue(std::uint64_t value);
