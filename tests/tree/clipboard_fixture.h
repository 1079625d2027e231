// Two library folders with a tree file each, and controls over them, for the
// clipboard and drag-and-drop tests.
//
// libA (tree "Drawings"):              libB (tree "Other"):
//   A: pump.xml, valve.xml               X: (empty)
//   B: (empty)                           Y: other.xml
//   C: C1: tank.xml
//   D: ghost.xml (no file on disk)
// libA's folder also holds orphan.xml, which no category shows.
#pragma once

#include "common/test_env.h"

#include <halvo/tree.h>

#include <QStringList>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct CDragOutcome {
    bool started = false;
    bool accepted = false; // the last move over the target allowed a drop
    Qt::DropAction action = Qt::IgnoreAction;
    QTreeWidgetItem* highlighted = nullptr;
};

// Drags the item of one control (with the others selected there, when
// several are) onto an item of another (or the same) the way a drag loop
// would: enter, move, then drop or leave.
CDragOutcome Drag(CHalvoCtrl& source, QTreeWidgetItem* item, CHalvoCtrl& target, QTreeWidgetItem* onto,
                  Qt::KeyboardModifiers modifiers);

class CClipboardTest : public CTestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<CHalvoCtrl> MakeControl(const std::string& library, int readOnly = 0,
                                            int libraryKind = 0);
    // A volumetric-model library libV (tree "Models"): M: pump.nbs; N: (empty).
    std::unique_ptr<CHalvoCtrl> MakeModelLibrary();

    // The item reached by item texts from the top level, or null.
    static QTreeWidgetItem* Find(const CHalvoCtrl& control, std::initializer_list<const char*> texts);
    static QTreeWidgetItem* Listed(const CHalvoCtrl& control, const char* text);
    static QStringList Children(const QTreeWidgetItem* item);
    static int Image(const QTreeWidgetItem* item);
    // File names in a library folder, sorted.
    std::vector<std::string> Files(const std::string& library) const;

    static constexpr const char* kFilesFolder = "List of All P&ID Library Files";

    std::unique_ptr<CHalvoCtrl> a;
    std::unique_ptr<CHalvoCtrl> b;
};
