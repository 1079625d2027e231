// The exported functions and shared types of the P&ID library module.
#pragma once

#include <halvo/export.h>
#include <halvo/strlist.h>

// The host's notification: text is the address of a NUL-terminated 8-bit
// text; code 0 the document is closing (text: its path), code 1 the
// properties page was written (text: the page's path).
typedef void (*PFNHALVONOTIFY)(long long text, unsigned int code);

// Library kinds.
#define HALVO_LIBRARY_PID 0
#define HALVO_LIBRARY_VM 1

// The library-window record.
struct HALVODOCDATA {
    char szSysMasterFile[260];
    char szSysPath[260];
    char szSysDefaultFile[260];
    char szSysTitle[260];
    int bSysReadOnly;
    char szUserMasterFile[260];
    char szUserPath[260];
    char szUserDefaultFile[260];
    char szUserTitle[260];
    int bUserReadOnly;
    PFNHALVONOTIFY pfnNotify;
    int nLibraryKind;
};

// ------------------------------------------------------------ library locations
// Each writes a folder or table path into buffer (capacity length, counting
// the terminator). Non-zero on success.
HALVO_API int HalvoGetSysPIDPath(char* buffer, int length);
HALVO_API int HalvoGetUserPIDPath(char* buffer, int length);
HALVO_API int HalvoGetSysVMPath(char* buffer, int length);
HALVO_API int HalvoGetUserVMPath(char* buffer, int length);
HALVO_API int HalvoGetSysPIDFile(char* buffer, int length);
HALVO_API int HalvoGetUserPIDFile(char* buffer, int length);
HALVO_API int HalvoGetSysVMFile(char* buffer, int length);
HALVO_API int HalvoGetUserVMFile(char* buffer, int length);
HALVO_API int HalvoGetSysDefaultPIDFile(char* buffer, int length);
HALVO_API int HalvoGetUserDefaultPIDFile(char* buffer, int length);
HALVO_API int HalvoGetSysDefaultVMFile(char* buffer, int length);
HALVO_API int HalvoGetUserDefaultVMFile(char* buffer, int length);
HALVO_API int HalvoGetProjectPIDPath(char* buffer, int length);
HALVO_API int HalvoGetProjectVMPath(char* buffer, int length);
HALVO_API int HalvoGetProjectDefaultPIDFile(char* buffer, int length);
HALVO_API int HalvoGetProjectDefaultVMFile(char* buffer, int length);

// ------------------------------------------------------------ default resolution
HALVO_API int HalvoCanAddNewItem(const char* component);
HALVO_API int HalvoCanAddNewDefaultItem(const char* component);

HALVO_API int HalvoGetDefaultPID(const char* projectDefaultFile, const char* projectFolder,
                                 const char* userDefaultFile, const char* userFolder,
                                 const char* systemDefaultFile, const char* systemFolder, const char* component,
                                 CStrList& names, CStrList& values, char* file, int length);
HALVO_API int HalvoGetDefaultPID(const char* component, CStrList& names, CStrList& values, char* file, int length);
HALVO_API int HalvoGetDefaultVM(const char* projectDefaultFile, const char* projectFolder,
                                const char* userDefaultFile, const char* userFolder, const char* systemDefaultFile,
                                const char* systemFolder, const char* component, CStrList& names,
                                CStrList& values, char* file, int length);
HALVO_API int HalvoGetDefaultVM(const char* component, CStrList& names, CStrList& values, char* file, int length);

HALVO_API int HalvoGetAllConditionsAndPIDs(const char* projectDefaultFile, const char* projectFolder,
                                           const char* userDefaultFile, const char* userFolder,
                                           const char* systemDefaultFile, const char* systemFolder,
                                           const char* component, CStrList& conditions, CStrList& files);

HALVO_API int HalvoHasDefaultPID(const char* userDefaultFile, const char* systemDefaultFile, const char* component);
HALVO_API int HalvoHasDefaultPID(const char* component);

