/// \file halvo.h
/// \brief The exported functions and shared types of the P&ID library module
/// (libhalvo).
///
/// Conventions shared by every function here:
/// - A result text goes into a caller's buffer `char* buffer, int length`:
///   `length` is the buffer's capacity counting the terminating zero. The
///   buffer is zero-filled first and a longer text is cut to `length - 1`
///   characters without a report, so a result that fills the buffer to its
///   last character may have been cut. A null buffer or a length of 0 or
///   less writes nothing and gives 0.
/// - Folders are returned as the settings hold them (native, with `/`);
///   composed texts join a folder and a file with a backslash, as in
///   `/srv/halvo/sys/Drawings\MASTER.tbl`. The module's file functions
///   accept such texts; a caller that hands one to another program turns
///   every `\` into `/` first.
/// - The short forms (without the table and folder arguments) take every
///   table and folder from the library-location functions, read afresh
///   from the settings on every call.
/// - Results are `int`: non-zero (1) for success, 0 for failure, unless a
///   function says otherwise.
#pragma once

#include <halvo/export.h>
#include <halvo/strlist.h>

/// The host's notification from a library window.
///
/// \p text is the address of a NUL-terminated 8-bit text, valid only during
/// the call. \p code 0: the document is closing (text: its path); code 1:
/// the properties page was written (text: the page's path).
typedef void (*PFNHALVONOTIFY)(long long text, unsigned int code);

/// Library kind of HALVODOCDATA::nLibraryKind: the P&ID drawing library.
#define HALVO_LIBRARY_PID 0
/// Library kind of HALVODOCDATA::nLibraryKind: the volumetric-model library.
#define HALVO_LIBRARY_VM 1

/// The library-window record: what a library document file holds and a
/// library window shows (the user library in the left pane, the system
/// library in the right). Every text is NUL-terminated within its 260 bytes.
/// See HalvoWritePIDDocument() and \ref tasks "Common tasks".
struct HALVODOCDATA {
    char szSysMasterFile[260];   ///< The system library's tree file (MASTER.tbl or VMASTER.tbl).
    char szSysPath[260];         ///< The system library's folder.
    char szSysDefaultFile[260];  ///< The system library's default table (PNIDCROS.tbl or VMCROS.tbl).
    char szSysTitle[260];        ///< The title of the system library's root item.
    int bSysReadOnly;            ///< Non-zero: the system pane allows no change.
    char szUserMasterFile[260];  ///< The user library's tree file.
    char szUserPath[260];        ///< The user library's folder.
    char szUserDefaultFile[260]; ///< The user library's default table.
    char szUserTitle[260];       ///< The title of the user library's root item.
    int bUserReadOnly;           ///< Non-zero: the user pane allows no change.
    PFNHALVONOTIFY pfnNotify; ///< Told when the window closes or a properties page is written; may be null.
    int nLibraryKind;         ///< HALVO_LIBRARY_PID or HALVO_LIBRARY_VM.
};

