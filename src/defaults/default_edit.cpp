// The exported functions that set and remove project-level default
// assignments; they keep their results and take the outcome of the edits.
#include "defaults/default_locations.h"
#include "defaults/default_table_edit.h"

#include <halvo/halvo.h>

#include <string>

namespace {

// Shared by the two short forms: vm chooses which family of tables CDefaultLocations fetches. The
// edit's outcome shrinks to 1 for Done and 0 otherwise, so a caller cannot tell NoEntry from
// NotSaved.
int SetProjectDefault(bool vm, const char* component, CStrList& names, CStrList& values, const char* file) {
    const CDefaultLocations at(vm);
    return SetDefaultEntry(at.m_szProjectDefaultFile, at.m_szUserDefaultFile, at.m_szSystemDefaultFile,
                           component, names, values, file) == EDefaultEdit::Done
               ? 1
               : 0;
}

// Returns a std::string because the local buffer ends with this function. The callers below pass
// c_str() of the temporary, which lives until the full call expression has finished.
std::string ProjectPIDTable() {
    char table[260] = {};
    HalvoGetProjectDefaultPIDFile(table, sizeof table);
    return table;
}

} // namespace

int HalvoSetDefaultPID(const char* projectDefaultFile, const char* userDefaultFile,
                       const char* systemDefaultFile, const char* component, CStrList& names,
                       CStrList& values, const char* file) {
    // NoEntry and NotSaved both come back as 0 here too.
    return SetDefaultEntry(projectDefaultFile, userDefaultFile, systemDefaultFile, component, names, values,
                           file) == EDefaultEdit::Done
               ? 1
               : 0;
}

int HalvoSetDefaultPID(const char* component, CStrList& names, CStrList& values, const char* file) {
    return SetProjectDefault(false, component, names, values, file);
}

int HalvoSetDefaultVM(const char* projectDefaultFile, const char* userDefaultFile,
                      const char* systemDefaultFile, const char* component, CStrList& names, CStrList& values,
                      const char* file) {
    // The caller has already named the three tables and the edit does not depend on the library
    // kind, so the PID form does the work.
    return HalvoSetDefaultPID(projectDefaultFile, userDefaultFile, systemDefaultFile, component, names,
                              values, file);
}

int HalvoSetDefaultVM(const char* component, CStrList& names, CStrList& values, const char* file) {
    return SetProjectDefault(true, component, names, values, file);
}

void HalvoRemoveDefaultPID(const char* defaultFile, const char* component, CStrList& names,
                           CStrList& values) {
    // The outcome is dropped, so a caller learns neither that no entry matched nor that the save
    // failed.
    RemoveDefaultEntry(defaultFile, component, names, values);
}

void HalvoRemoveDefaultPID(const char* component, CStrList& names, CStrList& values) {
    HalvoRemoveDefaultPID(ProjectPIDTable().c_str(), component, names, values);
}

void HalvoRemoveDefaultPIDByFile(const char* defaultFile, const char* component, const char* file) {
    // A null file removes all entries of the component, not none, so callers must not pass null to
    // mean "no file".
    RemoveDefaultEntriesByFile(defaultFile, component, file);
}

void HalvoRemoveDefaultPIDByFile(const char* component, const char* file) {
    HalvoRemoveDefaultPIDByFile(ProjectPIDTable().c_str(), component, file);
}

void HalvoRemoveDefaultPIDByFile_init(const char* component, const char* file) {
    HalvoRemoveDefaultPIDByFile(component, file);
}
