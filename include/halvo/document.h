/// \file document.h
/// \brief The library window: its document (one HALVODOCDATA), the two-pane frame
/// and the view that hosts a library tree, each with its run-time class for
/// the host's multiple-document template.
#pragma once

#include <halvo/export.h>
#include <halvo/framework.h>
#include <halvo/halvo.h>
#include <halvo/tree.h>

/// The extension of library document files (a library folder never lists them).
#define HALVO_DOCUMENT_EXTENSION "hld"

/// The library document: one HALVODOCDATA, kept in a library document
/// file. A new document asks for its libraries in the New Document dialog;
/// closing it tells the record's notification (code 0, the path). Its
/// run-time class is RUNTIME_CLASS(CPIDDoc).
class HALVO_API CPIDDoc : public CDocument {
    DECLARE_DYNCREATE(CPIDDoc)
public:
    CPIDDoc();
    ~CPIDDoc() override;

    /// The document's own record; the host may read and change it while the
    /// document lives.
    HALVODOCDATA* GetData() { return &m_data; }
    /// 1 when the file was read into record; a failed read leaves it as it was.
    int Read(const char* path, HALVODOCDATA* record);
    /// 1 when record was written to path.
    int Write(const char* path, HALVODOCDATA* record);

    void Serialize(CArchive& ar) override;
    int OnNewDocument() override;
    int OnOpenDocument(const char* path) override;
    void OnCloseDocument() override;

private:
    HALVODOCDATA m_data;
};

class QSplitter;
class QUndoStack;

/// A library window: one row, two columns; column 0 the user library's view,
/// column 1 the system library's.
class HALVO_API CPIDChildFrm : public CMDIChildWnd {
    Q_OBJECT
    DECLARE_DYNCREATE(CPIDChildFrm)
public:
    CPIDChildFrm();
    ~CPIDChildFrm() override;

    int DestroyWindow() override;
    void ActivateFrame(int nCmdShow = -1) override;
    int OnCreateClient(const CCreateStruct& cs, CCreateContext* context) override;

    /// The splitter of the two panes.
    QSplitter* GetSplitter() const { return m_wndSplitter; }
    /// The view of splitter column 0 or 1.
    class CPIDView* GetPane(int column) const;

    /// The left pane's width as the user chose it, which it has whenever the
    /// window leaves room for it (and which a small window does not change).
    int GetLeftPaneWidth() const;
    /// Sets the left pane's width, as the user would drag it.
    void SetLeftPaneWidth(int width);

    /// The window's undo stack: the edits made in either pane, each a step.
    QUndoStack* GetUndoStack() const { return m_pUndoStack; }
    /// Undoes or redoes the next step; 1 when it was made, 0 when there was
    /// none or it was refused (the user has been told why).
    int Undo();
    /// Redoes the next step, as Undo() undoes one.
    int Redo();

protected:
    /// The splitter of the two panes.
    QSplitter* m_wndSplitter = nullptr;
    /// The frame was not activated yet.
    int m_bFirstActivate = 1;
    /// The window's undo stack.
    QUndoStack* m_pUndoStack = nullptr;
};

/// One pane of a library window, covered by its library tree.
class HALVO_API CPIDView : public CView {
    Q_OBJECT
    DECLARE_DYNCREATE(CPIDView)
public:
    CPIDView();
    ~CPIDView() override;

    /// 0 no library, 1 the user library, 2 the system library; takes effect
    /// at the next initial update.
    void SetViewType(int type) { m_nViewType = type; }
    /// The library of SetViewType().
    int GetViewType() const { return m_nViewType; }
    /// The view's library tree.
    CHalvoCtrl& GetTreeCtrl() { return m_wndTree; }
    /// The filter field above the tree (Ctrl+F shows it); null before OnCreate.
    class CTreeFilterBar* GetFilterBar() const {
        return m_pFilterBar;
    }
    /// The tree's detail columns and view order; null before OnCreate.
    class CTreeColumns* GetColumns() const {
        return m_pColumns;
    }
    /// Opens the filter field above the tree with the keys in it, as Ctrl+F
    /// does; a text given is put in the field and filtered by at once.
    void OpenFilter(const QString& text = QString());

    int OnCreate() override;
    void OnInitialUpdate() override;
    void OnDraw(QPainter* painter) override;
    void OnSize(int type, int cx, int cy) override;

    /// The tree covers the view, so the view asks for the tree's room (a
    /// cascade sizes windows by it).
    QSize sizeHint() const override;

protected:
    /// The library tree covering the view.
    CHalvoCtrl m_wndTree;
    /// See SetViewType().
    int m_nViewType = 0;

private:
    // Puts the filter field, when it shows, above the tree.
    void LayOut(int cx, int cy);
    class CTreeFilterBar* m_pFilterBar = nullptr;
    class CTreeColumns* m_pColumns = nullptr;
};
