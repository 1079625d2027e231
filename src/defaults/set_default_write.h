// The OK of the set-default dialog without its window: the rows written into
// the user table in one locked read-change-save.
#pragma once

#include <string>

class CSetDefaultRows;

enum class EUserTableWrite {
    NotNeeded, // neither overrides nor user-only conditions apply: no write
    Unchanged, // the table already holds what the rows stand for
    Saved,
    Failed, // the table could not be saved; the file is as it was
};

// Reads the user table afresh under its lock, replaces the component's
// entries with those the rows stand for (keeping the entries the rows never
// showed) and saves it, so that what other editors saved meanwhile, in this
// component's unseen entries, in rows the user left alone or in other
// components, survives. The rows then count as left alone from there.
EUserTableWrite WriteUserDefaults(CSetDefaultRows& rows, const std::string& userDefaultFile);
