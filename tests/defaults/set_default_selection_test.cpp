// The set-default dialogs with the file selection nested in them, all
// driven from outside.
#include "set_default_dlg_fixture.h"

#include "common/selection_driver.h"
#include "defaults/set_default_new_dlg.h"
#include "dialogs/library_images.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

using SetDefaultSelectionTest = CSetDefaultDlgFixture;

// The selection dialogs run inside the set-default dialog. Each selection script has to be queued
// just before the click that opens its dialog, because scripts are taken in order.
TEST_F(SetDefaultSelectionTest, ChoosingAFileForARowOverridesItAndTheSystemsOwnFileRemovesTheOverride) {
    QueueScript(m_modal, [&](QDialog* d) {
        // A double click on a row is Default... on it.
        m_modal.dialogScripts.push_back(SelectionChoosing("b.pid"));
        QTreeWidget* list = List(d);
        // The rectangle of an item is in viewport coordinates, so the mouse events go to the
        // viewport and not to the tree widget.
        const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(RowsOf(d)[0], (CShownRow{"b.pid", "User", kPump}));
        m_modal.dialogScripts.push_back(SelectionChoosing(Path(kSysFolder) + "\\fan.pid"));
        Select(d, 1);
        Press(d, DEFAULT_BUTTON);
        EXPECT_EQ(RowsOf(d)[1], (CShownRow{"fan.pid", "Sys", kFan}));
        EXPECT_EQ(FocusId(d), CPIDSetDefaultDlg::IDC_LIST);
        // A cancelled selection changes nothing.
        m_modal.dialogScripts.push_back(SelectionCancelling());
        Select(d, 2);
        Press(d, DEFAULT_BUTTON);
        EXPECT_EQ(RowsOf(d)[2], (CShownRow{"tank.pid", "Sys", kTank}));
        Press(d, OK);
    });
    HalvoSetDefaultUserPID("P");
    // The set-default dialog itself plus three selections, the cancelled one included.
    EXPECT_EQ(m_modal.dialogsRun, 4);
    // Fan has no entry because its row is back on the system's own file; pump's override precedes
    // the condition of the user's own.
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*b.pid", kPump}, {"*mine.pid", kOwn}}));
}

TEST_F(SetDefaultSelectionTest, NewWithAUserFileStoresItsConditionAfterTheOverrides) {
    const std::string condition = "[CpEquipmentClass] == \"P\" && [CpEquipmentType] == BLANK";
    int location = -1;
    QueueScript(m_modal, [&](QDialog* d) {
        // Queued from within the outer script, so that it is next in line when New opens its
        // dialog.
        QueueScript(m_modal, [&](QDialog* n) {
            SetText(n, CPIDSetDefaultNewDlg::IDC_SYMBOL, "P");
            m_modal.dialogScripts.push_back(SelectionChoosing("b.pid"));
            Press(n, CPIDSetDefaultNewDlg::IDC_BROWSE_FILE);
            EXPECT_EQ(TextOf(n, CPIDSetDefaultNewDlg::IDC_FILE), "b.pid");
            // Copied while the dialog is open; the script's pointer to it is of no use after the
            // run.
            location = static_cast<CPIDSetDefaultNewDlg*>(n)->m_nLocation;
            Press(n, OK);
        });
        Press(d, NEW_BUTTON);
        EXPECT_EQ(RowsOf(d).back(), (CShownRow{"b.pid", "User", condition}));
        Press(d, OK);
    });
    HalvoSetDefaultUserPID("Y");
    EXPECT_EQ(location, 1);
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Y"),
              (std::vector<CTableEntry>{{"*y.pid", kFan}, {"*own.pid", kOwn}, {"*b.pid", condition}}));
}

