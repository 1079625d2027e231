/*
 * Builds small drawing libraries on disk and drives a tree control over them, with dialogs and
 * menus answered by a script. A CNodeSpec tree is written through CDroskTree by SaveTree, a
 * control then reads that file in Load, and SavedTree reads it back as text lines after a command
 * has changed it. The library has to be written before Load, and a dialog script queued before the
 * command that opens the dialog. The tests share m_tree and m_modal, which live from SetUp or Load
 * until TearDown.
 */
#include "tree/tree_fixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <functional>

CNodeSpec Category(const std::string& name, std::vector<CNodeSpec> children) {
    return CNodeSpec{DroskNodeCategory, name, "", "", std::move(children)};
}

// The key comes first here but third in CNodeSpec: File("Pump.xml", "Centrifugal pump", "P_CENT")
// stores the description as the name and "Pump.xml" as the key.
CNodeSpec File(const std::string& key, const std::string& description, const std::string& equip) {
    return CNodeSpec{DroskNodeFile, description, key, equip, {}};
}

QAction* CMenuRecorder::PopupMenu(QMenu* menu, const QPoint& globalPos) {
    // Without this, commands of an earlier menu would still be found after a later one that lacks
    // them.
    lastEnabled.clear();
    // A std::function because the walk calls itself for each submenu.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                // Submenu entries share the one id -2, so with several submenus the last one
                // walked decides its value.
                lastEnabled[-2] = a->isEnabled();
                walk(a->menu());
            } else if (!a->isSeparator()) {
                // An action without a number in its data would be recorded under 0.
                lastEnabled[a->data().toInt()] = a->isEnabled();
            }
        }
    };
    walk(menu);
    return CScriptedModal::PopupMenu(menu, globalPos);
}

void CTreeTest::SetUp() {
    CTestEnv::SetUp();
    m_modal = std::make_unique<CMenuRecorder>();
}

void CTreeTest::TearDown() {
    // The control is destroyed first, while the recorder that answers its dialogs still exists.
    m_tree.reset();
    m_modal.reset();
    CTestEnv::TearDown();
}

static void InsertSpec(CDroskTree& tree, const CNodeSpec& spec, unsigned long long parent) {
    CDroskTreeNode node;
    node.SetNodeType(static_cast<enumDroskNodeType>(spec.type));
    node.SetDisplayName(spec.name.c_str());
    node.SetKey(spec.key.c_str());
    node.SetEquipCode(spec.equip.c_str());
    // The parent goes in before its children because they need its handle; the root itself is
    // inserted under 0.
    const unsigned long long handle = tree.Insert(node, parent, 0);
    for (const CNodeSpec& child : spec.children)
        InsertSpec(tree, child, handle);
}

void CTreeTest::SaveTree(const CNodeSpec& root, const std::string& relative) {
    CDroskTree tree;
    InsertSpec(tree, root, 0);
    // The path must have a folder part: "lib/MASTER.tbl" gives "lib".
    MakeFolder(relative.substr(0, relative.rfind('/')));
    // A failed ASSERT leaves this function, not the test that called it.
    ASSERT_TRUE(tree.SaveTree(Path(relative).c_str()));
}

// Returns one line per node, parents before children, as name|key|equip with two spaces per level.
// The standard library gives nine lines, from "PID Library||" at 0 to its last category at 8. A
// tree without a root gives an empty list.
std::vector<std::string> CTreeTest::SavedTree(const std::string& relative) {
    CDroskTree tree;
    tree.CreateTree(Path(relative).c_str());
    std::vector<std::string> lines;
    std::function<void(unsigned long long, int)> walk = [&](unsigned long long h, int depth) {
        const CDroskTreeNode n = tree.GetNodeItem(h);
        lines.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') + n.GetDisplayName() + "|" +
                        n.GetKey() + "|" + n.GetEquipCode());
        // Handle 0 ends the chain of siblings.
        for (unsigned long long c = tree.GetFirstChild(h); c; c = tree.GetNextSibling(c))
            walk(c, depth + 1);
    };
    if (tree.GetRoot())
        walk(tree.GetRoot(), 0);
    return lines;
}

