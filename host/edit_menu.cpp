/*
 * The menu is built once from a table, one action per command id, and a single routine then
 * recomputes texts and enabled states from the active window's undo stack and the active tree.
 * Window changes, focus changes, stack changes and the opening of the menu all lead to that
 * routine. A chosen command passes through it again before it is sent on, to the frame for undo
 * and redo, to the pane or tree otherwise. The index remembered after an undo or redo links that
 * command's message to the stack, so that the message can be withdrawn once the stack has moved
 * on.
 */
#include "edit_menu.h"

#include "tree/tree_menu.h"

#include <halvo/document.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

namespace {

// The menu's rows: command id and text (0: a separator).
const struct {
    int id;
    const char* text;
} kRows[] = {
    {ID_EDIT_UNDO, "&Undo"},
    {ID_EDIT_REDO, "&Redo"},
    {0, nullptr},
    {ID_TREE_CUT, "Cu&t"},
    {ID_TREE_COPY, "&Copy"},
    {ID_TREE_PASTE, "&Paste"},
    {ID_TREE_DUPLICATE, "Dupl&icate..."},
    {0, nullptr},
    {ID_TREE_RENAME, "Re&name..."},
    {ID_TREE_DELETE, "&Delete"},
    {ID_TREE_REMOVE, "Re&move"},
    {0, nullptr},
    {ID_TREE_REFRESH, "Re&fresh"},
    {ID_TREE_PROPERTIES, "Pr&operties..."},
    {0, nullptr},
    {ID_EDIT_FIND_IN_LIBRARY, "Find in &Library"},
    {ID_EDIT_SHOW_IN_FOLDER, "Show in Fold&er"},
};

// A step's text in a menu: an ampersand of a name is no mnemonic.
QString MenuText(const char* verb, const QString& step) {
    // With the verb "&Undo" and the step "Move A&B" this gives "&Undo Move A&&B", shown as "Undo
    // Move A&B" with U as the only mnemonic. An empty step leaves the verb alone. The step is
    // copied first because replace changes its string in place.
    QString text = QString::fromLatin1(verb);
    if (!step.isEmpty())
        text += QLatin1Char(' ') + QString(step).replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

// The walk starts at the widget itself, so a widget counts as within itself. A null widget or a
// null ancestor gives false.
bool Within(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at == ancestor)
            return true;
    return false;
}

// The library window pane a tree covers (null for a tree elsewhere).
CPIDView* PaneOf(CHalvoCtrl* tree) {
    // Only the direct parent is looked at; a parent of another class makes the cast give null,
    // just as a null tree does.
    return tree ? qobject_cast<CPIDView*>(tree->parentWidget()) : nullptr;
}

} // namespace

// The bar is the parent and so owns this object. The actions must all be in the map before the
// first Update, which looks them up with at() and would throw for a missing id.
CEditMenu::CEditMenu(QMenuBar* bar, QMdiArea* area) : QObject(bar), m_area(area) {
    m_menu = bar->addMenu(QStringLiteral("&Edit"));
    m_menu->setObjectName(QStringLiteral("EditMenu"));
    for (const auto& row : kRows) {
        if (!row.id) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(QString::fromLatin1(row.text));
        action->setData(row.id);
        if (row.id == ID_EDIT_UNDO) {
            // Undo and Redo keep the default shortcut context, the whole window, so their keys
            // trigger these actions directly, unlike those of the other rows.
            action->setShortcuts({CHalvoCtrl::GetCommandKey(ID_EDIT_UNDO)});
        } else if (row.id == ID_EDIT_REDO) {
            action->setShortcuts(
                {CHalvoCtrl::GetCommandKey(ID_EDIT_REDO), QKeySequence(Qt::CTRL | Qt::Key_Y)});
        } else if (row.id == ID_EDIT_FIND_IN_LIBRARY) {
            action->setShortcut(QKeySequence::Find);
            // With the widget context the key is shown in the menu but does not trigger this
            // action from elsewhere in the window.
            action->setShortcutContext(Qt::WidgetShortcut);
        } else {
            // The tree takes these keys itself (the Delete key asks first
            // about a category that holds items); the menu only shows them.
            action->setShortcut(CHalvoCtrl::GetCommandKey(row.id));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        const int id = row.id;
        connect(action, &QAction::triggered, this, [this, id] { Run(id); });
        m_actions[row.id] = action;
    }
    // Nothing here listens to the tree's selection, so the states are worked out afresh each time
    // the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &CEditMenu::Update);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { Update(); });
    // Focus that goes to anything but a tree inside the area leaves m_lastTree as it is, so the
    // commands still know their tree after the focus has moved to another widget.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (auto* tree = qobject_cast<CHalvoCtrl*>(now); tree && Within(tree, m_area)) {
            m_lastTree = tree;
            Update();
        }
    });
    Update();
}

