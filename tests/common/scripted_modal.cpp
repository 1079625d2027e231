/*
 * Plays the user at modal prompts: each kind of prompt is recorded or counted, then answered from
 * the front of its own queue, with a default when that queue is empty. Construction installs the
 * object as the handler and destruction puts the previous one back, so nested objects have to end
 * in reverse order.
 */
#include "common/scripted_modal.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

CScriptedModal::CScriptedModal() { m_previous = ZaSetModalHandler(this); }

CScriptedModal::~CScriptedModal() { ZaSetModalHandler(m_previous); }

QMessageBox::StandardButton CScriptedModal::MessageBox(const CMessageBoxRequest& request)
{
    boxes.push_back(CRecordedBox{request.text, request.caption, request.icon, request.buttons});
    if (!boxAnswers.empty()) {
        const auto answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    // Ok is tried before Yes, so a box with Yes and No gets Yes.
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes})
        if (request.buttons & b)
            return b;
    return static_cast<QMessageBox::StandardButton>(static_cast<int>(request.buttons));
}

int CScriptedModal::RunDialog(QDialog* dialog)
{
    ++dialogsRun;
    if (dialogScripts.empty())
        return QDialog::Rejected;
    // Taken off the queue before it runs, so a dialog opened from within the script gets the next
    // one.
    auto script = dialogScripts.front();
    dialogScripts.pop_front();
    dialog->show();
    const int result = script(dialog);
    dialog->hide();
    return result;
}

bool CScriptedModal::BrowseFile(CFileBrowseRequest& request)
{
    // Recorded before the answer is known, so a cancelled browse is kept too; the chosen result is
    // added to the record below.
    browses.push_back(request);
    if (browseAnswers.empty())
        return false;
    request.result = browseAnswers.front();
    browseAnswers.pop_front();
    browses.back().result = request.result;
    return !request.result.isEmpty();
}

static void Snapshot(QMenu* menu, CScriptedModal::CMenuSnapshot& snap)
{
    for (QAction* a : menu->actions()) {
        // An action without an id is recorded as -2 when it opens a submenu and as -1 otherwise.
        snap.ids.push_back(a->data().isValid() ? a->data().toInt() : (a->menu() ? -2 : -1));
        snap.texts.push_back(a->text());
        snap.enabled.push_back(a->isEnabled());
        snap.separators.push_back(a->isSeparator());
    }
}

static QAction* FindById(QMenu* menu, int id)
{
    for (QAction* a : menu->actions()) {
        // An action that opens a submenu is only searched through, never returned itself, even if
        // it carries the id.
        if (a->menu()) {
            if (QAction* inner = FindById(a->menu(), id))
                return inner;
        } else if (a->data().isValid() && a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

QAction* CScriptedModal::PopupMenu(QMenu* menu, const QPoint&)
{
    CMenuSnapshot snap;
    Snapshot(menu, snap);
    menus.push_back(snap);
    if (menuChoices.empty())
        return nullptr;
    const int id = menuChoices.front();
    menuChoices.pop_front();
    QAction* a = id < 0 ? nullptr : FindById(menu, id);
    // A disabled action counts as no choice, since a user could not click it either.
    return (a && a->isEnabled()) ? a : nullptr;
}

int FillAndConfirm(QDialog* dialog, const std::map<int, QString>& fields)
{
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        // An edit without the property reads as id 0, so it is filled only if fields has a key 0.
        const auto it = fields.find(edit->property("controlId").toInt());
        if (it != fields.end())
            edit->setText(it->second);
    }
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->property("controlId").toInt() == 1) {
            button->click();
            break;
        }
    }
    return dialog->result();
}
