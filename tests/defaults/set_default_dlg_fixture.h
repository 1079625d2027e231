// A system and a user P&ID library with default tables, registered in the
// settings, and the means to read and drive the set-default dialog.
#pragma once

#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "default_tables.h"
#include "defaults/set_default_dlg.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/dialog_units.h"

#include <halvo/halvo.h>

#include <QString>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

class QTreeWidget;

enum SetDefaultControl : int {
    DEFAULT_BUTTON = CPIDSetDefaultDlg::IDC_DEFAULT,
    NEW_BUTTON = CPIDSetDefaultDlg::IDC_NEW,
    REMOVE = CPIDSetDefaultDlg::IDC_REMOVE,
    RESET = CPIDSetDefaultDlg::IDC_RESET,
};

struct CShownRow {
    std::string file, location, condition;
    bool operator==(const CShownRow& other) const {
        return file == other.file && location == other.location && condition == other.condition;
    }
};
std::ostream& operator<<(std::ostream& out, const CShownRow& row);

class CSetDefaultDlgFixture : public CTestEnv {
protected:
    static const std::string kSysFolder; // relative to the test's folder
    static const std::string kUserFolder;
    static const std::string kPump, kFan, kTank, kOwn, kLate;

    // System P, Y and D2 with the conditions pump, fan and tank (tank.pid is
    // missing on disk), Q with a file text that is no file name; user P overrides fan with *a.pid and has a
    // condition of its own that the merge never shows (P allows none), user Y overrides fan with *y.pid and
    // has its own condition, user X has one the merge never shows.
    void SetUp() override;

    std::string UserTable() const { return Path(UserTableName()); }
    std::string UserTableName() const { return kUserFolder + "/PNIDCROS.tbl"; }

    static QTreeWidget* List(const QDialog* d);
    static std::vector<CShownRow> RowsOf(const QDialog* d);
    static void Select(const QDialog* d, int row);
    static bool Enabled(const QDialog* d, int id);
    // A master table of one category holding the files (key, equipment code).
    void SaveMaster(const std::string& folder, const char* title,
                    const std::vector<std::pair<std::string, std::string>>& files);
    // Runs the edit worker to its end.
    static void RunWorker(const std::vector<std::string>& arguments);

    CScriptedModal m_modal;
};
