// The demo host: a suite-like main window that registers the library
// window's template and shows the properties page the trees announce.
#pragma once

#include <halvo/framework.h>

#include <QMainWindow>

#include <memory>

class QMdiArea;
class QMenu;
class QTextBrowser;
class CPIDChildFrm;
class CPropertiesPreview;
class CEditMenu;
class CHostSession;

class CHostMainWnd : public QMainWindow {
    Q_OBJECT
public:
    CHostMainWnd();
    ~CHostMainWnd() override;

    // Writes a document record for the registered libraries of the kind
    // (0 P&ID, 1 volumetric models) and opens it. Null when nothing opened.
    CPIDChildFrm* OpenLibrary(int kind);
    CMultiDocTemplate& Template() { return *m_template; }
    QTextBrowser* Properties() const { return m_properties; }
    // The Tools menu, for the module's tools to add their entries to.
    QMenu* ToolsMenu() const { return m_toolsMenu; }
    CPropertiesPreview* PropertiesPreview() const { return m_preview; }
    // The Edit menu: undo, redo and the active tree's commands.
    CEditMenu* EditMenu() const { return m_editMenu; }
    // Opens the documents of the last session as they were laid out; false
    // when there were none.
    bool RestoreSession();

    // Brings the window, its frame included, within the screen's free area:
    // made smaller where it does not fit, and moved in; the properties pane
    // leaves the library panes at least two thirds of the width.
    void FitToScreen(const QRect& available);

    // The host's notification function.
    static void Notify(long long text, unsigned int code);

    // File > Open document... and Save document as... (of the frame, by
    // default the active one); true when it was saved.
    void OpenDocument();
    bool SaveDocumentAs(CPIDChildFrm* frame = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void FillWindowMenu();
    void OnNotify(const QString& text, unsigned int code);
    CPIDChildFrm* ActiveFrame() const;
    void UpdateTitle();
    // Offers to save each window whose document was never saved, as the
    // host quits; false when the user would rather stay.
    bool SaveNewWindows();

    std::unique_ptr<CMultiDocTemplate> m_template;
    QMdiArea* m_mdiArea = nullptr;
    QTextBrowser* m_properties = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    CPropertiesPreview* m_preview = nullptr;
    CEditMenu* m_editMenu = nullptr;
    CHostSession* m_session = nullptr;
};