// ------------------------------------------------------------ library locations
/// \name Library locations
/// Where the system, user and project libraries and their tables are.
///
/// Each writes a folder or a table path into \p buffer, whose capacity
/// \p length counts the terminator (the text is cut to fit, see the file's
/// conventions), and returns 1, or returns 0 when the settings name no such
/// folder (the buffer is then zero-filled) or the buffer is null or has no
/// capacity.
///
/// The folders are the `[InstallDirs]` keys of the current product's
/// settings (`<Product>.ini`): `PIDDrawingsSysDir`, `PIDDrawingsDir`,
/// `VolModsSysDir`, `VolModsDir`; a key the product lacks is read from the
/// product `Trivo`. A table path is its folder, `\` and the table's file
/// name; a folder of 260 characters or more gives no table path rather than
/// one cut into another folder's. The project functions take the current
/// project of `projects.ini` and its directory under `[Directories]`.
/// @{
/// The system P&ID library folder (`PIDDrawingsSysDir`).
HALVO_API int HalvoGetSysPIDPath(char* buffer, int length);
/// The user P&ID library folder (`PIDDrawingsDir`).
HALVO_API int HalvoGetUserPIDPath(char* buffer, int length);
/// The system volumetric-model library folder (`VolModsSysDir`).
HALVO_API int HalvoGetSysVMPath(char* buffer, int length);
/// The user volumetric-model library folder (`VolModsDir`).
HALVO_API int HalvoGetUserVMPath(char* buffer, int length);
/// The system P&ID tree file: `<PIDDrawingsSysDir>\MASTER.tbl`.
HALVO_API int HalvoGetSysPIDFile(char* buffer, int length);
/// The user P&ID tree file: `<PIDDrawingsDir>\MASTER.tbl`.
HALVO_API int HalvoGetUserPIDFile(char* buffer, int length);
/// The system volumetric-model tree file: `<VolModsSysDir>\VMASTER.tbl`.
HALVO_API int HalvoGetSysVMFile(char* buffer, int length);
/// The user volumetric-model tree file: `<VolModsDir>\VMASTER.tbl`.
HALVO_API int HalvoGetUserVMFile(char* buffer, int length);
/// The system P&ID default table: `<PIDDrawingsSysDir>\PNIDCROS.tbl`.
HALVO_API int HalvoGetSysDefaultPIDFile(char* buffer, int length);
/// The user P&ID default table: `<PIDDrawingsDir>\PNIDCROS.tbl`.
HALVO_API int HalvoGetUserDefaultPIDFile(char* buffer, int length);
/// The system volumetric-model default table: `<VolModsSysDir>\VMCROS.tbl`.
HALVO_API int HalvoGetSysDefaultVMFile(char* buffer, int length);
/// The user volumetric-model default table: `<VolModsDir>\VMCROS.tbl`.
HALVO_API int HalvoGetUserDefaultVMFile(char* buffer, int length);
/// The current project's directory; 0 when there is no current project or
/// it has no directory.
HALVO_API int HalvoGetProjectPIDPath(char* buffer, int length);
/// The current project's directory, as HalvoGetProjectPIDPath() gives it.
HALVO_API int HalvoGetProjectVMPath(char* buffer, int length);
/// The current project's P&ID default table: `<directory>\PNIDCROS.tbl`.
HALVO_API int HalvoGetProjectDefaultPIDFile(char* buffer, int length);
/// The current project's volumetric-model default table: `<directory>\VMCROS.tbl`.
HALVO_API int HalvoGetProjectDefaultVMFile(char* buffer, int length);
/// @}

// ------------------------------------------------------------ default resolution
/// 1 when users may add default entries of their own for the component:
/// the components `Y` and `C` (ignoring case); 0 otherwise and for null.
HALVO_API int HalvoCanAddNewItem(const char* component);
/// 1 for a component code that starts with `D` or `E` (whose user entries
/// the merge keeps beside the system's); 0 otherwise and for null.
HALVO_API int HalvoCanAddNewDefaultItem(const char* component);

