/*
 * Writes a library-window record to an archive and reads it back. Both directions pass through the
 * values in one fixed order: system texts, two integers, user texts, two integers, notification
 * address. A change to the order on one side therefore needs the same change on the other. Storing
 * also puts the address into a static set, and loading consults that set before it takes an
 * address back.
 */
#include "document/doc_file.h"

#include <cstring>
#include <unordered_set>

namespace {

constexpr unsigned int kTextLimit = 260;

// Being local to the function, the set is built on first use, so it is ready even for a call made
// while other static objects are being constructed.
std::unordered_set<std::uint64_t>& RememberedValues() {
    static std::unordered_set<std::uint64_t> values;
    return values;
}

// A field holds at most 259 characters and one line: a text is never
// written past its field, and a line break in it would shift every later
// field, so the text stops there.
void StoreText(CArchive& ar, const char (&field)[kTextLimit]) {
    char line[kTextLimit];
    size_t n = 0;
    // n ends at 259 at the latest, which leaves line[259] for the terminator. A text of "AB", a
    // line break and "CD" is stored as "AB".
    while (n < kTextLimit - 1 && field[n] != '\0' && field[n] != '\n' && field[n] != '\r') {
        line[n] = field[n];
        ++n;
    }
    line[n] = '\0';
    ar.WriteString(line);
    ar.WriteString("\n");
}

std::uint64_t NotifyValue(PFNHALVONOTIFY fn) {
    std::uint64_t value = 0;
    static_assert(sizeof fn == sizeof value, "the notification slot holds a 64-bit address");
    std::memcpy(&value, &fn, sizeof value);
    return value;
}

PFNHALVONOTIFY NotifyFunction(std::uint64_t value) {
    PFNHALVONOTIFY fn = nullptr;
    std::memcpy(&fn, &value, sizeof fn);
    return fn;
}

} // namespace

void RememberNotifyValue(std::uint64_t value) {
    // Zero stands for no function and is not kept, so a null address never counts as remembered.
    if (value)
        RememberedValues().insert(value);
}

bool IsRememberedNotifyValue(std::uint64_t value) {
    return value && RememberedValues().count(value) != 0;
}

void StorePIDDocData(CArchive& ar, const HALVODOCDATA& data) {
    StoreText(ar, data.szSysMasterFile);
    StoreText(ar, data.szSysPath);
    StoreText(ar, data.szSysDefaultFile);
    StoreText(ar, data.szSysTitle);
    ar << std::int32_t(data.bSysReadOnly) << std::int32_t(data.nLibraryKind);
    StoreText(ar, data.szUserMasterFile);
    StoreText(ar, data.szUserPath);
    StoreText(ar, data.szUserDefaultFile);
    StoreText(ar, data.szUserTitle);
    // The library kind goes out a second time here; the loader reads both, so neither can be
    // dropped alone.
    ar << std::int32_t(data.bUserReadOnly) << std::int32_t(data.nLibraryKind);
    const std::uint64_t notify = NotifyValue(data.pfnNotify);
    ar << notify;
    RememberNotifyValue(notify);
}

bool LoadPIDDocData(CArchive& ar, HALVODOCDATA& data) {
    // Reading into a copy keeps the caller's values for any member the archive does not carry, and
    // lets a failed load return without having touched data.
    HALVODOCDATA loaded = data;
    std::int32_t sysReadOnly = 0, userReadOnly = 0, kind = 0;
    std::uint64_t notify = 0;
    ar.ReadString(loaded.szSysMasterFile, kTextLimit);
    ar.ReadString(loaded.szSysPath, kTextLimit);
    ar.ReadString(loaded.szSysDefaultFile, kTextLimit);
    ar.ReadString(loaded.szSysTitle, kTextLimit);
    ar >> sysReadOnly >> kind;
    ar.ReadString(loaded.szUserMasterFile, kTextLimit);
    ar.ReadString(loaded.szUserPath, kTextLimit);
    ar.ReadString(loaded.szUserDefaultFile, kTextLimit);
    ar.ReadString(loaded.szUserTitle, kTextLimit);
    // The second kind value is the one that counts.
    ar >> userReadOnly >> kind >> notify;
    if (ar.IsFailed())
        return false;
    loaded.bSysReadOnly = sysReadOnly;
    loaded.bUserReadOnly = userReadOnly;
    loaded.nLibraryKind = kind;
    // An address is only meaningful in the process that stored it. A value that was not remembered
    // here, such as one from an earlier run, becomes null instead of a pointer that would be
    // called later.
    loaded.pfnNotify = IsRememberedNotifyValue(notify) ? NotifyFunction(notify) : nullptr;
    data = loaded;
    return true;
}
