// Where the demo host keeps its own files: the documents it writes for the
// registered libraries and its settings. With $HALVO_SETTINGS_DIR set they
// all go there, so that a test or a demo never writes into the home folder.
#pragma once

#include <QString>

// The host's own settings (its last session, the folder of the last
// document browse): host.ini in the settings folder.
QString HostSettingsFile();

// The folder for the host's own documents.
QString HostFilesFolder();

// Where a document browse starts: the folder used last, else the user's
// documents folder (never a library folder).
QString DocumentStartFolder();
void RememberDocumentFolder(const QString& file);
