/*
 * Works out the file and folder to show for a tree item and hands them to the replacement shower
 * if one is set, else to the desktop. The desktop is first asked over D-Bus, which can select the
 * file; opening the folder is the fallback.
 */
#include "tree/show_in_folder.h"

#include "platform/file_system.h"

#include <halvo/tree.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#ifdef HALVO_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace {

// A static inside the function is made on first use, so it exists whenever SetFolderShower or
// ShowInFolder asks for it.
CFolderShower& Shower() {
    static CFolderShower shower;
    return shower;
}

#ifdef HALVO_HAVE_DBUS
bool ShowItemsOverDBus(const QString& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList(QUrl::fromLocalFile(file).toString()) << QString();
    // A file manager that is not running is started by the bus; it answers soon.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}
#endif

} // namespace

CFolderTarget FolderTargetOf(CHalvoCtrl& tree, QTreeWidgetItem* item) {
    CFolderTarget target;
    target.folder = CFileSystem::NativePath(tree.GetLibraryPath());
    CDroskTreeNode node;
    // The key is checked before it becomes part of a path. If any of these tests fails, the folder
    // alone is shown.
    if (item && tree.GetNodeItem(item, node) && node.GetNodeType() == DroskNodeFile &&
        CFileSystem::IsSafeKey(node.GetKey())) {
        const QString file = CFileSystem::NativePath(tree.GetFilePath(node.GetKey()));
        if (QFileInfo(file).isFile())
            target.file = file;
    }
    return target;
}

bool ShowInFolder(const CFolderTarget& target) {
    if (Shower())
        return Shower()(target);
#ifdef HALVO_HAVE_DBUS
    // Without a file there is nothing to select. A missing session bus, an error reply or no
    // answer within 5 seconds also leads on to the folder.
    if (!target.file.isEmpty() && ShowItemsOverDBus(target.file))
        return true;
#endif
    return !target.folder.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(target.folder));
}

void SetFolderShower(CFolderShower shower) {
    Shower() = std::move(shower);
}

int CHalvoCtrl::CanShowInFolder(QTreeWidgetItem* item) {
    // Only the folder counts, so a category or a null item can be shown too.
    return FolderTargetOf(*this, item).folder.isEmpty() ? 0 : 1;
}

int CHalvoCtrl::DoShowInFolder(QTreeWidgetItem* item) {
    return ShowInFolder(FolderTargetOf(*this, item)) ? 1 : 0;
}
