// The common tasks of a client module, as the reference's task page shows
// them. Compiled with the tests so that the page never shows code that no
// longer builds.
#include <halvo/document.h>
#include <halvo/halvo.h>

#include <QMdiArea>

#include <cstdio>
#include <cstring>

//! [folders]
// Where the user's P&ID library and its tables are.
void PrintUserLibrary() {
    char folder[260];
    char tree[260];
    char defaults[260];
    if (!HalvoGetUserPIDPath(folder, sizeof folder)) {
        std::printf("no user P&ID library is set up\n");
        return;
    }
    HalvoGetUserPIDFile(tree, sizeof tree);                // "<folder>\MASTER.tbl"
    HalvoGetUserDefaultPIDFile(defaults, sizeof defaults); // "<folder>\PNIDCROS.tbl"
    std::printf("%s\n%s\n%s\n", folder, tree, defaults);
}
//! [folders]

//! [default]
// The default drawing of a centrifugal ANSI pump, project over user over system.
bool DefaultPumpDrawing(char* file, int length) {
    CStrList names;
    CStrList values;
    names.Append("CpEquipmentClass");
    values.Append("Centrifugal");
    names.Append("CpEquipmentType");
    values.Append("ANSI");
    // file receives e.g. "/srv/halvo/sys/Drawings\pump_ansi.xml"; a text
    // longer than length - 1 characters is cut.
    return HalvoGetDefaultPID("P", names, values, file, length) != 0 && file[0] != '\0';
}
//! [default]

//! [pick]
// Lets the user pick a heat-exchanger drawing; false when they cancelled.
bool PickExchangerDrawing(char* file, int length) {
    return HalvoDoSelection("EHEX", file, length) == 1;
}
//! [pick]

//! [window]
// Opens the user and system P&ID libraries side by side in the host's MDI
// area. The template lives as long as the host's main window.
CDocument* OpenPIDLibraryWindow(CMultiDocTemplate& docTemplate, const char* documentFile) {
    HALVODOCDATA data;
    std::memset(&data, 0, sizeof data);
    HalvoGetSysPIDFile(data.szSysMasterFile, sizeof data.szSysMasterFile);
    HalvoGetSysPIDPath(data.szSysPath, sizeof data.szSysPath);
    HalvoGetSysDefaultPIDFile(data.szSysDefaultFile, sizeof data.szSysDefaultFile);
    std::strcpy(data.szSysTitle, "System P&ID Library");
    data.bSysReadOnly = 1;
    HalvoGetUserPIDFile(data.szUserMasterFile, sizeof data.szUserMasterFile);
    HalvoGetUserPIDPath(data.szUserPath, sizeof data.szUserPath);
    HalvoGetUserDefaultPIDFile(data.szUserDefaultFile, sizeof data.szUserDefaultFile);
    std::strcpy(data.szUserTitle, "User P&ID Library");
    data.nLibraryKind = HALVO_LIBRARY_PID;
    // documentFile ends in "." HALVO_DOCUMENT_EXTENSION.
    if (!HalvoWritePIDDocument(documentFile, &data))
        return nullptr;
    return docTemplate.OpenDocumentFile(documentFile);
}

// Once, when the host's main window is made:
//     CMultiDocTemplate docTemplate(RUNTIME_CLASS(CPIDDoc), RUNTIME_CLASS(CPIDChildFrm),
//                                   RUNTIME_CLASS(CPIDView));
//     docTemplate.SetMdiArea(mdiArea);
//! [window]
