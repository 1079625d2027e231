#include <halvo/framework.h>

#include <QMdiArea>

#include <algorithm>

CMultiDocTemplate::CMultiDocTemplate(const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                                     const CRuntimeClass* viewClass)
    : m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    for (CDocument* doc : m_documents)
        doc->m_pDocTemplate = nullptr;
}

CDocument* CMultiDocTemplate::CreateNewDocument() {
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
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

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, bool makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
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
        doc->SetPathName(path);
    }
    frame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}

void CMultiDocTemplate::CloseAllDocuments() {
    const std::vector<CDocument*> documents = m_documents;
    for (CDocument* doc : documents) {
        if (std::find(m_documents.begin(), m_documents.end(), doc) != m_documents.end())
            doc->OnCloseDocument();
    }
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
    m_documents.erase(std::remove(m_documents.begin(), m_documents.end(), doc), m_documents.end());
}
