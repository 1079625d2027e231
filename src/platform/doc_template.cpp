/*
 * Makes, finds and closes the documents of one kind, each with its frame window. OpenDocumentFile
 * first looks for an open document of the same file; otherwise it creates the document and its
 * frame, loads or initialises the data, and only then runs the frame's initial update. m_documents
 * holds plain pointers, and a document takes itself out through RemoveDocument in its destructor.
 */
#include <halvo/framework.h>

#include "platform/file_system.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

#include <algorithm>

namespace {

// One text for every spelling of a file's path: links resolved, separators
// and dots cleaned; empty for no path.
QString SameFileKey(const char* path) {
    const QString native = CFileSystem::NativePath(path);
    if (native.isEmpty())
        return QString();
    const QFileInfo info(native);
    // canonicalFilePath is empty for a file that does not exist; the cleaned absolute path then
    // serves as the key.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

CMultiDocTemplate::CMultiDocTemplate(const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                                     const CRuntimeClass* viewClass)
    : m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Documents that outlive the template must not call RemoveDocument on it from their
    // destructor.
    for (CDocument* doc : m_documents)
        doc->m_pDocTemplate = nullptr;
}

CDocument* CMultiDocTemplate::CreateNewDocument() {
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    // A class that makes something other than a CDocument is refused, and the object is freed
    // here.
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    doc->m_pDocTemplate = this;
    m_documents.push_back(doc);
    return doc;
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* doc) {
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CMDIChildWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    CCreateStruct cs;
    if (m_pMdiArea) {
        cs.cx = m_pMdiArea->viewport()->width();
        cs.cy = m_pMdiArea->viewport()->height();
    }
    // One unusable side replaces both. The frame lays out its panes from this size: a width of 800
    // gives CPIDChildFrm a left half of 400.
    if (cs.cx <= 0 || cs.cy <= 0) {
        cs.cx = 800;
        cs.cy = 600;
    }
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    if (m_pMdiArea)
        m_pMdiArea->addSubWindow(frame);
    frame->hide();
    if (!frame->LoadFrame(cs, &context)) {
        frame->DestroyWindow();
        return nullptr;
    }
    return frame;
}

CDocument* CMultiDocTemplate::FindOpenDocument(const char* path) const {
    const QString wanted = SameFileKey(path);
    if (wanted.isEmpty())
        return nullptr;
    for (CDocument* doc : m_documents)
        if (!doc->GetPathName().empty() && SameFileKey(doc->GetPathName().c_str()) == wanted)
            return doc;
    return nullptr;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
    if (path) {
        if (CDocument* open = FindOpenDocument(path)) {
            const std::vector<CMDIChildWnd*> frames = open->GetFrames();
            if (!frames.empty() && makeVisible)
                frames.front()->ActivateFrame(-1);
            return open;
        }
    }
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // Only the pointer value is compared, since d may already be deleted.
    const auto dropDocument = [this](CDocument* d) {
        // Destroying the frame normally takes the document with it.
        if (std::find(m_documents.begin(), m_documents.end(), d) != m_documents.end())
            delete d;
    };
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        dropDocument(doc);
        return nullptr;
    }
    if (!path) {
        // The number goes up before OnNewDocument runs, so a cancelled new document leaves a gap
        // in the titles.
        const std::string title = "Library" + std::to_string(++m_nUntitledCount);
        doc->SetTitle(title.c_str());
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();
            dropDocument(doc);
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyWindow();
            dropDocument(doc);
            return nullptr;
        }
        // Set only after a successful load; FindOpenDocument compares this path on the next open.
        doc->SetPathName(path);
    }
    frame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}

void CMultiDocTemplate::CloseAllDocuments() {
    // A copy, because closing a document can erase it from m_documents; the search below passes
    // over one that went with an earlier close.
    const std::vector<CDocument*> documents = m_documents;
    for (CDocument* doc : documents) {
        if (std::find(m_documents.begin(), m_documents.end(), doc) != m_documents.end())
            doc->OnCloseDocument();
    }
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), doc), m_documents.end());
}