/// \brief The default P&ID drawing of a component for given parameter values.
///
/// The component's entries are merged over the three levels: each system
/// entry, in order, is replaced by the project's entry for the same
/// condition, else the user's; for the components that
/// HalvoCanAddNewItem() or HalvoCanAddNewDefaultItem() accept, the user's
/// own further entries follow. A project entry's file is joined to
/// \p projectFolder, a system entry's to \p systemFolder, a user entry's to
/// \p userFolder when its file text starts with `*` (the stars dropped),
/// else to \p systemFolder (`folder\file`). A file text that is not a plain
/// file name gives an empty path.
///
/// The parameter values form the condition text `Name = Value ...`; the
/// first entry whose condition holds is taken, failing that the first
/// entry without a condition. A component whose code starts with `E` and
/// finds no file is looked up once more as the `D` component of the same
/// code.
///
/// \param projectDefaultFile the project's default table (null or empty: none)
/// \param projectFolder the folder of the project's files
/// \param userDefaultFile the user's default table (null or empty: none)
/// \param userFolder the user library folder
/// \param systemDefaultFile the system default table; null gives 0
/// \param systemFolder the system library folder
/// \param component the component code, e.g. `P` or `EHEX`
/// \param names the parameter names, in the order of \p values
/// \param values the parameter values
/// \param file receives the composed path of the chosen file (cut to fit)
/// \param length the capacity of \p file, counting the terminator
/// \return 1 when an entry was chosen (its path may be empty when the entry
///         names no usable file); 0 when none applies, or for a null
///         component, a null \p file or a \p length of 0 or less.
HALVO_API int HalvoGetDefaultPID(const char* projectDefaultFile, const char* projectFolder,
                                 const char* userDefaultFile, const char* userFolder,
                                 const char* systemDefaultFile, const char* systemFolder,
                                 const char* component, CStrList& names, CStrList& values, char* file,
                                 int length);
/// The short form of HalvoGetDefaultPID(): the tables and folders of the
/// three P&ID levels from the library-location functions (a level that
/// cannot be found counts as empty).
HALVO_API int HalvoGetDefaultPID(const char* component, CStrList& names, CStrList& values, char* file,
                                 int length);
/// The default volumetric-model file of a component: as HalvoGetDefaultPID(),
/// on the volumetric-model tables and folders passed in.
HALVO_API int HalvoGetDefaultVM(const char* projectDefaultFile, const char* projectFolder,
                                const char* userDefaultFile, const char* userFolder,
                                const char* systemDefaultFile, const char* systemFolder,
                                const char* component, CStrList& names, CStrList& values, char* file,
                                int length);
/// The short form of HalvoGetDefaultVM(), on the volumetric-model locations.
HALVO_API int HalvoGetDefaultVM(const char* component, CStrList& names, CStrList& values, char* file,
                                int length);

/// \brief Every merged entry of a component, in order.
///
/// The merge is the one of HalvoGetDefaultPID(). Both lists are emptied
/// first; then each entry appends its condition text to \p conditions, with
/// its level as the value (1 system, 2 user, 3 project), and its composed
/// path to \p files (value 0).
/// \return 1, or 0 for a null component or a null \p systemDefaultFile
///         (the lists stay empty).
HALVO_API int HalvoGetAllConditionsAndPIDs(const char* projectDefaultFile, const char* projectFolder,
                                           const char* userDefaultFile, const char* userFolder,
                                           const char* systemDefaultFile, const char* systemFolder,
                                           const char* component, CStrList& conditions, CStrList& files);

/// 1 when the user and system levels together give the component at least
/// one entry; 0 otherwise, for a null component or a null system table.
HALVO_API int HalvoHasDefaultPID(const char* userDefaultFile, const char* systemDefaultFile,
                                 const char* component);
/// HalvoHasDefaultPID() on the user and system P&ID default tables of the settings.
HALVO_API int HalvoHasDefaultPID(const char* component);

// ------------------------------------------------------------ default editing and parameters
/// \brief Makes a file the project's default for the condition that the
/// parameter values select.
///
/// The values select an entry of the merged component as for
/// HalvoGetDefaultPID(); its condition then gets, in the project's table,
/// an entry naming \p file, replacing the project's entry of that condition
/// or added in the merged order. Only the file name of \p file (the text
/// after its last `\` or `/`) is stored. The table is changed under its
/// lock file and saved atomically; entries other processes saved meanwhile
/// survive.
/// \return 1 when the project's table was saved; 0 when no entry applies,
///         for a null component or file, a file text without a file name,
///         or when the table could not be saved (it stays as it was).
HALVO_API int HalvoSetDefaultPID(const char* projectDefaultFile, const char* userDefaultFile,
                                 const char* systemDefaultFile, const char* component, CStrList& names,
                                 CStrList& values, const char* file);
