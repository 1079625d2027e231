// Renders the sample library's user and system P&ID trees, each with the
// context menu of a file open, into PNG files (offscreen).
//   halvo-tree-screenshots <sample folder> <output folder>
#include <halvo/halvo.h>
#include <halvo/tree.h>

#include "platform/modal_seam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItemIterator>

#include <cstdio>

namespace {

// Answers every modal request and keeps a picture of the popup menu.
class CMenuGrabber : public CModalHandler {
public:
    QMessageBox::StandardButton MessageBox(const CMessageBoxRequest&) override { return QMessageBox::Ok; }
    int RunDialog(QDialog*) override { return 0; }
    bool BrowseFile(CFileBrowseRequest&) override { return false; }
    // The menu is never shown here, so it is polished and sized by hand before the grab. Returning
    // null reports that no action was chosen, as QMenu::exec does for a dismissed menu.
    QAction* PopupMenu(QMenu* menu, const QPoint&) override {
        menu->ensurePolished();
        menu->adjustSize();
        picture = menu->grab();
        return nullptr;
    }
    QPixmap picture;
};

// Searches depth first, testing an item before its children, so the result is the uppermost file
// in tree order, or null if the branch has none. The item must not be null.
QTreeWidgetItem* FirstFile(CHalvoCtrl& tree, QTreeWidgetItem* item) {
    CDroskTreeNode node;
    if (tree.GetNodeItem(item, node) && node.GetNodeType() == DroskNodeFile)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = FirstFile(tree, item->child(i)))
            return found;
    return nullptr;
}

bool Render(bool user, const QString& output) {
    char master[260] = {0}, folder[260] = {0};
    if (user) {
        HalvoGetUserPIDFile(master, sizeof master);
        HalvoGetUserPIDPath(folder, sizeof folder);
    } else {
        HalvoGetSysPIDFile(master, sizeof master);
        HalvoGetSysPIDPath(folder, sizeof folder);
    }
    CHalvoCtrl tree;
    tree.resize(340, 560);
    tree.CreateTree(master, folder, "", user ? 0 : 1, nullptr, 0);
    // Expansion has to come before the measuring loop, because visualItemRect gives an empty
    // rectangle for rows under a collapsed parent.
    tree.expandAll();
    tree.show();
    // Tall enough for every row, so that the all-files folder shows too.
    int bottom = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        bottom = qMax(bottom, tree.visualItemRect(*it).bottom());
    // The row bottoms are viewport coordinates, so the frame is added twice: a bottom of 700 with
    // a 1 pixel frame gives 706.
    tree.resize(tree.width(), bottom + 2 * tree.frameWidth() + 4);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    QTreeWidgetItem* item = root ? FirstFile(tree, root) : nullptr;
    if (!item) {
        std::fprintf(stderr, "no file item in %s\n", master);
        return false;
    }
    CMenuGrabber grabber;
    // The grabber lives on the stack, so the previous handler must be back in place before this
    // function returns.
    CModalHandler* previous = ZaSetModalHandler(&grabber);
    const QRect rect = tree.visualItemRect(item);
    const QPoint at = rect.center();
    tree.OnRclickAt(at, tree.viewport()->mapToGlobal(at), nullptr);
    ZaSetModalHandler(previous);

    const QPixmap view = tree.grab();
    // The grabbed view includes the frame, so the click point is converted from viewport to widget
    // coordinates.
    const QPoint menuAt = tree.viewport()->mapTo(&tree, at) + QPoint(12, 4);
    // With a 340 pixel view and a 200 pixel menu at x 182, the width is max(340, 382) + 8 = 390.
    QPixmap canvas(qMax(view.width(), menuAt.x() + grabber.picture.width()) + 8,
                   qMax(view.height(), menuAt.y() + grabber.picture.height()) + 8);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, view);
    painter.setPen(QColor(120, 120, 120));
    // A one pixel outline reaches one pixel past the rectangle's size, hence the -1.
    painter.drawRect(QRect(QPoint(0, 0), view.size()).adjusted(0, 0, -1, -1));
    painter.drawPixmap(menuAt, grabber.picture);
    painter.drawRect(QRect(menuAt, grabber.picture.size()).adjusted(0, 0, -1, -1));
    painter.end();
    return canvas.save(output, "PNG");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <sample folder> <output folder>\n", argv[0]);
        return 2;
    }
    // Qt picks its platform plugin in the QApplication constructor, so this must precede it; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HALVO_SETTINGS_DIR",
            QFile::encodeName(QDir(QString::fromLocal8Bit(argv[1])).filePath("settings")));
    QApplication app(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(output.path());
    // A failed user tree skips the system tree.
    const bool ok =
        Render(true, output.filePath("tree-user.png")) && Render(false, output.filePath("tree-system.png"));
    return ok ? 0 : 1;
}
