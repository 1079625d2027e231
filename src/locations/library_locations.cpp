// Where the system, user and project libraries and their tables lie.
#include "locations/install_dir.h"
#include "platform/buffer_copy.h"

#include <halvo/component.h>
#include <halvo/halvo.h>

#include <cstring>
#include <string>

namespace {

// Counts the terminator: the longest folder text accepted has 259 characters.
constexpr int kWorkingText = 260;

// The separator is added without looking at the folder's end: "C:\Lib" and "MASTER" give
// "C:\Lib\MASTER.tbl".
std::string TablePath(const char* folder, const char* table) {
    return std::string(folder) + "\\" + table + ".tbl";
}

// The look-up writes straight into the caller's buffer, so the 260-character limit that TableFile
// puts on folders is not applied here.
int FolderLookUp(const char* key, char* buffer, int length) {
    if (!buffer || length <= 0)
        return 0;
    return GetInstallDirWithFallback(key, buffer, length);
}

int TableFile(const char* key, const char* table, char* buffer, int length) {
    // Emptying the buffer first turns away a null or zero-length one before any look-up, and
    // leaves an empty text behind each failure below.
    if (!CopyToBuffer("", buffer, length))
        return 0;
    // Read with room to spare: a folder that does not fit the working text
    // is refused rather than cut into the path of another folder.
    char folder[4 * kWorkingText] = {};
    // The array holds 1040 bytes, so a folder of 260 characters or more arrives long enough to be
    // recognised and refused.
    if (!GetInstallDirWithFallback(key, folder, sizeof folder) || std::strlen(folder) >= kWorkingText)
        return 0;
    // The result reports the look-up alone: a path longer than the caller's buffer is cut to
    // length - 1 characters and still returns 1.
    CopyToBuffer(TablePath(folder, table), buffer, length);
    return 1;
}

// table null: the directory itself.
int ProjectLocation(const char* table, char* buffer, int length) {
    if (!CopyToBuffer("", buffer, length))
        return 0;
    char project[kWorkingText] = {};
    char scenario[kWorkingText] = {};
    // Read with room to spare, as the table files' folders are: a directory
    // cut to fit would name another folder.
    char directory[4 * kWorkingText] = {};
    // Project and scenario have to be known first, since GetProjectDir takes both; without a
    // current pair the buffer stays empty.
    if (!CZaOxaLib::GetCurrentProjectScenario(project, scenario))
        return 0;
    if (!CZaOxaLib::GetProjectDir(project, directory, sizeof directory, scenario, 0) ||
        std::strlen(directory) >= kWorkingText)
        return 0;
    CopyToBuffer(table ? TablePath(directory, table) : std::string(directory), buffer, length);
    return 1;
}

} // namespace

int HalvoGetSysPIDPath(char* buffer, int length) {
    return FolderLookUp("PIDDrawingsSysDir", buffer, length);
}
int HalvoGetUserPIDPath(char* buffer, int length) {
    return FolderLookUp("PIDDrawingsDir", buffer, length);
}
int HalvoGetSysVMPath(char* buffer, int length) {
    return FolderLookUp("VolModsSysDir", buffer, length);
}
int HalvoGetUserVMPath(char* buffer, int length) {
    return FolderLookUp("VolModsDir", buffer, length);
}

// Uses the same key as HalvoGetSysPIDPath, so the folder and its master table come from one
// registration. The other master files pair with their path functions in the same way.
int HalvoGetSysPIDFile(char* buffer, int length) {
    return TableFile("PIDDrawingsSysDir", "MASTER", buffer, length);
}
int HalvoGetUserPIDFile(char* buffer, int length) {
    return TableFile("PIDDrawingsDir", "MASTER", buffer, length);
}
int HalvoGetSysVMFile(char* buffer, int length) {
    return TableFile("VolModsSysDir", "VMASTER", buffer, length);
}
int HalvoGetUserVMFile(char* buffer, int length) {
    return TableFile("VolModsDir", "VMASTER", buffer, length);
}

// The default tables lie beside the master tables: the key is the same and only the table name
// differs.
int HalvoGetSysDefaultPIDFile(char* buffer, int length) {
    return TableFile("PIDDrawingsSysDir", "PNIDCROS", buffer, length);
}
int HalvoGetUserDefaultPIDFile(char* buffer, int length) {
    return TableFile("PIDDrawingsDir", "PNIDCROS", buffer, length);
}
int HalvoGetSysDefaultVMFile(char* buffer, int length) {
    return TableFile("VolModsSysDir", "VMCROS", buffer, length);
}
int HalvoGetUserDefaultVMFile(char* buffer, int length) {
    return TableFile("VolModsDir", "VMCROS", buffer, length);
}

int HalvoGetProjectPIDPath(char* buffer, int length) {
    return ProjectLocation(nullptr, buffer, length);
}
// Gives the same directory as HalvoGetProjectPIDPath; a project keeps both kinds in one place,
// told apart by table name.
int HalvoGetProjectVMPath(char* buffer, int length) {
    return ProjectLocation(nullptr, buffer, length);
}
int HalvoGetProjectDefaultPIDFile(char* buffer, int length) {
    return ProjectLocation("PNIDCROS", buffer, length);
}
int HalvoGetProjectDefaultVMFile(char* buffer, int length) {
    return ProjectLocation("VMCROS", buffer, length);
}
