/// \file framework.h
/// \brief The small document/view framework that the module's library window is
/// built on: run-time classes, archives, documents, views, MDI child frames
/// and the multiple-document template a host registers. Exported from
/// libhalvo-component.
#pragma once

#include <halvo/export.h>

#include <QByteArray>
#include <QMdiSubWindow>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CObject;
class CDocument;
class CView;
class CMDIChildWnd;
class CMultiDocTemplate;
class QMdiArea;
class QPainter;

// ------------------------------------------------------------ run-time classes

/// The run-time class of a framework object: its name, how to create one,
/// and its base class. A document template creates documents, frames and
/// views through these.
struct HALVO_COMPONENT_API CRuntimeClass {
    /// The class's name.
    const char* m_lpszClassName;
    /// Creates an object of the class; null for a class never created alone.
    CObject* (*m_pfnCreateObject)();
    /// The base class's run-time class; null for CObject.
    const CRuntimeClass* m_pBaseClass;

    /// A new object of the class, or null when the class cannot be created.
    CObject* CreateObject() const;
    /// True when this class is base or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

/// The root of the framework's classes that have a run-time class.
class HALVO_COMPONENT_API CObject {
public:
    virtual ~CObject();
    /// The object's run-time class.
    virtual const CRuntimeClass* GetRuntimeClass() const;
    /// True when the object's class is cls or derives from it.
    bool IsKindOf(const CRuntimeClass* cls) const;

    /// The run-time class of CObject.
    static const CRuntimeClass classCObject;
};

/// The run-time class of a class that declares one.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

/// Declares, in a class body, the run-time class `class<name>`,
/// GetRuntimeClass() and a static CreateObject(); IMPLEMENT_DYNCREATE()
/// defines them in one source file.
#define DECLARE_DYNCREATE(class_name)                                                                        \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;                                                   \
    static CObject* CreateObject();

/// Defines what DECLARE_DYNCREATE() declared; the class needs a default
/// constructor.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() {                                                                    \
        return new class_name;                                                                               \
    }                                                                                                        \
    const CRuntimeClass class_name::class##class_name = {#class_name, &class_name::CreateObject,             \
                                                         RUNTIME_CLASS(base_class_name)};                    \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                               \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

/// DECLARE_DYNCREATE() for framework base classes that are never created
/// on their own: the run-time class and GetRuntimeClass() only.
#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;

/// Defines what DECLARE_DYNAMIC() declared.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    const CRuntimeClass class_name::class##class_name = {#class_name, nullptr,                               \
                                                         RUNTIME_CLASS(base_class_name)};                    \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                               \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

// ------------------------------------------------------------ archives

/// A byte stream that a document serializes into or out of. Integers travel
/// little-endian. Reading past the end never throws: it marks the archive
/// failed, and the document's open reports that.
class HALVO_COMPONENT_API CArchive {
public:
    /// Whether the archive reads (load) or writes (store).
    enum Mode { load = 1, store = 0 };

    /// Loading reads from bytes; storing appends to bytes. The bytes must
    /// outlive the archive.
    CArchive(QByteArray* bytes, Mode mode);

    /// True for an archive that reads.
    bool IsLoading() const { return m_mode == load; }
    /// True for an archive that writes.
    bool IsStoring() const { return m_mode == store; }
    /// True once a read ran past the end.
    bool IsFailed() const { return m_bFailed; }
    /// True when a loading archive has no byte left.
    bool AtEnd() const;

    /// Reads one line into buffer (limit counts the terminator): the line
    /// ends at LF, or at CR together with the byte after it. Characters past
    /// limit - 1 are skipped up to the line's end. Null when the archive was
    /// already at its end (the buffer is then empty).
    char* ReadString(char* buffer, unsigned int limit);
    /// Appends the text without a line end (null writes nothing).
    void WriteString(const char* text);

    /// Raw transfers; false (and the archive failed) when the bytes ran out.
    bool Read(void* data, unsigned int count);
    /// Appends count bytes.
    void Write(const void* data, unsigned int count);

