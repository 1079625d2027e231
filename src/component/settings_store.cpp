/*
 * Keeps text settings in INI files that are looked up across a list of folders. Read and Keys walk
 * the user's folder first and the system folders after it, so the user's entries take precedence;
 * Write touches the user's folder alone. Setting HALVO_SETTINGS_DIR replaces the whole list with
 * that one folder. No state is held between calls: each one opens its files anew through
 * QSettings.
 */
#include "component/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Keeps the joined path inside the settings folder: names such as ../x.ini are refused.
bool IsPlainName(const QString& file) {
    return !file.isEmpty() && file != QLatin1String(".") && file != QLatin1String("..") &&
           !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'));
}

// The order is the precedence that Read relies on.
QStringList Folders() {
    QStringList folders{SettingsStore::Folder()};
    folders << SettingsStore::SystemFolders();
    return folders;
}

} // namespace

namespace SettingsStore {

QString Folder() {
    const QString dir = qEnvironmentVariable("HALVO_SETTINGS_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/halvo");
}

QStringList SystemFolders() {
    QStringList folders;
    if (!qEnvironmentVariable("HALVO_SETTINGS_DIR").isEmpty())
        return folders;
    // $XDG_CONFIG_DIRS, /etc/xdg when unset, where the suite's installer writes.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The standard locations include the user's own folder, which Folders has already put first.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        if (dir != user)
            folders << dir + QStringLiteral("/halvo");
    return folders;
}

QString Read(const QString& file, const QString& group, const QString& key, bool* found) {
    *found = false;
    if (!IsPlainName(file) || key.isEmpty())
        return QString();
    // The first folder that has the key decides, even if its value is empty; an empty user entry
    // thus hides a system one.
    for (const QString& folder : Folders()) {
        const QSettings settings(folder + QLatin1Char('/') + file, QSettings::IniFormat);
        const QString path = group.isEmpty() ? key : group + QLatin1Char('/') + key;
        // QSettings parses INI sections lazily and then misses a key of a
        // section that has a nested section ([a/b] beside [a/b/c]); listing
        // all keys parses the whole file first.
        if (settings.allKeys().contains(path)) {
            *found = true;
            // An unquoted comma makes QSettings read a list; give the text back whole.
            const QVariant value = settings.value(path);
            // An entry written as x, y arrives as the list x and y and is joined to "x, y" again.
            if (value.typeId() == QMetaType::QStringList)
                return value.toStringList().join(QStringLiteral(", "));
            return value.toString();
        }
    }
    return QString();
}

// Merges the keys directly in the group, without those of nested groups. A key in several folders
// is listed once, at its first place.
QStringList Keys(const QString& file, const QString& group) {
    QStringList keys;
    if (!IsPlainName(file))
        return keys;
    for (const QString& folder : Folders()) {
        QSettings settings(folder + QLatin1Char('/') + file, QSettings::IniFormat);
        settings.beginGroup(group);
        for (const QString& key : settings.childKeys())
            if (!keys.contains(key))
                keys << key;
    }
    return keys;
}

bool Write(const QString& file, const QString& group, const QString& key, const QString& value) {
    if (!IsPlainName(file) || key.isEmpty())
        return false;
    const QString folder = Folder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return false;
    QSettings settings(folder + QLatin1Char('/') + file, QSettings::IniFormat);
    settings.setValue(group.isEmpty() ? key : group + QLatin1Char('/') + key, value);
    // setValue only changes memory; sync writes the file, and only then does status tell whether
    // that worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace SettingsStore
