/*
 * Each override runs the base step first and sets the callback only after that succeeded; a failed
 * step returns 0 without reaching ReportToHost.
 */
#include "host_document.h"

#include "host_window.h"

IMPLEMENT_DYNCREATE(CHostDoc, CPIDDoc)

int CHostDoc::OnNewDocument() {
    if (!CPIDDoc::OnNewDocument())
        return 0;
    ReportToHost();
    return 1;
}

int CHostDoc::OnOpenDocument(const char* path) {
    if (!CPIDDoc::OnOpenDocument(path))
        return 0;
    ReportToHost();
    return 1;
}

void CHostDoc::ReportToHost() {
    // A function the record brought from this run stays.
    if (!GetData()->pfnNotify)
        GetData()->pfnNotify = &CHostMainWnd::Notify;
}
