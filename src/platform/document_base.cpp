/*
 * Ties a document to its file, its views and, through them, its frames. Opening and saving pass
 * the whole file through an in-memory CArchive that Serialize reads or fills, and failures are
 * reported here. Closing can start at the document, which destroys its frames, or at the last
 * view, which leaves through RemoveView; m_bClosing keeps the two from calling each other in a
 * circle.
 */
#include <halvo/framework.h>

#include "platform/file_system.h"
#include "platform/modal_seam.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

IMPLEMENT_DYNAMIC(CDocument, CObject)

CDocument::CDocument() = default;

CDocument::~CDocument() {
    // Views may still be alive here; without this they would keep a pointer to a destroyed
    // document.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetPathName(const char* path) {
    m_strPathName = path ? path : "";
    std::string name = m_strPathName;
    // Both separators count: "C:\Lib\a.tbl" gives the title "a.tbl".
    const size_t cut = name.find_last_of("\\/");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    SetTitle(name.c_str());
}

void CDocument::SetTitle(const char* title) {
    m_strTitle = title ? title : "";
    for (CMDIChildWnd* frame : GetFrames())
        frame->setWindowTitle(QString::fromStdString(m_strTitle));
}

void CDocument::Serialize(CArchive&) {}

int CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    return 1;
}

void CDocument::DeleteContents() {}

void CDocument::ReportSaveLoadFailure(const char* path, bool saving, bool badFormat) const {
    // People read the path as the system writes it.
    const QString name = CFileSystem::NativePath(path ? path : "");
    // Without a widget application (a tool, a service) a message box cannot
    // be shown: the report goes to standard error.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // saving is tested first, so badFormat has a meaning only for a failed open.
        const char* what = saving      ? "Failed to save document \"%s\"."
                           : badFormat ? "Failed to open document \"%s\": unexpected file format."
                                       : "Failed to open document \"%s\": the file cannot be read.";
        std::fprintf(stderr, "halvo: ");
        std::fprintf(stderr, what, name.toLocal8Bit().constData());
        std::fprintf(stderr, "\n");
        return;
    }
    QString text;
    if (saving)
        text = QApplication::translate("CDocument", "Failed to save document.\n%1").arg(name);
    else if (badFormat)
        text = QApplication::translate("CDocument", "Failed to open document.\n%1\nUnexpected file format.")
                   .arg(name);
    else
        text = QApplication::translate("CDocument", "Failed to open document.\n%1\nThe file cannot be read.")
                   .arg(name);
    ZaMessageBox(QApplication::activeWindow(), text, QGuiApplication::applicationDisplayName(),
                 QMessageBox::Warning);
}

int CDocument::OnOpenDocument(const char* path) {
    bool ok = false;
    QByteArray bytes;
    // ok stays false when the read is not tried, so an empty path and a missing file take the same
    // way out.
    if (path && *path && CFileSystem::IsFile(path))
        bytes = CFileSystem::ReadFile(path, &ok);
    if (!ok) {
        ReportSaveLoadFailure(path, false, false);
        return 0;
    }
    // Only now are the old contents dropped; a file that could not be read leaves them in place.
    DeleteContents();
    // An empty file opens successfully as an empty document; Serialize is not run on it, so no bad
    // format is reported.
    if (bytes.isEmpty())
        return 1;
    CArchive ar(&bytes, CArchive::load);
    Serialize(ar);
    if (ar.IsFailed()) {
        ReportSaveLoadFailure(path, false, true);
        DeleteContents();
        return 0;
    }
    return 1;
}

int CDocument::OnSaveDocument(const char* path) {
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    // The whole document is serialized in memory before the file is touched.
    Serialize(ar);
    if (!path || !*path || !CFileSystem::WriteFileAtomic(path, bytes)) {
        ReportSaveLoadFailure(path, true, false);
        return 0;
    }
    return 1;
}

void CDocument::OnCloseDocument() {
    if (m_bClosing)
        return;
    m_bClosing = true;
    // Destroying the frames detaches the views; with none left the document
    // goes as well.
    const bool autoDelete = m_bAutoDelete;
    // GetFrames returns its own list, so views removing themselves while the frames go do not
    // disturb the loop.
    for (CMDIChildWnd* frame : GetFrames())
        frame->DestroyWindow();
    DeleteContents();
    // Nothing may touch the document after the delete; one that stays is made ready to be closed
    // again.
    if (autoDelete)
        delete this;
    else
        m_bClosing = false;
}

void CDocument::AddView(CView* view) {
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    // The last view gone closes an auto-deleting document.
    if (m_views.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

std::vector<CMDIChildWnd*> CDocument::GetFrames() const {
    std::vector<CMDIChildWnd*> frames;
    // A frame with two panes has two views here and must be listed once, or OnCloseDocument would
    // destroy it twice.
    for (CView* view : m_views) {
        CMDIChildWnd* frame = view->GetParentFrame();
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    return frames;
}