    /// Appends a 32-bit integer.
    CArchive& operator<<(std::int32_t value);
    /// Appends a 64-bit integer.
    CArchive& operator<<(std::uint64_t value);
    /// Reads a 32-bit integer (0 and failed past the end).
    CArchive& operator>>(std::int32_t& value);
    /// Reads a 64-bit integer (0 and failed past the end).
    CArchive& operator>>(std::uint64_t& value);

private:
    QByteArray* m_bytes;
    Mode m_mode;
    int m_position = 0;
    bool m_bFailed = false;
};

// ------------------------------------------------------------ documents

/// A document: the data of one window, read from and written to its file
/// through Serialize(), with its views. Its run-time class is
/// RUNTIME_CLASS(CDocument).
class HALVO_COMPONENT_API CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    /// The document's file; empty for a new document.
    const std::string& GetPathName() const { return m_strPathName; }
    /// Sets the document's file; the title becomes its file name.
    void SetPathName(const char* path);
    /// The title its windows show.
    const std::string& GetTitle() const { return m_strTitle; }
    /// Sets the title and the windows' titles.
    void SetTitle(const char* title);
    /// The template that made the document; null when none did.
    CMultiDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    /// Reads or writes the document's data; the base does nothing.
    virtual void Serialize(CArchive& ar);
    /// Starts a new, empty document (DeleteContents(), no path); 1 when made.
    virtual int OnNewDocument();
    /// Reads the file and runs Serialize on it; a failure is reported to the
    /// user and gives 0. An empty file opens without running Serialize.
    virtual int OnOpenDocument(const char* path);
    /// Runs Serialize into a buffer and replaces the file atomically; a
    /// failure is reported to the user and gives 0.
    virtual int OnSaveDocument(const char* path);
    /// Destroys the document's frames, then the document itself (unless it
    /// is not auto-deleting: a document on the stack).
    virtual void OnCloseDocument();
    /// Drops the document's data; the base has none.
    virtual void DeleteContents();

    /// Attaches a view.
    void AddView(CView* view);
    /// Detaches a view.
    void RemoveView(CView* view);
    /// The attached views.
    const std::vector<CView*>& GetViews() const { return m_views; }
    /// The frames of the attached views, each once.
    std::vector<CMDIChildWnd*> GetFrames() const;

    /// OnCloseDocument() deletes the document (false for one on the stack).
    bool m_bAutoDelete = true;

protected:
    /// Tells the user that the file could not be read or written (or is no
    /// such document), through the modal seam; without a widget application,
    /// on standard error.
    void ReportSaveLoadFailure(const char* path, bool saving, bool badFormat) const;

private:
    friend class CMultiDocTemplate;
    std::string m_strPathName;
    std::string m_strTitle;
    CMultiDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    bool m_bClosing = false;
};

// ------------------------------------------------------------ views and frames

/// What a frame needs to create its views.
struct CCreateContext {
    /// The class of the views to create.
    const CRuntimeClass* m_pNewViewClass = nullptr;
    /// The document the views show.
    CDocument* m_pCurrentDoc = nullptr;
    /// The template that creates the frame.
    CMultiDocTemplate* m_pNewDocTemplate = nullptr;
};

/// The frame's creation size, in pixels.
struct CCreateStruct {
    /// Width.
    int cx = 0;
    /// Height.
    int cy = 0;
};

/// Show commands of ActivateFrame.
constexpr int SW_HIDE = 0;
/// ActivateFrame(): show the frame normally.
constexpr int SW_SHOWNORMAL = 1;
/// ActivateFrame(): show the frame maximized.
constexpr int SW_SHOWMAXIMIZED = 3;
/// ActivateFrame(): show the frame as it is.
constexpr int SW_SHOW = 5;

/// A view: a widget that shows its document inside a frame. Its run-time
/// class is RUNTIME_CLASS(CView).
class HALVO_COMPONENT_API CView : public QWidget, public CObject {
    Q_OBJECT
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    /// The document shown; null before it is attached.
    CDocument* GetDocument() const { return m_pDocument; }
    /// The frame the view lies in; null when none.
    CMDIChildWnd* GetParentFrame() const;

    /// Creates a view of the class as a child of parent, attached to the
    /// context's document; null when the class is no view or OnCreate failed.
    static CView* CreateView(const CRuntimeClass* viewClass, CCreateContext* context, QWidget* parent);

