// The exported entry points of the selection: a modal chooser of one file of
// the P&ID drawing library or of the volumetric-model library.
#include "platform/buffer_copy.h"
#include "platform/modal_seam.h"
#include "selection/sel_dlg.h"

#include <halvo/halvo.h>

namespace {

// Size of each local path buffer, also passed to the getters as the length they may fill.
constexpr int kWorkingText = 260;

// Returns 1 only when the dialog was accepted; on 0 the caller's buffer has not been written.
int RunSelection(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                 const char* sysFolder, const char* component, char* buffer, int length) {
    // Checked before the dialog is built, so a call that could not receive a path opens no window.
    if (!buffer || length <= 0)
        return 0;
    CPIDSelDlg dialog(userMasterFile, sysMasterFile, userFolder, sysFolder, component, nullptr);
    if (ZaDoModal(&dialog) != QDialog::Accepted)
        return 0;
    CopyToBuffer(dialog.m_strResult, buffer, length);
    return 1;
}

// The three-argument forms: the library's four locations, then the long form.
int RunSelection(int (*userMasterFile)(char*, int), int (*sysMasterFile)(char*, int),
                 int (*userFolder)(char*, int), int (*sysFolder)(char*, int), const char* component,
                 char* buffer, int length,
                 int (*longForm)(const char*, const char*, const char*, const char*, const char*, char*,
                                 int)) {
    // Zeroed because the getters' return values are ignored: one that writes nothing leaves an
    // empty string, not indeterminate bytes.
    char userFile[kWorkingText] = {}, sysFile[kWorkingText] = {};
    char userPath[kWorkingText] = {}, sysPath[kWorkingText] = {};
    userMasterFile(userFile, kWorkingText);
    sysMasterFile(sysFile, kWorkingText);
    userFolder(userPath, kWorkingText);
    sysFolder(sysPath, kWorkingText);
    // The long form gets pointers into these local arrays, which stay valid because the modal
    // dialog has ended before it returns.
    return longForm(userFile, sysFile, userPath, sysPath, component, buffer, length);
}

} // namespace

int HalvoDoSelection(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                     const char* sysFolder, const char* component, char* buffer, int length) {
    return RunSelection(userMasterFile, sysMasterFile, userFolder, sysFolder, component, buffer, length);
}

// Runs the same code as HalvoDoSelection; only the locations passed in decide which library is
// shown.
int HalvoDoSelectionVM(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                       const char* sysFolder, const char* component, char* buffer, int length) {
    return RunSelection(userMasterFile, sysMasterFile, userFolder, sysFolder, component, buffer, length);
}

int HalvoDoSelection(const char* component, char* buffer, int length) {
    // The type of the last parameter picks the seven-argument overload of HalvoDoSelection, not
    // this function again.
    return RunSelection(HalvoGetUserPIDFile, HalvoGetSysPIDFile, HalvoGetUserPIDPath, HalvoGetSysPIDPath,
                        component, buffer, length, HalvoDoSelection);
}

int HalvoDoSelectionVM(const char* component, char* buffer, int length) {
    // The four getters share one signature, so the compiler would not notice a swap: user file,
    // system file, user folder, system folder.
    return RunSelection(HalvoGetUserVMFile, HalvoGetSysVMFile, HalvoGetUserVMPath, HalvoGetSysVMPath,
                        component, buffer, length, HalvoDoSelectionVM);
}
