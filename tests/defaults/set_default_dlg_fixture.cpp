/*
 * Builds the two libraries the dialog tests run on and wraps the dialog's controls in short
 * helpers. Set-up registers the folders in the settings, writes a default table for each level,
 * creates the drawings and then saves a master table beside them. The tests read rows back as
 * plain structs and compare them whole. A separate worker process can change the tables while a
 * dialog is open.
 */
#include "set_default_dlg_fixture.h"

#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

const std::string CSetDefaultDlgFixture::kSysFolder = "lib/system/Drawings";
const std::string CSetDefaultDlgFixture::kUserFolder = "lib/user/Drawings";
const std::string CSetDefaultDlgFixture::kPump = ClassIs("PMP");
const std::string CSetDefaultDlgFixture::kFan = ClassIs("FAN");
const std::string CSetDefaultDlgFixture::kTank = ClassIs("TNK");
const std::string CSetDefaultDlgFixture::kOwn = ClassIs("OWN");
const std::string CSetDefaultDlgFixture::kLate = ClassIs("LATE");

std::ostream& operator<<(std::ostream& out, const CShownRow& row) {
    return out << "{" << row.file << ", " << row.location << ", " << row.condition << "}";
}

void CSetDefaultDlgFixture::SetUp() {
    CTestEnv::SetUp();
    SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path(kSysFolder));
    SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsDir", Path(kUserFolder));
    const std::vector<std::string> parameters = {"CpEquipmentClass", "CpEquipmentType"};
    // P, Y and D2 share these entries, so the row order pump, fan, tank is the same for them.
    // Tests address rows by that position: row 1 is the fan.
    const std::vector<CTableEntry> three = {{"pump.pid", kPump}, {"fan.pid", kFan}, {"tank.pid", kTank}};
    WriteDefaultTable(Path(kSysFolder + "/PNIDCROS.tbl"), {{"P", three, parameters},
                                                           {"Y", three, parameters},
                                                           {"D2", three, parameters},
                                                           {"Q", {{"../q.pid", kPump}}, parameters}});
    // An entry whose condition equals a system one, such as *a.pid with the fan condition,
    // overrides that row. The own condition matches no system entry.
    WriteDefaultTable(UserTable(), {{"P", {{"*a.pid", kFan}, {"*mine.pid", kOwn}}},
                                    {"Y", {{"*y.pid", kFan}, {"*own.pid", kOwn}}},
                                    {"X", {{"*x.pid", kOwn}}}});
    // tank.pid is left out so that its row can be checked as a missing file, although the tables
    // and the master name it.
    for (const char* file : {"pump.pid", "fan.pid"})
        WriteText(kSysFolder + "/" + file, "system drawing");
    // b.pid, d1.pid and d2.pid appear in no default table; they are only there to be chosen from
    // the user tree.
    for (const char* file : {"a.pid", "y.pid", "own.pid", "b.pid", "d1.pid", "d2.pid"})
        WriteText(kUserFolder + "/" + file, "user drawing");
    // The trees the file selection offers; d1 and d2 carry the item symbols
    // that components D1 and D2 filter on.
    SaveMaster(kSysFolder, "System Library", {{"pump.pid", "P"}, {"fan.pid", "P"}, {"tank.pid", "TNK"}});
    SaveMaster(kUserFolder, "User Library",
               {{"a.pid", "P"},
                {"y.pid", "VSL"},
                {"own.pid", "P"},
                {"b.pid", "P"},
                {"d1.pid", "1"},
                {"d2.pid", "2"}});
}

void CSetDefaultDlgFixture::SaveMaster(const std::string& folder, const char* title,
                                       const std::vector<std::pair<std::string, std::string>>& files) {
    CDroskTree tree;
    CDroskTreeNode root;
    root.SetNodeType(DroskNodeCategory);
    root.SetDisplayName(title);
    // The category goes in first because its returned id is the parent of the file nodes below. An
    // id of 0 means the insertion failed.
    const unsigned long long top = tree.Insert(root, 0, 0);
    ASSERT_NE(top, 0u);
    for (const auto& [key, equip] : files) {
        CDroskTreeNode file;
        file.SetNodeType(DroskNodeFile);
        file.SetKey(key.c_str());
        file.SetDisplayName(key.c_str());
        file.SetEquipCode(equip.c_str());
        ASSERT_NE(tree.Insert(file, top, 0), 0u);
    }
    ASSERT_TRUE(tree.SaveTree(Path(folder + "/MASTER.tbl").c_str()));
}

QTreeWidget* CSetDefaultDlgFixture::List(const QDialog* d) {
    return ListOf(d, CPIDSetDefaultDlg::IDC_LIST);
}

// Columns 0, 1 and 2 fill file, location and condition in the order CShownRow declares them.
std::vector<CShownRow> CSetDefaultDlgFixture::RowsOf(const QDialog* d) {
    std::vector<CShownRow> rows;
    QTreeWidget* list = List(d);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.push_back(
            {item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()});
    }
    return rows;
}

// A negative row clears the selection, which gives the state where no row is chosen. Otherwise the
// row must exist, since topLevelItem returns null past the end.
void CSetDefaultDlgFixture::Select(const QDialog* d, int row) {
    QTreeWidget* list = List(d);
    if (row < 0) {
        list->clearSelection();
        return;
    }
    list->setCurrentItem(list->topLevelItem(row));
}

bool CSetDefaultDlgFixture::Enabled(const QDialog* d, int id) {
    return ButtonOf(d, id)->isEnabled();
}

// Blocks until the worker ends, so its change is on disk before the script goes on. A worker that
// cannot start, runs longer than 60 seconds, crashes or returns a nonzero code fails the test; its
// error output is forwarded to the test's own.
void CSetDefaultDlgFixture::RunWorker(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QStringLiteral(HALVO_EDIT_WORKER), list);
    ASSERT_TRUE(worker.waitForFinished(60000));
    ASSERT_EQ(worker.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(worker.exitCode(), 0);
}
