/*
 * Gives the host working settings by copying the sample library into the user's data folder.
 * PrepareSampleSettings stops early when settings exist; otherwise it finds the built sample,
 * copies the tree, rewrites the paths in the copied INI files and points HALVO_SETTINGS_DIR at
 * them. The environment variable is both a test at the start and the result at the end, so a
 * second call in the same process does nothing and reports usingSample as false.
 */
#include "sample_setup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// With HALVO_PRODUCT set to Demo this gives Demo.ini; unset or empty, it gives Suite.ini.
QString ProductIni() {
    QString product = qEnvironmentVariable("HALVO_PRODUCT");
    if (product.isEmpty())
        product = QStringLiteral("Suite");
    return product + QStringLiteral(".ini");
}

bool HasRegisteredSettings() {
    // A non-empty variable is enough; whether the folder holds an INI file is not checked here.
    if (!qEnvironmentVariableIsEmpty("HALVO_SETTINGS_DIR"))
        return true;
    // The user's folder, then the system-wide ones the suite's installer writes.
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (QFileInfo::exists(dir + QStringLiteral("/halvo/") + ProductIni()))
            return true;
    }
    return false;
}

// The sample as built (beside the build's host) or as installed.
QString FindBuiltSample(const QString& programFolder) {
    const QStringList candidates = {
#ifdef HALVO_SAMPLE_DIR
        QStringLiteral(HALVO_SAMPLE_DIR),
#endif
        programFolder + QStringLiteral("/../examples/sample"),
        programFolder + QStringLiteral("/../share/halvo/sample")};
    // The first candidate with the product's INI file wins, so the order of the list is the order
    // of preference.
    for (const QString& candidate : candidates) {
        // Resolves the dots by text alone: /opt/bin/../share/halvo/sample becomes
        // /opt/share/halvo/sample.
        const QString c = QDir::cleanPath(candidate);
        if (QFileInfo::exists(c + QStringLiteral("/settings/") + ProductIni()))
            return c;
    }
    return QString();
}

bool CopyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The path relative to the source is put under the target: with from /a and to /b,
        // /a/settings/x.ini goes to /b/settings/x.ini.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(info.filePath());
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
            continue;
        }
        // QFile::copy refuses to overwrite, so a file already at the target has to go first.
        QFile::remove(target);
        if (!QFile::copy(info.filePath(), target))
            return false;
        // Programs in the sample (the stand-in editor) stay runnable.
        QFile::setPermissions(target, info.permissions() | QFileDevice::WriteOwner);
    }
    return true;
}

// Settings of the copy name the copy: every spelling of an old root in the
// INI text (plain, with backslashes, with the doubled backslashes of
// QSettings) becomes the new root in the same spelling.
void ReplaceRoot(QString& text, const QString& oldRoot, const QString& newRoot) {
    QString oldBack = oldRoot, newBack = newRoot;
    oldBack.replace(QLatin1Char('/'), QLatin1Char('\\'));
    newBack.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QString oldDouble = oldBack, newDouble = newBack;
    oldDouble.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    newDouble.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    // The doubled spelling goes before the single one. For a root such as /s the forms are \\s and
    // \s, and the single form would also be found inside the doubled one.
    text.replace(oldDouble, newDouble);
    text.replace(oldBack, newBack);
    text.replace(oldRoot, newRoot);
}

bool RewriteSettings(const QString& settingsFolder, const QStringList& oldRoots, const QString& newRoot) {
    const QStringList inis = QDir(settingsFolder).entryList({QStringLiteral("*.ini")}, QDir::Files);
    for (const QString& name : inis) {
        const QString path = settingsFolder + QLatin1Char('/') + name;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QString text = QString::fromUtf8(in.readAll());
        in.close();
        for (const QString& oldRoot : oldRoots)
            ReplaceRoot(text, oldRoot, newRoot);
        QSaveFile out(path);
        // QSaveFile replaces the INI file only on commit, so a failed write leaves the previous
        // text in place.
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
            return false;
    }
    return true;
}

} // namespace

CSampleSetup PrepareSampleSettings(const QString& programFolder, bool reset) {
    CSampleSetup setup;
    if (HasRegisteredSettings())
        return setup;
    const QString built = FindBuiltSample(programFolder);
    if (built.isEmpty()) {
        setup.message = QStringLiteral("No settings are registered and the sample library was not found.");
        return setup;
    }
    const QString root =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sample");
    const QString marker = root + QStringLiteral("/.halvo-sample");
    // The marker is written after the copy and the rewrite have both succeeded. A copy that was
    // broken off has no marker, and the next start clears the folder and begins again.
    if (reset || !QFileInfo::exists(marker)) {
        QDir(root).removeRecursively();
        // The settings may name the sample by the path found or by the one with symbolic links
        // resolved, so both are replaced.
        const QStringList oldRoots = {built, QDir(built).canonicalPath()};
        if (!CopyTree(built, root) || !RewriteSettings(root + QStringLiteral("/settings"), oldRoots, root)) {
            setup.message = QStringLiteral("The sample library could not be copied to %1.").arg(root);
            return setup;
        }
        QFile stamp(marker);
        if (stamp.open(QIODevice::WriteOnly))
            stamp.write(built.toUtf8() + '\n');
    }
    // Set only once the copy is usable; each failure above returns with the environment unchanged.
    qputenv("HALVO_SETTINGS_DIR", QFile::encodeName(root + QStringLiteral("/settings")));
    setup.usingSample = true;
    setup.sampleRoot = root;
    return setup;
}
