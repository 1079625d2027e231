// Points the host at the bundled sample library when no settings are
// registered: a per-user copy of it, so that the build's copy stays as built.
#pragma once

#include <QString>

struct CSampleSetup {
    bool usingSample = false;
    QString sampleRoot; // the per-user copy
    QString message;    // what went wrong, when nothing could be set up
};

// Does nothing when $HALVO_SETTINGS_DIR is set or the user's settings folder
// registers the current product. Otherwise copies the sample once (again
// when reset is true), rewrites its settings for the copy's location and
// sets $HALVO_SETTINGS_DIR to them.
CSampleSetup PrepareSampleSettings(const QString& programFolder, bool reset);
