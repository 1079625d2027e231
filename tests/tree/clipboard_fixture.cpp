/*
 * Builds small libraries on disk, opens controls on them and plays complete drags between those
 * controls without a mouse. SetUp writes the files and saves each tree table before opening a and
 * b, because a control loads its tree from the saved table. A drag starts in the source's own
 * handler, which runs the loop installed by Drag; that loop sends the Qt events to the target and
 * records its answers. The lookup helpers then read the rows back by their text, and the files
 * from the folder.
 */
#include "tree/clipboard_fixture.h"

#include "tree/drop_drag_loop.h"
#include "tree/drop_highlight.h"

#include <halvo/component.h>

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>

#include <algorithm>

namespace {

// Returns the new node's handle, which serves as the parent of later calls; parent 0 makes the
// root.
unsigned long long Add(CDroskTree& tree, unsigned long long parent, enumDroskNodeType type, const char* name,
                       const char* key = "") {
    CDroskTreeNode node;
    node.SetNodeType(type);
    node.SetDisplayName(name);
    node.SetKey(key);
    if (type == DroskNodeFile)
        node.SetEquipCode("P_CENT");
    return tree.Insert(node, parent, 0);
}

} // namespace

// The loop runs inside OnBegindrag and fills outcome by reference, so it is removed again before
// outcome is returned. If the source refuses to drag the item, the loop never runs and started is
// not set.
CDragOutcome Drag(CHalvoCtrl& source, QTreeWidgetItem* item, CHalvoCtrl& target, QTreeWidgetItem* onto,
                  Qt::KeyboardModifiers modifiers) {
    CDragOutcome outcome;
    SetDragLoop([&](QDrag* drag, Qt::DropActions actions) {
        outcome.started = true;
        const QPoint at = target.visualItemRect(onto).center();
        const QMimeData* data = drag->mimeData();
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target.viewport(), &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target.viewport(), &move);
        outcome.accepted = move.isAccepted();
        // Read while the drag still hovers, since a drop or a leave clears the highlight.
        outcome.highlighted = GetDropHighlight(&target);
        if (!outcome.accepted) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(target.viewport(), &leave);
            return Qt::IgnoreAction;
        }
        // This is the effect shown while hovering. The drop may do otherwise: Shift into another
        // control shows a move but copies.
        outcome.action = move.dropAction();
        QDropEvent drop(at, actions, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target.viewport(), &drop);
        return drop.dropAction();
    });
    // Starts at -1 so that the check fails unless the handler writes 0, which is expected even for
    // an item that cannot be dragged.
    long result = -1;
    source.OnBegindrag(item, &result);
    EXPECT_EQ(result, 0);
    SetDragLoop(nullptr);
    return outcome;
}

void CClipboardTest::SetUp() {
    CTestEnv::SetUp();
    for (const char* name : {"pump.xml", "valve.xml", "tank.xml", "orphan.xml"})
        WriteText(std::string("libA/") + name, QByteArray("content of ") + name);
    WriteText("libB/other.xml", "content of other.xml");

    CDroskTree treeA;
    const auto rootA = Add(treeA, 0, DroskNodeCategory, "Drawings");
    const auto catA = Add(treeA, rootA, DroskNodeCategory, "A");
    // Rows are found by the key without its extension, "pump", not by the display name "Pump".
    Add(treeA, catA, DroskNodeFile, "Pump", "pump.xml");
    Add(treeA, catA, DroskNodeFile, "Valve", "valve.xml");
    Add(treeA, rootA, DroskNodeCategory, "B");
    const auto catC = Add(treeA, rootA, DroskNodeCategory, "C");
    const auto catC1 = Add(treeA, catC, DroskNodeCategory, "C1");
    Add(treeA, catC1, DroskNodeFile, "Tank", "tank.xml");
    const auto catD = Add(treeA, rootA, DroskNodeCategory, "D");
    // No ghost.xml is written, so this entry has no file, while orphan.xml above has a file but no
    // entry.
    Add(treeA, catD, DroskNodeFile, "Ghost", "ghost.xml");
    ASSERT_TRUE(treeA.SaveTree(WinPath("libA\\MASTER.tbl").c_str()));

    CDroskTree treeB;
    const auto rootB = Add(treeB, 0, DroskNodeCategory, "Other");
    Add(treeB, rootB, DroskNodeCategory, "X");
    const auto catY = Add(treeB, rootB, DroskNodeCategory, "Y");
    Add(treeB, catY, DroskNodeFile, "Other", "other.xml");
    ASSERT_TRUE(treeB.SaveTree(WinPath("libB\\MASTER.tbl").c_str()));

    a = MakeControl("libA");
    b = MakeControl("libB");
}

void CClipboardTest::TearDown() {
    SetDragLoop(nullptr);
    a.reset();
    b.reset();
    CTestEnv::TearDown();
}

// Drag aims at the centre of a row's visible rectangle, so the control is given a size, shown and
// fully expanded; a row inside a collapsed parent has no such rectangle.
std::unique_ptr<CHalvoCtrl> CClipboardTest::MakeControl(const std::string& library, int readOnly,
                                                        int libraryKind) {
    auto control = std::make_unique<CHalvoCtrl>();
    control->resize(300, 400);
    control->show();
    control->CreateTree(WinPath(library + "\\MASTER.tbl").c_str(), WinPath(library).c_str(), "", readOnly,
                        nullptr, libraryKind);
    control->expandAll();
    return control;
}

std::unique_ptr<CHalvoCtrl> CClipboardTest::MakeModelLibrary() {
    WriteText("libV/pump.nbs", "model of a pump");
    CDroskTree tree;
    const auto root = Add(tree, 0, DroskNodeCategory, "Models");
    const auto m = Add(tree, root, DroskNodeCategory, "M");
    Add(tree, m, DroskNodeFile, "Pump model", "pump.nbs");
    Add(tree, root, DroskNodeCategory, "N");
    // EXPECT is used because ASSERT can only return from a void function.
    EXPECT_TRUE(tree.SaveTree(WinPath("libV\\MASTER.tbl").c_str()));
    return MakeControl("libV", 0, 1);
}

// Follows the texts down from the invisible root, one level each, by exact, case-sensitive match.
// The first of several equal rows wins, a missing one gives null, and an empty list gives the
// invisible root itself.
QTreeWidgetItem* CClipboardTest::Find(const CHalvoCtrl& control, std::initializer_list<const char*> texts) {
    QTreeWidgetItem* at = control.invisibleRootItem();
    for (const char* text : texts) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i)
            if (at->child(i)->text(0) == QString::fromUtf8(text))
                next = at->child(i);
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

QTreeWidgetItem* CClipboardTest::Listed(const CHalvoCtrl& control, const char* text) {
    return Find(control, {kFilesFolder, text});
}

QStringList CClipboardTest::Children(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// -1 marks a missing row, as a row with no such data gives 0.
int CClipboardTest::Image(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole + 1).toInt() : -1;
}

// Tables are left out so that saving a tree does not alter the list. Hidden files are kept, and
// sorting by byte value puts "# (2) of pump.xml" before "other.xml".
std::vector<std::string> CClipboardTest::Files(const std::string& library) const {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(Path(library))).entryList(QDir::Files | QDir::Hidden))
        if (!name.endsWith(QLatin1String(".tbl"), Qt::CaseInsensitive))
            names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}
