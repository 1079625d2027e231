// The host's session, kept in host.ini in the settings folder: the library
// documents that were open when the host closed, each window's place and
// pane widths, which window was active, and the main window's own layout;
// and for each library tree (by its tree file) the categories that were
// open and the selected item, given back whenever a window shows that tree.
#pragma once

#include <QObject>
#include <QString>

class CPIDChildFrm;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class CMultiDocTemplate;

class CHostSession : public QObject {
    Q_OBJECT
public:
    CHostSession(QMainWindow* window, QMdiArea* area, CMultiDocTemplate* docTemplate);

    // Writes the session as it is now (the host closes).
    void Save();
    // Opens what the last session had open, laid out as it was; false when
    // it had nothing that could be opened.
    bool Restore();

    // The trees of a window: their state remembered, and given back.
    void RememberTrees(CPIDChildFrm* frame);
    void RestoreTrees(CPIDChildFrm* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QMdiSubWindow* window);

    QMainWindow* m_window;
    QMdiArea* m_area;
    CMultiDocTemplate* m_template;
};
