// The exported look-ups over the merged levels.
#include "defaults/default_lookup.h"

#include "defaults/default_locations.h"
#include "defaults/default_merge.h"
#include "locations/path_helpers.h"
#include "platform/buffer_copy.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <string>

namespace {

// Long form shared by both library kinds.
int GetDefaultFile(const char* projectDefaultFile, const char* projectFolder, const char* userDefaultFile,
                   const char* userFolder, const char* systemDefaultFile, const char* systemFolder,
                   const char* component, CStrList& names, CStrList& values, char* file, int length) {
    return SelectDefaultFile(
        component, names, values, file, length, [&](const char* name, CDroskComponent* merged) {
            // Goes by the name handed in, not by component, since the retry in SelectDefaultFile
            // asks with a changed first letter. When the merge refuses, merged simply stays as it
            // was made.
            MergeDefaultComponent(merged, projectDefaultFile, projectFolder, userDefaultFile, userFolder,
                                  systemDefaultFile, systemFolder, name);
        });
}

int GetDefaultFile(bool vm, const char* component, CStrList& names, CStrList& values, char* file,
                   int length) {
    const CDefaultLocations at(vm);
    return GetDefaultFile(at.m_szProjectDefaultFile, at.m_szProjectFolder, at.m_szUserDefaultFile,
                          at.m_szUserFolder, at.m_szSystemDefaultFile, at.m_szSystemFolder, component, names,
                          values, file, length);
}

} // namespace

// Merges the levels into a fresh component, turns the names and values into one condition text and
// lets the component pick the file for it. The buffer is written only just before returning 1, so
// on 0 it holds what the caller left there.
int SelectDefaultFile(const char* component, CStrList& names, CStrList& values, char* file, int length,
                      const std::function<void(const char* component, CDroskComponent* merged)>& merge) {
    if (!component || !file || length <= 0)
        return 0;
    CDroskComponent merged;
    merge(component, &merged);
    const std::string conditionText = FormatConditionText(names, values);
    int status = 0;
    const char* found = merged.GetFile(conditionText.c_str(), &status);
    const bool empty = !found || !*found;

    // An E component without a file falls back to its D counterpart; D is
    // never retried, so there is at most one retry.
    if (empty && (component[0] == 'E' || component[0] == 'e')) {
        // A small e also becomes a capital D: eabc is asked again as Dabc, with the same values
        // and the same merge.
        std::string retry(component);
        retry[0] = 'D';
        return SelectDefaultFile(retry.c_str(), names, values, file, length, merge);
    }
    // Finding no file is a failure only together with a nonzero status. With status 0 an empty
    // find goes on to the copy and the call returns 1, so a 1 does not promise a file name.
    if (empty && status != 0)
        return 0;
    CopyToBuffer(found, file, length);
    return 1;
}

int HalvoGetDefaultPID(const char* projectDefaultFile, const char* projectFolder, const char* userDefaultFile,
                       const char* userFolder, const char* systemDefaultFile, const char* systemFolder,
                       const char* component, CStrList& names, CStrList& values, char* file, int length) {
    return GetDefaultFile(projectDefaultFile, projectFolder, userDefaultFile, userFolder, systemDefaultFile,
                          systemFolder, component, names, values, file, length);
}

int HalvoGetDefaultPID(const char* component, CStrList& names, CStrList& values, char* file, int length) {
    return GetDefaultFile(false, component, names, values, file, length);
}

// Takes the same steps as the long HalvoGetDefaultPID; the library kind lies only in the tables
// and folders passed in.
int HalvoGetDefaultVM(const char* projectDefaultFile, const char* projectFolder, const char* userDefaultFile,
                      const char* userFolder, const char* systemDefaultFile, const char* systemFolder,
                      const char* component, CStrList& names, CStrList& values, char* file, int length) {
    return GetDefaultFile(projectDefaultFile, projectFolder, userDefaultFile, userFolder, systemDefaultFile,
                          systemFolder, component, names, values, file, length);
}

int HalvoGetDefaultVM(const char* component, CStrList& names, CStrList& values, char* file, int length) {
    return GetDefaultFile(true, component, names, values, file, length);
}

int HalvoGetAllConditionsAndPIDs(const char* projectDefaultFile, const char* projectFolder,
                                 const char* userDefaultFile, const char* userFolder,
                                 const char* systemDefaultFile, const char* systemFolder,
                                 const char* component, CStrList& conditions, CStrList& files) {
    // Emptied before the first check, so the lists hold nothing from an earlier call when 0 is
    // returned.
    conditions.RemoveAll();
    files.RemoveAll();
    if (!component)
        return 0;
    CDroskComponent merged;
    if (!MergeDefaultComponent(&merged, projectDefaultFile, projectFolder, userDefaultFile, userFolder,
                               systemDefaultFile, systemFolder, component))
        return 0;
    for (int i = 0; i < merged.GetItemCount(); ++i) {
        CDroskComponentItem* item = merged.GetItem(i);
        const CZaCondition* condition = item->GetCondition();
        // Each entry adds one element to both lists, so position i in conditions belongs to
        // position i in files. An entry without a condition gives an empty text, and the number
        // stored beside it is the level: 1 system, 2 user, 3 project.
        conditions.Append(condition ? condition->GetCondition() : "",
                          static_cast<unsigned long long>(item->GetData()));
        files.Append(item->GetFile(), 0);
    }
    return 1;
}

int HalvoHasDefaultPID(const char* userDefaultFile, const char* systemDefaultFile, const char* component) {
    if (!component)
        return 0;
    CDroskComponent merged;
    // The project level is left out. When the system table is null the merge does nothing and the
    // fresh component has no entries, which gives 0.
    MergeDefaultComponent(&merged, nullptr, nullptr, userDefaultFile, nullptr, systemDefaultFile, nullptr,
                          component);
    // An entry is enough, whatever file it names, and an E component is not asked again as D here.
    return merged.GetItemCount() > 0 ? 1 : 0;
}

int HalvoHasDefaultPID(const char* component) {
    // Zeroed so that a location function that writes nothing leaves an empty text.
    char userDefaultFile[260] = {};
    char systemDefaultFile[260] = {};
    HalvoGetUserDefaultPIDFile(userDefaultFile, sizeof userDefaultFile);
    HalvoGetSysDefaultPIDFile(systemDefaultFile, sizeof systemDefaultFile);
    return HalvoHasDefaultPID(userDefaultFile, systemDefaultFile, component);
}
