/*
 * Runs scripted user commands on a tree control and puts its library back between them. The
 * constructor keeps the tree file's bytes but loads nothing into the control, so Restore has to
 * run before an item is looked up or a command is run. RunMenuCommand queues the menu choice and
 * the dialog's answers before it sends the click.
 */
#include "command_subject.h"

#include "common/scripted_modal.h"
#include "platform/file_system.h"

#include <QApplication>
#include <QDialog>
#include <QFile>

#include <chrono>

CCommandSubject::CCommandSubject(int files) : library(Library(files)) {
    QFile file(QString::fromStdString(library.treeFile));
    file.open(QIODevice::ReadOnly);
    pristine = file.readAll();
    tree.resize(400, 700);
    tree.show();
}

void CCommandSubject::Restore() {
    CFileSystem::WriteFileAtomic(library.treeFile.c_str(), pristine);
    const std::string renamed = library.folder + "/Renamed-13.xml";
    // The saved bytes cover the tree file only, so the renamed drawing gets its old name back
    // here. This handles file 13 alone; a command that renames another file needs its own step.
    if (QFile::exists(QString::fromStdString(renamed)))
        QFile::rename(QString::fromStdString(renamed),
                      QString::fromStdString(library.folder + "/" + CBenchLibrary::FileKey(13)));
    tree.CreateTree(library.treeFile.c_str(), library.folder.c_str(), "", 0, nullptr, 0);
    QApplication::processEvents();
}

QTreeWidgetItem* CCommandSubject::Child(QTreeWidgetItem* parent, const QString& text) const {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

bool RunMenuCommand(CCommandSubject& subject, CScriptedModal& user, QTreeWidgetItem* item, int command,
                    const std::map<int, QString>& fields) {
    CHalvoCtrl& tree = subject.tree;
    // The rectangle of an item outside the viewport is no use as a click position, so the scroll
    // comes first.
    tree.scrollToItem(item);
    const QRect rect = tree.visualItemRect(item);
    user.menuChoices = {command};
    user.dialogScripts.clear();
    if (!fields.empty())
        user.dialogScripts.push_back([fields](QDialog* dialog) { return FillAndConfirm(dialog, fields); });
    const std::size_t menus = user.menus.size();
    long result = 0;
    tree.OnRclickAt(rect.center(), tree.viewport()->mapToGlobal(rect.center()), &result);
    const bool offered = user.menus.size() == menus + 1 && user.menus.back().enabled.size() > 0;
    // The menus seen are not kept: a long run would only grow.
    user.menus.clear();
    // A script still queued means that no dialog took it. Without fields the queue was empty from
    // the start, and the menu alone decides.
    return offered && user.dialogScripts.empty();
}

// The body stands first in the &&, so it runs even when ok is already false, and an earlier false
// is kept.
double Seconds(const std::function<bool()>& body, bool* ok) {
    const auto start = std::chrono::steady_clock::now();
    *ok = body() && *ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