TEST_F(SetDefaultSelectionTest, TheNewEntrysFileButtonTellsTheSystemLibraryFromTheUsers) {
    // Tables are passed with '\' separators and folders in native form, the user's before the
    // system's each time.
    CPIDSetDefaultNewDlg dialog(WinPath(kUserFolder + "\\MASTER.tbl").c_str(),
                                WinPath(kSysFolder + "\\MASTER.tbl").c_str(), Path(kUserFolder).c_str(),
                                Path(kSysFolder).c_str(), "Y");
    std::vector<int> locations;
    QueueScript(m_modal, [&](QDialog* n) {
        for (const char* file : {"pump.pid", "own.pid", "fan.pid"}) {
            m_modal.dialogScripts.push_back(SelectionChoosing(file));
            Press(n, CPIDSetDefaultNewDlg::IDC_BROWSE_FILE);
            EXPECT_EQ(TextOf(n, CPIDSetDefaultNewDlg::IDC_FILE), file);
            // With the cursor at the start, a file name longer than the field shows its beginning.
            EXPECT_EQ(EditOf(n, CPIDSetDefaultNewDlg::IDC_FILE)->cursorPosition(), 0);
            locations.push_back(dialog.m_nLocation);
        }
        // Typed by hand, or a cancelled choice: the flag stays.
        SetText(n, CPIDSetDefaultNewDlg::IDC_FILE, "typed.pid");
        m_modal.dialogScripts.push_back(SelectionCancelling());
        Press(n, CPIDSetDefaultNewDlg::IDC_BROWSE_FILE);
        EXPECT_EQ(TextOf(n, CPIDSetDefaultNewDlg::IDC_FILE), "typed.pid");
        Press(n, OK);
    });
    EXPECT_EQ(ZaDoModal(&dialog), QDialog::Accepted);
    // Location 0 is the system library, where pump and fan are, and 1 is the user's, where own.pid
    // is.
    EXPECT_EQ(locations, (std::vector<int>{0, 1, 0}));
    // The last file picked, fan.pid, left the flag at 0, and typing a name or cancelling a
    // selection does not set it anew.
    EXPECT_EQ(dialog.m_nLocation, 0);
    EXPECT_EQ(dialog.m_strFile, "typed.pid");
}

TEST_F(SetDefaultSelectionTest, DefaultWithoutASelectedRowAddsAConditionlessRowThatOkStores) {
    for (const char* component : {"D1", "D2"}) {
        SCOPED_TRACE(component);
        // Skipping the first letter of the component leaves its digit, so D1 picks "d1.pid" and D2
        // picks "d2.pid".
        const std::string file = std::string("d") + (component + 1) + ".pid";
        QueueScript(m_modal, [&](QDialog* d) {
            const size_t before = RowsOf(d).size();
            Select(d, -1);
            // A failed ASSERT returns from this lambda only, so the dialog would be left open
            // rather than the test ended.
            ASSERT_TRUE(Enabled(d, DEFAULT_BUTTON));
            m_modal.dialogScripts.push_back(SelectionChoosing(file));
            Press(d, DEFAULT_BUTTON);
            ASSERT_EQ(RowsOf(d).size(), before + 1);
            EXPECT_EQ(RowsOf(d)[0], (CShownRow{file, "User", ""}));
            EXPECT_TRUE(Enabled(d, REMOVE));
            Press(d, OK);
        });
        HalvoSetDefaultUserPID(component);
        // D2's system rows moved down by one and still are no overrides.
        EXPECT_EQ(ReadDefaultComponent(UserTable(), component), (std::vector<CTableEntry>{{"*" + file, ""}}));
    }
}

TEST_F(SetDefaultSelectionTest, AStoredTextThatIsNoFileNameIsShownAndNotTurnedIntoAnEmptyOverride) {
    QueueScript(m_modal, [&](QDialog* d) {
        EXPECT_EQ(RowsOf(d), (std::vector<CShownRow>{{"../q.pid", "Sys", kPump}}));
        const QTreeWidgetItem* row = List(d)->topLevelItem(0);
        EXPECT_EQ(row->data(0, CPIDSetDefaultDlg::ImageRole).toInt(), TREE_IMAGE_MISSING);
        EXPECT_TRUE(row->toolTip(0).contains("not a plain file name")) << row->toolTip(0).toStdString();
        Press(d, OK);
    });
    // OK without any edit must not write: if the odd text counted as a change, Q would end up in
    // the user table with an empty file.
    HalvoSetDefaultUserPID("Q");
    EXPECT_FALSE(ReadDefaultComponent(UserTable(), "Q").has_value());
}

} // namespace
