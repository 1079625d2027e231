// The registry utility on INI files: install folders per product, the
// optional component's folder, and per-user numeric settings.
#include "component/settings_store.h"
#include "platform/buffer_copy.h"

#include <halvo/component.h>

#include <string>

namespace {

// The product selected by ZaRegInitializeProduct; empty when none is.
std::string& SelectedProduct() {
    // One string for the whole process, built on first use: a selection made by one caller decides
    // the file for every later product lookup.
    static std::string product;
    return product;
}

// Worked out afresh at each call: the selected product comes first, then HALVO_PRODUCT, then
// "Suite". With "Abc" selected the result is "Abc.ini".
QString ProductFile() {
    QString product = QString::fromStdString(SelectedProduct());
    if (product.isEmpty())
        product = qEnvironmentVariable("HALVO_PRODUCT");
    if (product.isEmpty())
        product = QStringLiteral("Suite");
    return product + QStringLiteral(".ini");
}

// Copies a found, non-empty value; otherwise leaves an empty text.
int CopyFound(const QString& value, bool found, char* buffer, int length) {
    // A key that is present but empty counts as missing: the result is 0 and the buffer gets an
    // empty text.
    const bool ok = found && !value.isEmpty();
    CopyToBuffer(ok ? value.toStdString() : std::string(), buffer, length);
    return ok ? 1 : 0;
}

// "Settings\\WindowStates" is the group "Settings/WindowStates".
QString GroupOfKey(const char* key) {
    QString group = QString::fromUtf8(key ? key : "");
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the outer separators go, so "\Settings\WindowStates\" ends as "Settings/WindowStates";
    // a null key or one of separators alone gives an empty group.
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

// Group levels are parted by '/', and GroupOfKey turns '\' into it, so a value name may hold
// neither.
bool IsUsableValueName(const char* valueName) {
    if (!valueName || !*valueName)
        return false;
    const std::string name(valueName);
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

} // namespace

int ZaRegGetInstallDir(const char* key, char* buffer, int length) {
    if (!buffer || length <= 0)
        return 0;
    // Without a key the caller still gets an empty text, as after a failed lookup.
    if (!key || !*key) {
        CopyToBuffer("", buffer, length);
        return 0;
    }
    bool found = false;
    const QString value =
        SettingsStore::Read(ProductFile(), QStringLiteral("InstallDirs"), QString::fromUtf8(key), &found);
    return CopyFound(value, found, buffer, length);
}

int ZaRegInitializeProduct(const char* productKey, int /*flags*/) {
    if (!productKey || !*productKey)
        return 0;
    // Replaces any earlier selection; selections do not nest, so one ZaRegTerminateProduct clears
    // it.
    SelectedProduct() = productKey;
    return 1;
}

void ZaRegTerminateProduct() {
    SelectedProduct().clear();
}

int ZaRegGetInstalledKolmen(char* buffer, int length) {
    if (!buffer || length <= 0)
        return 0;
    bool found = false;
    const QString value = SettingsStore::Read(ProductFile(), QStringLiteral("InstalledComponents"),
                                              QStringLiteral("Kolmen"), &found);
    return CopyFound(value, found, buffer, length);
}

// Reads user.ini whatever product is selected. On every failure *value stays untouched, so a
// default set beforehand survives.
int ZaRegGetProductInfoNumeric(unsigned int root, const char* key, const char* valueName, int* value) {
    if (root != ZA_HKEY_CURRENT_USER || !value || !IsUsableValueName(valueName))
        return 0;
    bool found = false;
    const QString text = SettingsStore::Read(QStringLiteral("user.ini"), GroupOfKey(key),
                                             QString::fromUtf8(valueName), &found);
    if (!found)
        return 0;
    bool numeric = false;
    // The whole trimmed text must be a decimal int: " 12 " gives 12, while "12px" and "3000000000"
    // fail.
    const int number = text.trimmed().toInt(&numeric);
    if (!numeric)
        return 0;
    *value = number;
    return 1;
}

int ZaRegSetProductInfoNumeric(unsigned int root, const char* key, const char* valueName, int value) {
    if (root != ZA_HKEY_CURRENT_USER || !IsUsableValueName(valueName))
        return 0;
    // Stored as decimal text under the same group mapping, which is the form
    // ZaRegGetProductInfoNumeric reads back.
    return SettingsStore::Write(QStringLiteral("user.ini"), GroupOfKey(key), QString::fromUtf8(valueName),
                                QString::number(value))
               ? 1
               : 0;
}