/// The short form of HalvoSetDefaultPID(), on the P&ID tables of the settings.
HALVO_API int HalvoSetDefaultPID(const char* component, CStrList& names, CStrList& values, const char* file);
/// As HalvoSetDefaultPID(), on the volumetric-model tables passed in.
HALVO_API int HalvoSetDefaultVM(const char* projectDefaultFile, const char* userDefaultFile,
                                const char* systemDefaultFile, const char* component, CStrList& names,
                                CStrList& values, const char* file);
/// The short form of HalvoSetDefaultVM(), on the volumetric-model tables of the settings.
HALVO_API int HalvoSetDefaultVM(const char* component, CStrList& names, CStrList& values, const char* file);

/// Removes, from the table \p defaultFile, the component's entry that the
/// parameter values select (as the look-up would select it in that table
/// alone), under the table's lock. A missing table or component, or no
/// entry that applies, changes nothing.
HALVO_API void HalvoRemoveDefaultPID(const char* defaultFile, const char* component, CStrList& names,
                                     CStrList& values);
/// HalvoRemoveDefaultPID() on the current project's P&ID default table.
HALVO_API void HalvoRemoveDefaultPID(const char* component, CStrList& names, CStrList& values);
/// Removes, from the table \p defaultFile, every entry of the component
/// that names \p file (ignoring case and surrounding white space), or every
/// entry of the component when \p file is null, under the table's lock.
HALVO_API void HalvoRemoveDefaultPIDByFile(const char* defaultFile, const char* component, const char* file);
/// HalvoRemoveDefaultPIDByFile() on the current project's P&ID default table.
HALVO_API void HalvoRemoveDefaultPIDByFile(const char* component, const char* file);
/// The same as HalvoRemoveDefaultPIDByFile(component, file), with C linkage
/// for callers that look the function up by name.
HALVO_EXTERN_C void HalvoRemoveDefaultPIDByFile_init(const char* component, const char* file);

/// \brief The parameters on which a component's conditions are written.
///
/// \p list is emptied, then receives the component's parameter texts from
/// the table \p defaultFile, each `Name` or `Name|units` (see
/// HalvoGetParamNameAndUnits()). A component the table lacks gets
/// `CpEquipmentClass` and `CpEquipmentType` when HalvoCanAddNewItem()
/// accepts it.
/// \return 1 when the list was filled so; 0 otherwise (the list stays empty).
HALVO_API int HalvoGetParameterList(const char* defaultFile, const char* component, CStrList& list);
/// HalvoGetParameterList() on the system default table of the library kind
/// (\p vm non-zero: volumetric models), else on the user's.
HALVO_API int HalvoGetParameterList(const char* component, CStrList& list, int vm);
/// Splits a parameter text `Name|units` at its first `|` into the name and
/// the units, each trimmed of surrounding white space; without a `|` the
/// units are empty. Each result is cut to its buffer's capacity (counting
/// the terminator); a null buffer or a capacity of 0 or less is skipped,
/// and a null \p text writes nothing.
HALVO_API void HalvoGetParamNameAndUnits(const char* text, char* name, int nameLength, char* units,
                                         int unitsLength);

// ------------------------------------------------------------ selection
/// \brief Lets the user pick one P&ID drawing in a modal chooser.
///
/// The chooser merges the user and the system library trees and shows only
/// the files whose item symbol matches the component code (its characters 2
/// to 4); the user may search by words. On OK the chosen file's path, the
/// folder passed in for its level, `\` and the file's key, goes into
/// \p buffer (cut to \p length - 1 characters) and the result is 1; on
/// Cancel the result is 0 and the buffer is untouched. A null buffer or a
/// \p length of 0 or less gives 0 without a dialog. Needs a QApplication.
/// \param userMasterFile the user library's tree file
/// \param sysMasterFile the system library's tree file
/// \param userFolder the user library folder
/// \param sysFolder the system library folder
/// \param component the component code whose files are offered
/// \param buffer receives the chosen file's path
/// \param length the capacity of \p buffer, counting the terminator
HALVO_API int HalvoDoSelection(const char* userMasterFile, const char* sysMasterFile, const char* userFolder,
                               const char* sysFolder, const char* component, char* buffer, int length);
