// The library window: its document (one HALVODOCDATA), the two-pane frame
// and the view that hosts a library tree, each with its run-time class for
// the host's multiple-document template.
#pragma once

#include <halvo/export.h>
#include <halvo/framework.h>
#include <halvo/halvo.h>

class HALVO_API CPIDDoc : public CDocument {
    DECLARE_DYNCREATE(CPIDDoc)
public:
    CPIDDoc();
    ~CPIDDoc() override;

    // The document's own record; the host may read and change it while the
    // document lives.
    HALVODOCDATA* GetData() { return &m_data; }
    // 1 when the file was read into record; a failed read leaves it as it was.
    int Read(const char* path, HALVODOCDATA* record);
    // 1 when record was written to path.
    int Write(const char* path, HALVODOCDATA* record);

    void Serialize(CArchive& ar) override;
    int OnNewDocument() override;
    int OnOpenDocument(const char* path) override;
    void OnCloseDocument() override;

private:
    HALVODOCDATA m_data;
};