// Null for an id that has no row; separators are not in the map.
QAction* CEditMenu::Action(int id) const {
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

CPIDChildFrm* CEditMenu::ActiveFrame() const {
    return qobject_cast<CPIDChildFrm*>(m_area->activeSubWindow());
}

// The last focused tree counts only while it lies in the active window, since it may belong to
// another one. The guarded pointer turns null when that tree is destroyed, and the first pane is
// then used.
CHalvoCtrl* CEditMenu::ActiveTree() const {
    CPIDChildFrm* frame = ActiveFrame();
    if (!frame)
        return nullptr;
    if (m_lastTree && Within(m_lastTree, frame))
        return m_lastTree;
    // Until a pane had the focus: the user library's.
    CPIDView* view = frame->GetPane(0);
    return view ? &view->GetTreeCtrl() : nullptr;
}

void CEditMenu::Follow(QUndoStack* stack) {
    if (m_stack == stack)
        return;
    // Without this, changes in a window no longer active would still withdraw messages and refresh
    // the menu.
    if (m_stack)
        disconnect(m_stack, nullptr, this, nullptr);
    m_stack = stack;
    if (m_stack)
        connect(m_stack, &QUndoStack::indexChanged, this, [this](int index) {
            // Say an undo left the index at 4, and 4 was told. A new step moves it to 5, which
            // differs, so the message is withdrawn. With nothing told the value is -1 and the
            // change only refreshes the menu.
            if (m_toldIndex >= 0 && index != m_toldIndex)
                Outdate();
            Update();
        });
    // Another window's stack: what was told was of this one.
    Outdate();
}

void CEditMenu::Outdate() {
    // The reset to -1 makes sure that Outdated is emitted at most once for each message told.
    if (m_toldIndex < 0)
        return;
    m_toldIndex = -1;
    emit Outdated();
}

void CEditMenu::Update() {
    CPIDChildFrm* frame = ActiveFrame();
    QUndoStack* stack = frame ? frame->GetUndoStack() : nullptr;
    // The stack must be followed before anything else is read, so that a switch of windows also
    // withdraws the message told for the previous stack.
    Follow(stack);
    QAction* undo = m_actions.at(ID_EDIT_UNDO);
    QAction* redo = m_actions.at(ID_EDIT_REDO);
    undo->setEnabled(stack && stack->canUndo());
    redo->setEnabled(stack && stack->canRedo());
    // With nothing to undo the text goes back to the bare verb, so no step name lingers from
    // before or from another window.
    undo->setText(MenuText("&Undo", stack && stack->canUndo() ? stack->undoText() : QString()));
    redo->setText(MenuText("&Redo", stack && stack->canRedo() ? stack->redoText() : QString()));

    CHalvoCtrl* tree = ActiveTree();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // Each command is paired with the tree's member function that judges a single item. A new tree
    // command in the menu needs a row here too, or a line of its own below, or its action stays
    // enabled whatever is selected.
    const struct {
        int id;
        int (CHalvoCtrl::*rule)(QTreeWidgetItem*);
    } rules[] = {{ID_TREE_CUT, &CHalvoCtrl::CanCut},       {ID_TREE_COPY, &CHalvoCtrl::CanCopy},
                 {ID_TREE_PASTE, &CHalvoCtrl::CanPaste},   {ID_TREE_DUPLICATE, &CHalvoCtrl::CanDuplicate},
                 {ID_TREE_RENAME, &CHalvoCtrl::CanRename}, {ID_TREE_DELETE, &CHalvoCtrl::CanDelete},
                 {ID_TREE_REMOVE, &CHalvoCtrl::CanRemove}, {ID_TREE_PROPERTIES, &CHalvoCtrl::CanProperties}};
    // Every command but Refresh works on the selected item; of several
    // selected, those that apply to all of them together.
    const bool several = tree && tree->GetSelectedCount() > 1;
    for (const auto& r : rules)
        m_actions.at(r.id)->setEnabled(tree && item &&
                                       (several ? tree->CanRunOnSelection(r.id) : (tree->*r.rule)(item)));
    // Refresh is asked for even without a current item; the rule then gets a null item.
    m_actions.at(ID_TREE_REFRESH)->setEnabled(tree && tree->CanRefresh(item));
    m_actions.at(ID_EDIT_FIND_IN_LIBRARY)->setEnabled(PaneOf(tree) != nullptr);
    m_actions.at(ID_EDIT_SHOW_IN_FOLDER)->setEnabled(tree && tree->CanShowInFolder(item));
}

void CEditMenu::Run(int id) {
    CPIDChildFrm* frame = ActiveFrame();
    if (!frame)
        return;
    if (id == ID_EDIT_UNDO || id == ID_EDIT_REDO) {
        QUndoStack* stack = frame->GetUndoStack();
        // The name is read before the step is made, because afterwards the stack names the next
        // step instead.
        const QString step = id == ID_EDIT_UNDO ? stack->undoText() : stack->redoText();
        const int made = id == ID_EDIT_UNDO ? frame->Undo() : frame->Redo();
        if (made) {
            // Stored only after the step, so the index change it caused is not compared with its
            // own result. For a second undo in a row, that change withdraws the first message
            // before the new one is told.
            m_toldIndex = stack->index();
            emit Done(QStringLiteral("%1: %2").arg(
                id == ID_EDIT_UNDO ? QStringLiteral("Undone") : QStringLiteral("Redone"), step));
        }
        Update();
        return;
    }
    CHalvoCtrl* tree = ActiveTree();
    if (!tree)
        return;
    // A tree command need not move the undo stack, so the message is withdrawn here rather than
    // left to the index handler.
    Outdate();
    // The same checks as the tree's own menu: a command that does not apply does nothing.
    Update();
    if (!m_actions.at(id)->isEnabled())
        return;
    if (id == ID_EDIT_FIND_IN_LIBRARY) {
        // The pane cannot be null here: Update has just enabled this command only because PaneOf
        // found one for the same tree.
        PaneOf(tree)->OpenFilter();
    } else if (id == ID_EDIT_SHOW_IN_FOLDER) {
        if (!tree->DoShowInFolder(tree->currentItem()))
            emit Done(QStringLiteral("No file manager could show the library folder %1")
                          .arg(QString::fromStdString(tree->GetLibraryPath())));
    } else {
        tree->OnCommand(id);
    }
    Update();
}
