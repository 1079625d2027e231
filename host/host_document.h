// The host's library document: the module's document, reporting to the
// host. A document file keeps its notification only for the run that wrote
// it, so a document of an earlier run (the last session, Open document...)
// or a new one would leave the properties pane and the status line deaf to
// its window; the host gives it its own before the trees take it.
#pragma once

#include <halvo/document.h>

class CHostDoc : public CPIDDoc {
    DECLARE_DYNCREATE(CHostDoc)
public:
    int OnNewDocument() override;
    int OnOpenDocument(const char* path) override;

private:
    void ReportToHost();
};
