// Two levels of one library on disk for the selection's tests: the user and
// the system tree files, the files of both folders, and the chooser's tree
// read back as the paths of the items it shows.
#pragma once

#include "tree/tree_fixture.h"

#include <halvo/selection.h>

#include <memory>
#include <string>
#include <vector>

class CSelTest : public CTreeTest {
protected:
    void TearDown() override;

    // The folders of a kind: user/<kind> and sys/<kind>, native.
    std::string UserFolder() const { return Path("user/" + m_kind); }
    std::string SysFolder() const { return Path("sys/" + m_kind); }
    std::string UserMaster() const { return UserFolder() + "\\" + MasterName(); }
    std::string SysMaster() const { return SysFolder() + "\\" + MasterName(); }
    std::string MasterName() const { return m_kind == "VolMods" ? "VMASTER.tbl" : "MASTER.tbl"; }

    // Writes both tree files of the kind; the files named are put on disk.
    void SaveLevels(const CNodeSpec& user, const CNodeSpec& sys, const std::vector<std::string>& userFiles,
                    const std::vector<std::string>& sysFiles);
    // The standard pair of P&ID levels: see sel_fixture.cpp.
    void MakeStandardLevels(const std::string& kind = "Drawings");
    // Registers the folders of the kind as the install folders.
    void RegisterFolders();

    CPIDSelTreeCtrl* Build(const char* component, const std::string& kind = "Drawings");

    // The item reached by the texts from the top level, among the items shown.
    static QTreeWidgetItem* Find(const QTreeWidget* tree, const std::string& path);
    QTreeWidgetItem* Sel(const std::string& path) const { return Find(m_sel.get(), path); }
    // Every item shown, as its path of texts ("P&ID Library/Pumps/Pump").
    static std::vector<std::string> Shown(const QTreeWidget* tree);
    static std::vector<std::string> ShownBelow(const QTreeWidget* tree, const std::string& path);

    std::string m_kind = "Drawings";
    std::unique_ptr<CPIDSelTreeCtrl> m_sel;
};
