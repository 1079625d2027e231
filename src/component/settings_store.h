// The INI files behind the registry utility and the project services. Every
// call reads the file afresh; nothing is kept between calls.
#pragma once

#include <QString>
#include <QStringList>

namespace SettingsStore {

// $HALVO_SETTINGS_DIR when set, else the user's ~/.config/halvo.
QString Folder();
// The system-wide folders read for keys the user's files lack (halvo in
// each of $XDG_CONFIG_DIRS, by default /etc/xdg/halvo); none when
// $HALVO_SETTINGS_DIR is set.
QStringList SystemFolders();

// The value of group/key in the named INI file; found false when neither
// the user's nor the system-wide file has it. file must be a plain name.
QString Read(const QString& file, const QString& group, const QString& key, bool* found);
// The keys of a group, user's and system-wide together.
QStringList Keys(const QString& file, const QString& group);
// Writes into the user's file; false when it could not be written.
bool Write(const QString& file, const QString& group, const QString& key, const QString& value);

} // namespace SettingsStore
