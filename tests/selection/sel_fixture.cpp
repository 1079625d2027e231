/*
 * Writes the user and system levels of a library to disk for the selection tests, and reads a tree
 * widget back as text paths. m_kind picks the folders, the master file names and the setting keys,
 * so it must be set before anything is saved or registered. SaveLevels writes both tree files and
 * then the listed files; an entry in a tree but not in its list becomes a missing file. Build
 * loads the result into m_sel, and the lookup functions compare or collect the paths of its items.
 */
#include "selection/sel_fixture.h"

#include <QTreeWidgetItemIterator>

// The widget goes first, before the base class takes down what the test was set up with.
void CSelTest::TearDown() {
    m_sel.reset();
    CTreeTest::TearDown();
}

void CSelTest::SaveLevels(const CNodeSpec& user, const CNodeSpec& sys,
                          const std::vector<std::string>& userFiles,
                          const std::vector<std::string>& sysFiles) {
    SaveTree(user, "user/" + m_kind + "/" + MasterName());
    SaveTree(sys, "sys/" + m_kind + "/" + MasterName());
    for (const std::string& name : userFiles)
        WriteText("user/" + m_kind + "/" + name, "user");
    for (const std::string& name : sysFiles)
        WriteText("sys/" + m_kind + "/" + name, "system");
}

// User: Pumps (Pump, Shared), Tanks (Tank), Empty.
// System: PUMPS (Gear, shared: the user's Shared under other letters),
// Exchangers (Hex hex_TEMA, HexA HEXA_X, Under _HEX, Plain HEX, Lost: not
// on disk), Dup (A and a: the same title twice in one tree).
void CSelTest::MakeStandardLevels(const std::string& kind) {
    // Set before SaveLevels, which builds its paths and MasterName() from it.
    m_kind = kind;
    // The comparison is exact, so a kind such as VOLMODS gets .xml files.
    const std::string ext = kind == "VolMods" ? ".nbs" : ".xml";
    SaveLevels(
        Category("User Library",
                 {Category("Pumps", {File("Pump" + ext, "Centrifugal pump", "P_CENT"),
                                     File("Shared" + ext, "User shell exchanger", "HEX_TEMA")}),
                  Category("Tanks", {File("Tank" + ext, "Cone roof tank", "TNK_CONE")}), Category("Empty")}),
        Category("System Library",
                 {Category("PUMPS", {File("Gear" + ext, "Gear pump", "P_GEAR"),
                                     File("shared" + ext, "System shell exchanger", "HEX_U")}),
                  Category("Exchangers", {File("Hex" + ext, "Shell and tube", "hex_TEMA"),
                                          File("HexA" + ext, "Air cooler", "HEXA_X"),
                                          File("Under" + ext, "Odd code", "_HEX"),
                                          File("Plain" + ext, "Plate exchanger", "HEX"),
                                          File("Lost" + ext, "Lost exchanger", "HEX_LOST")}),
                  Category("Dup", {File("A" + ext, "First", "D_1"), File("a" + ext, "Second", "D_2")})}),
        {"Pump" + ext, "Shared" + ext, "Tank" + ext},
        {"Gear" + ext, "shared" + ext, "Hex" + ext, "HexA" + ext, "Under" + ext, "Plain" + ext, "A" + ext,
         "a" + ext});
}

void CSelTest::RegisterFolders() {
    // Just the two keys of the current kind are written; those of the other kind stay as they
    // were.
    const bool vm = m_kind == "VolMods";
    SetSetting("Suite.ini", "InstallDirs", vm ? "VolModsDir" : "PIDDrawingsDir", UserFolder());
    SetSetting("Suite.ini", "InstallDirs", vm ? "VolModsSysDir" : "PIDDrawingsSysDir", SysFolder());
}

// The widget is made once and kept, so a second Build in a test fills the same tree again.
CPIDSelTreeCtrl* CSelTest::Build(const char* component, const std::string& kind) {
    if (!m_sel)
        m_sel = std::make_unique<CPIDSelTreeCtrl>();
    m_sel->CreateTree(UserMaster().c_str(), SysMaster().c_str(), UserFolder().c_str(), SysFolder().c_str(),
                      component, kind);
    return m_sel.get();
}

namespace {

// Climbs from the item to the top, putting each parent in front: Gear, Pumps/Gear, P&ID
// Library/Pumps/Gear.
std::string PathOf(const QTreeWidgetItem* item) {
    std::string at = item->text(0).toStdString();
    for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        at = parent->text(0).toStdString() + "/" + at;
    return at;
}

} // namespace

// Letter case counts, so PUMPS does not find Pumps. The first match in tree order is returned, or
// null if there is none.
QTreeWidgetItem* CSelTest::Find(const QTreeWidget* tree, const std::string& path) {
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        if (PathOf(*it) == path)
            return *it;
    return nullptr;
}

// Parents come before their children, and items in collapsed categories are included.
std::vector<std::string> CSelTest::Shown(const QTreeWidget* tree) {
    std::vector<std::string> paths;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        paths.push_back(PathOf(*it));
    return paths;
}

// A path that is not found also gives an empty list, so an empty result alone does not prove that
// the item exists.
std::vector<std::string> CSelTest::ShownBelow(const QTreeWidget* tree, const std::string& path) {
    std::vector<std::string> texts;
    QTreeWidgetItem* item = Find(tree, path);
    for (int i = 0; item && i < item->childCount(); ++i)
        texts.push_back(item->child(i)->text(0).toStdString());
    return texts;
}
