// Small libraries on disk for the tree control's tests: a tree file written
// through the component, the files of the library folder, and helpers that
// find items by their texts and read their images.
#pragma once

#include "common/scripted_modal.h"
#include "common/test_env.h"

#include <halvo/tree.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct CNodeSpec {
    int type;
    std::string name;
    std::string key;
    std::string equip;
    std::vector<CNodeSpec> children;
};

CNodeSpec Category(const std::string& name, std::vector<CNodeSpec> children = {});
CNodeSpec File(const std::string& key, const std::string& description = "", const std::string& equip = "");

// Records every message box and, besides the top-level actions, the
// commands of sub-popups with their enabled states.
class CMenuRecorder : public CScriptedModal {
public:
    QAction* PopupMenu(QMenu* menu, const QPoint& globalPos) override;
    // Command id -> enabled, for every command of the last menu; -2 is the
    // "New" popup entry itself.
    std::map<int, bool> lastEnabled;
};

class CTreeTest : public CTestEnv {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the tree file lib/MASTER.tbl with this root.
    void SaveTree(const CNodeSpec& root, const std::string& relative = "lib/MASTER.tbl");
    // The tree file as saved, read back through the component (texts by depth).
    std::vector<std::string> SavedTree(const std::string& relative = "lib/MASTER.tbl");

    // The standard library: see tree_fixture.cpp.
    void MakeStandardLibrary();
    CHalvoCtrl* Load(int readOnly = 0, int libraryKind = 0, PFNHALVONOTIFY notify = nullptr);

    // A second control on the same library, as a second window shows it.
    std::unique_ptr<CHalvoCtrl> LoadAnother(int readOnly = 0, PFNHALVONOTIFY notify = nullptr) const;

    // The item reached by the texts from the top level ("PID Library/Pumps/Pump").
    QTreeWidgetItem* Item(const std::string& path) const;
    static QTreeWidgetItem* ItemOf(const CHalvoCtrl& tree, const std::string& path);
    QTreeWidgetItem* Listed(const std::string& title) const;
    static int Image(QTreeWidgetItem* item);
    static std::vector<std::string> ChildTexts(QTreeWidgetItem* item);
    // A stand-in editor "zaPIDEditor.exe" in the folder "editor" that writes
    // each of its arguments, bracketed, as a line of editor-args.txt; the
    // install folders it is given are registered too.
    void InstallEditor();
    std::vector<std::string> EditorArguments() const;
    // Runs the next dialog: sets the edits by control id, then presses OK.
    void ConfirmNextDialog(std::map<int, QString> fields);
    void CancelNextDialog();

    std::unique_ptr<CMenuRecorder> m_modal;
    std::unique_ptr<CHalvoCtrl> m_tree;
};
