/*
 * Holds a library's HALVODOCDATA record as a document that loads and stores it through Serialize.
 * Read and Write move the record between a file and a caller, and the two free functions do so
 * with a document on the stack, without a frame or view.
 */
#include <halvo/document.h>

#include "document/doc_file.h"
#include "document/new_doc_dlg.h"
#include "platform/modal_seam.h"

#include <QApplication>

#include <cstdint>
#include <cstring>

IMPLEMENT_DYNCREATE(CPIDDoc, CDocument)

CPIDDoc::CPIDDoc() {
    std::memset(&m_data, 0, sizeof m_data);
}

CPIDDoc::~CPIDDoc() = default;

int CPIDDoc::Read(const char* path, HALVODOCDATA* record) {
    if (!path || !record)
        return 0;
    if (!OnOpenDocument(path))
        return 0;
    *record = m_data;
    return 1;
}

int CPIDDoc::Write(const char* path, HALVODOCDATA* record) {
    if (!path || !record)
        return 0;
    // The record is copied in first, because OnSaveDocument writes out m_data through Serialize.
    m_data = *record;
    return OnSaveDocument(path) ? 1 : 0;
}

void CPIDDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        StorePIDDocData(ar, m_data);
    else
        LoadPIDDocData(ar, m_data);
}

int CPIDDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return 0;
    // The framework's main window owns the dialog.
    CPIDNewDocDlg dlg(QApplication::activeWindow());
    if (ZaDoModal(&dlg) != QDialog::Accepted)
        return 0;
    dlg.CopyTo(m_data);
    return 1;
}

int CPIDDoc::OnOpenDocument(const char* path) {
    return CDocument::OnOpenDocument(path) ? 1 : 0;
}

void CPIDDoc::OnCloseDocument() {
    // The notification must come before the base call, which may delete this document. It gets the
    // address of a local string, valid only during the call.
    if (m_data.pfnNotify) {
        const std::string path = GetPathName();
        m_data.pfnNotify(static_cast<long long>(reinterpret_cast<std::intptr_t>(path.c_str())), 0);
    }
    CDocument::OnCloseDocument();
}

int HalvoReadPIDDocument(const char* path, HALVODOCDATA* data) {
    CPIDDoc doc;
    // A document on the stack must not reach the delete in CDocument::OnCloseDocument.
    doc.m_bAutoDelete = false;
    return doc.Read(path, data);
}

int HalvoWritePIDDocument(const char* path, HALVODOCDATA* data) {
    CPIDDoc doc;
    doc.m_bAutoDelete = false;
    return doc.Write(path, data);
}
