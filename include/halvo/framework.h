// The small document/view framework that the module's library window is
// built on: run-time classes, archives, documents, views, MDI child frames
// and the multiple-document template a host registers. Exported from
// libhalvo-component.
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

struct HALVO_COMPONENT_API CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when the class cannot be created.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class HALVO_COMPONENT_API CObject {
public:
    virtual ~CObject();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;

    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNCREATE(class_name)                                                                        \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;                                                   \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() {                                                                    \
        return new class_name;                                                                               \
    }                                                                                                        \
    const CRuntimeClass class_name::class##class_name = {#class_name, &class_name::CreateObject,             \
                                                         RUNTIME_CLASS(base_class_name)};                    \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                               \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

// For framework base classes that are never created on their own.
#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static const CRuntimeClass class##class_name;                                                            \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    const CRuntimeClass class_name::class##class_name = {#class_name, nullptr,                               \
                                                         RUNTIME_CLASS(base_class_name)};                    \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                               \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

// ------------------------------------------------------------ archives

// A byte stream that a document serializes into or out of. Integers travel
// little-endian. Reading past the end never throws: it marks the archive
// failed, and the document's open reports that.
class HALVO_COMPONENT_API CArchive {
public:
    enum Mode { load = 1, store = 0 };

    // Loading reads from bytes; storing appends to bytes. The bytes must
    // outlive the archive.
    CArchive(QByteArray* bytes, Mode mode);

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    // True once a read ran past the end.
    bool IsFailed() const { return m_bFailed; }
    bool AtEnd() const;

    // Reads one line into buffer (limit counts the terminator): the line
    // ends at LF, or at CR together with the byte after it. Characters past
    // limit - 1 are skipped up to the line's end. Null when the archive was
    // already at its end (the buffer is then empty).
    char* ReadString(char* buffer, unsigned int limit);
    void WriteString(const char* text);

    // Raw transfers; false (and the archive failed) when the bytes ran out.
    bool Read(void* data, unsigned int count);
    void Write(const void* data, unsigned int count);

    CArchive& operator<<(std::int32_t value);
    CArchive& operator<<(std::uint64_t value);
    CArchive& operator>>(std::int32_t& value);
    CArchive& operator>>(std::uint64_t& value);

private:
    QByteArray* m_bytes;
    Mode m_mode;
    int m_position = 0;
    bool m_bFailed = false;
};

// ------------------------------------------------------------ documents

class HALVO_COMPONENT_API CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const std::string& GetPathName() const { return m_strPathName; }
    void SetPathName(const char* path);
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const char* title);
    CMultiDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual void Serialize(CArchive& ar);
    virtual int OnNewDocument();
    // Reads the file and runs Serialize on it; a failure is reported to the
    // user and gives 0. An empty file opens without running Serialize.
    virtual int OnOpenDocument(const char* path);
    // Runs Serialize into a buffer and replaces the file atomically; a
    // failure is reported to the user and gives 0.
    virtual int OnSaveDocument(const char* path);
    // Destroys the document's frames, then the document itself (unless it
    // is not auto-deleting: a document on the stack).
    virtual void OnCloseDocument();
    virtual void DeleteContents();

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    std::vector<CMDIChildWnd*> GetFrames() const;

    bool m_bAutoDelete = true;

protected:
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

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CMultiDocTemplate* m_pNewDocTemplate = nullptr;
};

// The frame's creation size, in pixels.
struct CCreateStruct {
    int cx = 0;
    int cy = 0;
};

// Show commands of ActivateFrame.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

class HALVO_COMPONENT_API CView : public QWidget, public CObject {
    Q_OBJECT
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CMDIChildWnd* GetParentFrame() const;

    // Creates a view of the class as a child of parent, attached to the
    // context's document; null when the class is no view or OnCreate failed.
    static CView* CreateView(const CRuntimeClass* viewClass, CCreateContext* context, QWidget* parent);

    virtual int OnCreate();
    virtual void OnInitialUpdate();
    virtual void OnDraw(QPainter* painter);
    virtual void OnSize(int type, int cx, int cy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class HALVO_COMPONENT_API CMDIChildWnd : public QMdiSubWindow, public CObject {
    Q_OBJECT
    DECLARE_DYNAMIC(CMDIChildWnd)
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Builds the frame's client through OnCreateClient; false when the frame
    // is to be abandoned.
    bool LoadFrame(const CCreateStruct& cs, CCreateContext* context);
    virtual int OnCreateClient(const CCreateStruct& cs, CCreateContext* context);
    virtual void ActivateFrame(int nCmdShow = -1);
    // Detaches the frame's views and removes the frame; it is deleted once
    // control returns to the event loop. Nonzero on success.
    virtual int DestroyWindow();
    void InitialUpdateFrame(CDocument* doc, bool makeVisible);

    CDocument* GetActiveDocument() const;
    std::vector<CView*> GetViews() const;
    bool IsDestroyed() const { return m_bDestroyed; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_bDestroyed = false;
};

// ------------------------------------------------------------ templates

class HALVO_COMPONENT_API CMultiDocTemplate {
public:
    CMultiDocTemplate(const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                      const CRuntimeClass* viewClass);
    ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    void SetMdiArea(QMdiArea* area) { m_pMdiArea = area; }
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }

    // Opens the file in a new window, or starts a new document when path is
    // null. Null when no document was made. A file that is open already is
    // not opened twice: its window is activated and its document returned.
    CDocument* OpenDocumentFile(const char* path, bool makeVisible = true);
    // The open document of the file (however its path is spelled), or null.
    CDocument* FindOpenDocument(const char* path) const;
    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }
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

class HALVO_COMPONENT_API CWinApp : public CObject {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;
    const char* m_pszAppName;
};
