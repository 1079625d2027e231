// The host's Edit menu: Undo and Redo of the active library window, and the
// commands of its active tree (the pane that has or last had the focus),
// each enabled by that tree's own rules and showing its key.
#pragma once

#include <QObject>
#include <QPointer>

#include <map>

class CHalvoCtrl;
class CPIDChildFrm;
class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class QUndoStack;

// The menu's commands beyond the library tree's own menu.
enum { ID_EDIT_FIND_IN_LIBRARY = 32790, ID_EDIT_SHOW_IN_FOLDER = 32791 };

class CEditMenu : public QObject {
    Q_OBJECT
public:
    CEditMenu(QMenuBar* bar, QMdiArea* area);

    QMenu* Menu() const { return m_menu; }
    // The action of a command id (the tree's ids, undo 0xE12B, redo 0xE12C).
    QAction* Action(int id) const;
    // The library window the menu works on, and its tree the commands go to.
    CPIDChildFrm* ActiveFrame() const;
    CHalvoCtrl* ActiveTree() const;
    // Texts and enabled states as the active window and tree have them now.
    void Update();

signals:
    // A command ran; the text says what happened (for the status line).
    void Done(const QString& text);
    // What Done said last is no longer so: another command ran since.
    void Outdated();

private:
    void Run(int id);
    void Follow(QUndoStack* stack);
    void Outdate();

    QMenu* m_menu = nullptr;
    QMdiArea* m_area = nullptr;
    std::map<int, QAction*> m_actions;
    QPointer<CHalvoCtrl> m_lastTree;
    QPointer<QUndoStack> m_stack;
    // The stack's place after the undo or redo Done told of; -1 for none.
    int m_toldIndex = -1;
};