// PID Library
//   Pumps: Pump.xml, Valve.xml
//   Valves: VALVE.XML (the same file), Lost.xml (missing on disk), Sub (empty)
//   list of all p&id library files (an ordinary category with that name)
// On disk: Pump.xml, Valve.xml, Spare.xml (in no category), e (no extension),
// and files the listing hides: MASTER.tbl, b.LCK, d.D01, a folder "sub".
void CTreeTest::MakeStandardLibrary() {
    SaveTree(Category("PID Library",
                      {Category("Pumps", {File("Pump.xml", "Centrifugal pump", "P_CENT"),
                                          File("Valve.xml", "Gate valve", "V_GATE")}),
                       Category("Valves", {File("VALVE.XML", "Gate valve", "V_GATE"),
                                           File("Lost.xml", "Missing drawing", "L_X"), Category("Sub")}),
                       Category("list of all p&id library files")}));
    // Each file holds its own path as its content, so a test can still recognise a file after it
    // has moved.
    for (const char* name :
         {"lib/Pump.xml", "lib/Valve.xml", "lib/Spare.xml", "lib/e", "lib/b.LCK", "lib/d.D01"})
        WriteText(name, name);
    MakeFolder("lib/sub");
}

// The fixture owns the control; the returned pointer is dead after the next Load or TearDown.
CHalvoCtrl* CTreeTest::Load(int readOnly, int libraryKind, PFNHALVONOTIFY notify) {
    m_tree = std::make_unique<CHalvoCtrl>();
    m_tree->resize(400, 900);
    m_tree->CreateTree(WinPath("lib/MASTER.tbl").c_str(), WinPath("lib").c_str(), "", readOnly, notify,
                       libraryKind);
    m_tree->expandAll();
    return m_tree.get();
}

// The caller owns this control, and the library kind is fixed at 0.
std::unique_ptr<CHalvoCtrl> CTreeTest::LoadAnother(int readOnly, PFNHALVONOTIFY notify) const {
    auto tree = std::make_unique<CHalvoCtrl>();
    tree->resize(400, 900);
    tree->CreateTree(WinPath("lib/MASTER.tbl").c_str(), WinPath("lib").c_str(), "", readOnly, notify, 0);
    tree->expandAll();
    return tree;
}

QTreeWidgetItem* CTreeTest::Item(const std::string& path) const {
    return ItemOf(*m_tree, path);
}

// Takes one path part per round and looks for it among the children of the item found so far. For
// "PID Library/Pumps/Pump" the parts start at 0, 12 and 18. The match is exact, the first of equal
// texts wins, and a text that contains a slash cannot be reached.
QTreeWidgetItem* CTreeTest::ItemOf(const CHalvoCtrl& tree, const std::string& path) {
    QTreeWidgetItem* at = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const QString part = QString::fromStdString(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        QTreeWidgetItem* found = nullptr;
        // Until a first part has matched, the candidates are the top-level items.
        const int count = at ? at->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* child = at ? at->child(i) : tree.topLevelItem(i);
            if (child->text(0) == part)
                found = child;
        }
        if (!found)
            return nullptr;
        at = found;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return at;
}

QTreeWidgetItem* CTreeTest::Listed(const std::string& title) const {
    QTreeWidgetItem* folder = m_tree->GetFilesFolder();
    for (int i = 0; folder && i < folder->childCount(); ++i)
        if (folder->child(i)->text(0) == QString::fromStdString(title))
            return folder->child(i);
    return nullptr;
}

// Gives -1 for a missing item, but 0 for an item that has no number stored in this role.
int CTreeTest::Image(QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole + 1).toInt() : -1;
}

std::vector<std::string> CTreeTest::ChildTexts(QTreeWidgetItem* item) {
    std::vector<std::string> texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts.push_back(item->child(i)->text(0).toStdString());
    return texts;
}

void CTreeTest::InstallEditor() {
    const std::string record = Path("editor-args.txt");
    // The script appends, so the arguments of several launches add up in one file.
    WriteText("editor/zaPIDEditor.exe",
              QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '") + record.c_str() +
                  "'; done\n");
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(QString::fromStdString(Path("editor/zaPIDEditor.exe")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetSetting("Suite.ini", "InstallDirs", "SourceDir", Path("editor"));
}

std::vector<std::string> CTreeTest::EditorArguments() const {
    std::vector<std::string> lines;
    // The split leaves an empty piece after the last newline; an empty argument is still kept, as
    // "[]".
    for (const QByteArray& line : ReadText("editor-args.txt").split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}

void CTreeTest::ConfirmNextDialog(std::map<int, QString> fields) {
    // The fields are captured by value because the script runs after this call has returned.
    m_modal->dialogScripts.push_back([fields](QDialog* d) { return FillAndConfirm(d, fields); });
}

void CTreeTest::CancelNextDialog() {
    m_modal->dialogScripts.push_back([](QDialog*) { return static_cast<int>(QDialog::Rejected); });
}