/// HalvoDoSelection() on the P&ID library of the settings.
HALVO_API int HalvoDoSelection(const char* component, char* buffer, int length);
/// HalvoDoSelection() on a volumetric-model library: the same chooser, with
/// the button that makes a new volumetric-model file.
HALVO_API int HalvoDoSelectionVM(const char* userMasterFile, const char* sysMasterFile,
                                 const char* userFolder, const char* sysFolder, const char* component,
                                 char* buffer, int length);
/// HalvoDoSelectionVM() on the volumetric-model library of the settings.
HALVO_API int HalvoDoSelectionVM(const char* component, char* buffer, int length);

/// \brief Makes a new volumetric-model file from a template.
///
/// The new-file dialog, prefilled with the item symbol and type of the
/// component code, copies the template into \p folder under the chosen
/// name; the user then files it under a category of the user
/// volumetric-model library. On success the file's path goes into \p path,
/// its description into \p description (when given), each cut to its
/// capacity, and the result is 1; otherwise 0 with both buffers untouched.
/// A null \p path or a \p pathLength of 0 or less gives 0 without a dialog.
/// The system folder is not read.
/// \param folder the user volumetric-model library folder
/// \param extension the new file's extension
/// \param templatePath the blank template the file is copied from
/// \param sysFolder the system volumetric-model folder (not read)
/// \param component the component code that prefills the dialog
/// \param path receives the new file's path
/// \param pathLength the capacity of \p path, counting the terminator
/// \param description receives the file's description; may be null
/// \param descriptionLength the capacity of \p description
HALVO_API int HalvoDoNewVMFile(const char* folder, const char* extension, const char* templatePath,
                               const char* sysFolder, const char* component, char* path, int pathLength,
                               char* description, int descriptionLength);
/// HalvoDoNewVMFile() on the volumetric-model library of the settings and
/// its blank template.
HALVO_API int HalvoDoNewVMFile(const char* component, char* path, int pathLength, char* description,
                               int descriptionLength);

// ------------------------------------------------------------ set-default dialog
/// \brief Shows the default P&ID files of a component for review and change.
///
/// A modal dialog lists each condition of the component with its file and
/// level; the user picks other files (through the chooser), puts back the
/// system's file, or adds and removes conditions of their own. OK writes
/// the user default table, under its lock and keeping what other editors
/// saved meanwhile, and nothing else; Cancel writes nothing. Needs a
/// QApplication.
HALVO_API void HalvoSetDefaultUserPID(const char* userMasterFile, const char* systemMasterFile,
                                      const char* userDefaultFile, const char* systemDefaultFile,
                                      const char* userFolder, const char* systemFolder,
                                      const char* component);
/// HalvoSetDefaultUserPID() on the P&ID library and tables of the settings.
HALVO_API void HalvoSetDefaultUserPID(const char* component);

// ------------------------------------------------------------ document files
/// Reads a library document file (extension HALVO_DOCUMENT_EXTENSION) into
/// \p data. 1 when it was read; 0 for a null argument or a file that is
/// missing or no such document, the user told why and \p data unchanged.
HALVO_API int HalvoReadPIDDocument(const char* path, HALVODOCDATA* data);
/// Writes \p data as a library document file at \p path, replacing the file
/// atomically. 1 when it was written; 0 for a null argument or a file that
/// could not be written (the user is told). A host opens the file in a
/// library window with CMultiDocTemplate::OpenDocumentFile().
HALVO_API int HalvoWritePIDDocument(const char* path, HALVODOCDATA* data);
