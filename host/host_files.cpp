/*
 * Derives the host's folders from one environment variable, read anew on each call, or from the
 * platform's standard locations when it is unset or empty; the last browse folder is kept in the
 * settings file found that way.
 */
#include "host_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString SettingsFolder() {
    const QString dir = qEnvironmentVariable("HALVO_SETTINGS_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/halvo");
}

const char kLastFolder[] = "Documents/LastFolder";

} // namespace

QString HostSettingsFile() {
    return SettingsFolder() + QStringLiteral("/host.ini");
}

QString HostFilesFolder() {
    const QString dir = qEnvironmentVariable("HALVO_SETTINGS_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString DocumentStartFolder() {
    const QSettings settings(HostSettingsFile(), QSettings::IniFormat);
    const QString last = settings.value(QLatin1String(kLastFolder)).toString();
    // A remembered folder that no longer exists is passed over.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberDocumentFolder(const QString& file) {
    // Without a settings folder there is nowhere to write, so the choice is dropped silently.
    if (!QDir().mkpath(SettingsFolder()))
        return;
    QSettings settings(HostSettingsFile(), QSettings::IniFormat);
    // Stores the folder, not the file: "/a/b/c.x" is kept as "/a/b".
    settings.setValue(QLatin1String(kLastFolder), QFileInfo(file).absolutePath());
}