// ------------------------------------------------------------ default editing and parameters
HALVO_API int HalvoSetDefaultPID(const char* projectDefaultFile, const char* userDefaultFile,
                                 const char* systemDefaultFile, const char* component, CStrList& names,
                                 CStrList& values, const char* file);
HALVO_API int HalvoSetDefaultPID(const char* component, CStrList& names, CStrList& values, const char* file);
HALVO_API int HalvoSetDefaultVM(const char* projectDefaultFile, const char* userDefaultFile,
                                const char* systemDefaultFile, const char* component, CStrList& names,
                                CStrList& values, const char* file);
HALVO_API int HalvoSetDefaultVM(const char* component, CStrList& names, CStrList& values, const char* file);

HALVO_API void HalvoRemoveDefaultPID(const char* defaultFile, const char* component, CStrList& names,
                                     CStrList& values);
HALVO_API void HalvoRemoveDefaultPID(const char* component, CStrList& names, CStrList& values);
HALVO_API void HalvoRemoveDefaultPIDByFile(const char* defaultFile, const char* component, const char* file);
HALVO_API void HalvoRemoveDefaultPIDByFile(const char* component, const char* file);
HALVO_EXTERN_C void HalvoRemoveDefaultPIDByFile_init(const char* component, const char* file);

HALVO_API int HalvoGetParameterList(const char* defaultFile, const char* component, CStrList& list);
HALVO_API int HalvoGetParameterList(const char* component, CStrList& list, int vm);
HALVO_API void HalvoGetParamNameAndUnits(const char* text, char* name, int nameLength, char* units,
                                         int unitsLength);

// ------------------------------------------------------------ selection
// A modal chooser of one library file, merging the user and the system level
// and showing only files whose item symbol matches the component code. On OK
// the chosen file's path (the folder passed in, '\' and the file's key) goes
// into buffer and the result is 1; otherwise 0 and the buffer is untouched.
// A null buffer or a length of 0 or less gives 0 without a dialog.
HALVO_API int HalvoDoSelection(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                               const char* sysFolder, const char* component, char* buffer, int length);
HALVO_API int HalvoDoSelection(const char* component, char* buffer, int length);
HALVO_API int HalvoDoSelectionVM(const char* userMasterFile, const char* sysMasterFile,
                                 const char* userFolder, const char* sysFolder, const char* component,
                                 char* buffer, int length);
HALVO_API int HalvoDoSelectionVM(const char* component, char* buffer, int length);

// A new volumetric-model file: the new-file dialog, prefilled with the item
// symbol and type of the component code, copies the template into the folder
// under the chosen name; the user then files it under a category of the user
// volumetric-model library. On success the file's path goes into path, its
// description into description (when given), and the result is 1; otherwise
// 0 with both buffers untouched. A null path or a pathLength of 0 or less
// gives 0 without a dialog. The system folder is not read.
HALVO_API int HalvoDoNewVMFile(const char* folder, const char* extension, const char* templatePath,
                               const char* sysFolder, const char* component, char* path, int pathLength,
                               char* description, int descriptionLength);
HALVO_API int HalvoDoNewVMFile(const char* component, char* path, int pathLength, char* description,
                               int descriptionLength);

// ------------------------------------------------------------ set-default dialog
// Shows the user-level default P&ID files of a component for review and
// change; OK writes the user default table and nothing else.
HALVO_API void HalvoSetDefaultUserPID(const char* userMasterFile, const char* systemMasterFile,
                                      const char* userDefaultFile, const char* systemDefaultFile,
                                      const char* userFolder, const char* systemFolder, const char* component);
HALVO_API void HalvoSetDefaultUserPID(const char* component);

// ------------------------------------------------------------ document files
HALVO_API int HalvoReadPIDDocument(const char* path, HALVODOCDATA* data);
HALVO_API int HalvoWritePIDDocument(const char* path, HALVODOCDATA* data);