    /// Called once the view is created; 0 abandons it. The base gives 1.
    virtual int OnCreate();
    /// Called when the frame first shows its document; the base repaints.
    virtual void OnInitialUpdate();
    /// Paints the view; the base paints nothing.
    virtual void OnDraw(QPainter* painter);
    /// The view's new size, in pixels; the base does nothing.
    virtual void OnSize(int type, int cx, int cy);

protected:
    /// Runs OnDraw().
    void paintEvent(QPaintEvent* event) override;
    /// Runs OnSize().
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

/// A frame: a window of the host's MDI area holding its views. Its
/// run-time class is RUNTIME_CLASS(CMDIChildWnd).
class HALVO_COMPONENT_API CMDIChildWnd : public QMdiSubWindow, public CObject {
    Q_OBJECT
    DECLARE_DYNAMIC(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    /// Builds the frame's client through OnCreateClient; false when the frame
    /// is to be abandoned.
    bool LoadFrame(const CCreateStruct& cs, CCreateContext* context);
    /// Creates the frame's client: the base creates one view of the context's
    /// class; 0 when that failed.
    virtual int OnCreateClient(const CCreateStruct& cs, CCreateContext* context);
    /// Shows the frame as nCmdShow says (SW_HIDE, SW_SHOWNORMAL,
    /// SW_SHOWMAXIMIZED, SW_SHOW; -1: as it was) and activates it.
    virtual void ActivateFrame(int nCmdShow = -1);
    /// Detaches the frame's views and removes the frame; it is deleted once
    /// control returns to the event loop. Nonzero on success.
    virtual int DestroyWindow();
    /// Titles the frame after the document, runs each view's
    /// OnInitialUpdate() and, when asked, ActivateFrame().
    void InitialUpdateFrame(CDocument* doc, bool makeVisible);

    /// The document of the frame's views; null when none.
    CDocument* GetActiveDocument() const;
    /// The frame's views.
    std::vector<CView*> GetViews() const;
    /// True once DestroyWindow() ran.
    bool IsDestroyed() const { return m_bDestroyed; }

protected:
    /// Closing the window closes its document.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_bDestroyed = false;
};

// ------------------------------------------------------------ templates

/// The multiple-document template a host registers: it creates a document,
/// a frame and a view of the three run-time classes for each file it opens,
/// in the host's MDI area. See \ref tasks "Common tasks".
class HALVO_COMPONENT_API CMultiDocTemplate {
public:
    /// A template of the three classes (a CDocument, a CMDIChildWnd and a
    /// CView, each declared with DECLARE_DYNCREATE()).
    CMultiDocTemplate(const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                      const CRuntimeClass* viewClass);
    ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    /// The MDI area new frames go into; set it before opening a file.
    void SetMdiArea(QMdiArea* area) { m_pMdiArea = area; }
    /// The MDI area of SetMdiArea().
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }

    /// Opens the file in a new window, or starts a new document when path is
    /// null. Null when no document was made. A file that is open already is
    /// not opened twice: its window is activated and its document returned.
    CDocument* OpenDocumentFile(const char* path, bool makeVisible = true);
    /// The open document of the file (however its path is spelled), or null.
    CDocument* FindOpenDocument(const char* path) const;
    /// The open documents.
    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }
    /// Closes every open document and its frames.
    void CloseAllDocuments();

private:
    friend class CDocument;
    CDocument* CreateNewDocument();
    CMDIChildWnd* CreateNewFrame(CDocument* doc);
    void RemoveDocument(CDocument* doc);

    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    QMdiArea* m_pMdiArea = nullptr;
    std::vector<CDocument*> m_documents;
    int m_nUntitledCount = 0;
};

// ------------------------------------------------------------ module object

/// The module object: the application's name. It has nothing else to do
/// here; resources are compiled into the libraries.
class HALVO_COMPONENT_API CWinApp : public CObject {
    DECLARE_DYNAMIC(CWinApp)
public:
    /// Keeps the name (null: none).
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    /// The name given; may be null.
    const char* m_pszAppName;
};
