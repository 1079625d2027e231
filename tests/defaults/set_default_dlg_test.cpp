/*
 * Opens the set-default dialog through HalvoSetDefaultUserPID, acts on it as a user would, and
 * checks the rows it shows and what OK leaves in the user's default table. The call is modal, so a
 * test first queues a script in m_modal, which runs against the dialog inside the call; the table
 * is read after the call returns. User entries stored with a leading '*' appear without it and as
 * User. Entries the dialog does not show must survive OK.
 */
#include "set_default_dlg_fixture.h"

#include "common/read_only_folder.h"
#include "defaults/set_default_new_dlg.h"
#include "dialogs/library_images.h"

#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using SetDefaultDlgTest = CSetDefaultDlgFixture;

TEST_F(SetDefaultDlgTest, ShowsTheOverrideAsUserAndOkWritesBackExactlyIt) {
    QueueScript(m_modal, [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Set Default File - [P]");
        EXPECT_EQ(GetControlId(d), 1008);
        QTreeWidget* list = List(d);
        EXPECT_EQ(list->headerItem()->text(0), "Default File");
        EXPECT_EQ(list->headerItem()->text(1), "Location");
        EXPECT_EQ(list->headerItem()->text(2), "Conditions");
        // Rows keep the system's order: the user's *a.pid stands in row 1 in place of the system's
        // fan.pid, because both have the condition kFan.
        EXPECT_EQ(RowsOf(d),
                  (std::vector<CShownRow>{
                      {"pump.pid", "Sys", kPump}, {"a.pid", "User", kFan}, {"tank.pid", "Sys", kTank}}));
        // Columns fit their texts; a file that is not there is marked.
        for (int c = 0; c < 3; ++c) {
            // The width is read before resizing, so that it can be compared with the width the
            // contents need.
            const int shown = list->columnWidth(c);
            list->resizeColumnToContents(c);
            EXPECT_GE(shown, list->columnWidth(c)) << c;
            EXPECT_GT(list->columnWidth(c), 0) << c;
        }
        EXPECT_EQ(list->topLevelItem(0)->data(0, CPIDSetDefaultDlg::ImageRole).toInt(), TREE_IMAGE_FILE);
        EXPECT_EQ(list->topLevelItem(1)->data(0, CPIDSetDefaultDlg::ImageRole).toInt(), TREE_IMAGE_FILE);
        EXPECT_EQ(list->topLevelItem(2)->data(0, CPIDSetDefaultDlg::ImageRole).toInt(), TREE_IMAGE_MISSING);
        EXPECT_TRUE(list->topLevelItem(2)->toolTip(0).contains("does not exist"))
            << list->topLevelItem(2)->toolTip(0).toStdString();
        Press(d, OK);
    });
    // Trailing white space of the name does not count.
    HalvoSetDefaultUserPID("P \t");
    // Expectations inside a script prove nothing if it did not run; this count shows that a dialog
    // opened.
    EXPECT_EQ(m_modal.dialogsRun, 1);
    EXPECT_TRUE(m_modal.boxes.empty());
    // The entry the dialog never showed is kept.
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*a.pid", kFan}, {"*mine.pid", kOwn}}));
}

TEST_F(SetDefaultDlgTest, ResetOnTheOverrideThenOkRemovesIt) {
    QueueScript(m_modal, [&](QDialog* d) {
        Select(d, 1);
        ASSERT_TRUE(Enabled(d, RESET));
        Press(d, RESET);
        // Reset puts the system's file back in the same row: a.pid from the user becomes fan.pid.
        // On OK this means dropping *a.pid from the user table, not storing fan.pid there.
        EXPECT_EQ(RowsOf(d)[1], (CShownRow{"fan.pid", "Sys", kFan}));
        Press(d, OK);
    });
    HalvoSetDefaultUserPID("P");
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"), (std::vector<CTableEntry>{{"*mine.pid", kOwn}}));
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "X"), (std::vector<CTableEntry>{{"*x.pid", kOwn}}));
}

TEST_F(SetDefaultDlgTest, RemoveOnlyOnUserOnlyRowsAndResetOnlyOnSystemRows) {
    QueueScript(m_modal, [&](QDialog* d) {
        ASSERT_EQ(RowsOf(d).size(), 4u);
        EXPECT_EQ(RowsOf(d)[3], (CShownRow{"own.pid", "User", kOwn}));
        EXPECT_FALSE(Enabled(d, DEFAULT_BUTTON)); // Y allows no condition-less row
        EXPECT_TRUE(Enabled(d, NEW_BUTTON));
        EXPECT_FALSE(Enabled(d, REMOVE));
        EXPECT_FALSE(Enabled(d, RESET));
        // Y's rows are pump, the overridden fan, tank and, last, the user's own condition. Reset
        // is enabled on a system row even where nothing is overridden, such as row 0; Remove
        // belongs to row 3, which has no system entry to fall back on.
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(row);
            Select(d, row);
            EXPECT_TRUE(Enabled(d, DEFAULT_BUTTON));
            EXPECT_EQ(Enabled(d, REMOVE), row == 3);
            EXPECT_EQ(Enabled(d, RESET), row != 3);
        }
        // Delete removes where Remove is enabled, and only there.
        Select(d, 0);
        QTest::keyClick(List(d), Qt::Key_Delete);
        EXPECT_EQ(RowsOf(d).size(), 4u);
        Select(d, 3);
        QTest::keyClick(List(d), Qt::Key_Delete);
        EXPECT_EQ(RowsOf(d).size(), 3u);
        EXPECT_FALSE(Enabled(d, REMOVE));
        Press(d, OK);
    });
    HalvoSetDefaultUserPID("Y");
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Y"), (std::vector<CTableEntry>{{"*y.pid", kFan}}));
}

TEST_F(SetDefaultDlgTest, ANameWithoutSystemEntriesOrOwnConditionsOffersNothingAndWritesNothing) {
    const QByteArray before = ReadText(UserTableName());
    // The cast gives the null the type of the other elements; a bare nullptr would keep the list's
    // type from being deduced.
    for (const char* component : {"X", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(component ? component : "(null)");
        QueueScript(m_modal, [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QString("Set Default File - [%1]").arg(component ? component : ""));
            EXPECT_TRUE(RowsOf(d).empty());
            for (int id : {DEFAULT_BUTTON, NEW_BUTTON, REMOVE, RESET})
                EXPECT_FALSE(Enabled(d, id)) << id;
            EXPECT_TRUE(Enabled(d, OK));
            EXPECT_TRUE(Enabled(d, CANCEL));
            Press(d, OK);
            EXPECT_FALSE(d->isVisible());
        });
        HalvoSetDefaultUserPID(component);
    }
    EXPECT_EQ(ReadText(UserTableName()), before);
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(SetDefaultDlgTest, CancelLeavesTheFileAsItWas) {
    const QByteArray before = ReadText(UserTableName());
    QueueScript(m_modal, [&](QDialog* d) {
        Select(d, 1);
        Press(d, RESET);
        Select(d, 3);
        Press(d, REMOVE);
        Press(d, CANCEL);
    });
    HalvoSetDefaultUserPID("Y");
    EXPECT_EQ(ReadText(UserTableName()), before);
}

TEST_F(SetDefaultDlgTest, EnterPressesTheButtonThatHasTheFocusAndOkOnlyElsewhere) {
    const QByteArray before = ReadText(UserTableName());
    QueueScript(m_modal, [&](QDialog* d) {
        // Enter on Remove takes row 3 away and leaves three rows with the dialog open. Enter on
        // Cancel then rejects, so that the removal is dropped and the file stays as it was.
        Select(d, 3);
        auto* remove = qobject_cast<QPushButton*>(FindControl(d, REMOVE));
        remove->setFocus();
        QTest::keyClick(remove, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(RowsOf(d).size(), 3u);
        auto* cancel = qobject_cast<QPushButton*>(FindControl(d, CANCEL));
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    });
    HalvoSetDefaultUserPID("Y");
    EXPECT_EQ(ReadText(UserTableName()), before);

    // On the list, Enter is OK.
    QueueScript(m_modal, [&](QDialog* d) {
        Select(d, 3);
        // Focus goes to Remove and then to the list, to show that a button that had the focus
        // earlier does not keep Enter.
        qobject_cast<QPushButton*>(FindControl(d, REMOVE))->setFocus();
        List(d)->setFocus();
        QTest::keyClick(List(d), Qt::Key_Delete);
        QTest::keyClick(List(d), Qt::Key_Return);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
    HalvoSetDefaultUserPID("Y");
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Y"), (std::vector<CTableEntry>{{"*y.pid", kFan}}));
}

TEST_F(SetDefaultDlgTest, NewAddsARowOnSymbolAndTypeThatOkStoresAfterTheOverrides) {
    QueueScript(m_modal, [&](QDialog* d) {
        // The inner script must be queued before New is pressed, because the New dialog is modal
        // and runs inside that Press.
        QueueScript(m_modal, [](QDialog* n) {
            EXPECT_EQ(n->windowTitle(), "New - [Y]");
            // Blanks around both texts are cut off: " V " becomes the class V. The type is not
            // filled in, which gives a condition of BLANK for it rather than leaving it out.
            SetText(n, CPIDSetDefaultNewDlg::IDC_SYMBOL, " V ");
            SetText(n, CPIDSetDefaultNewDlg::IDC_FILE, " valve.pid ");
            Press(n, OK);
        });
        Press(d, NEW_BUTTON);
        ASSERT_EQ(RowsOf(d).size(), 5u);
        // The name was typed without a '*', so the row shows Sys although OK stores it in the user
        // table.
        EXPECT_EQ(RowsOf(d)[4], (CShownRow{"valve.pid", "Sys",
                                           "[CpEquipmentClass] == \"V\" && [CpEquipmentType] == BLANK"}));
        // Cancelled, it adds nothing.
        Press(d, NEW_BUTTON);
        EXPECT_EQ(RowsOf(d).size(), 5u);
        Press(d, OK);
    });
    HalvoSetDefaultUserPID("Y");
    EXPECT_EQ(m_modal.dialogsRun, 3);
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "Y"),
              (std::vector<CTableEntry>{
                  {"*y.pid", kFan},
                  {"*own.pid", kOwn},
                  {"valve.pid", "[CpEquipmentClass] == \"V\" && [CpEquipmentType] == BLANK"}}));
}

TEST_F(SetDefaultDlgTest, AFailedSaveIsReportedAndKeepsTheDialogAndTheFile) {
    const QByteArray before = ReadText(UserTableName());
    CReadOnlyFolder readOnly(Path(kUserFolder));
    // Root may write in spite of permission bits, so the folder is tested and not assumed to be
    // read-only.
    if (!readOnly.IsReadOnly())
        GTEST_SKIP() << "the user folder cannot be made read-only here";
    bool stayedOpen = false;
    QueueScript(m_modal, [&](QDialog* d) {
        Select(d, 1);
        Press(d, RESET);
        Press(d, OK);
        // Read before Cancel, which closes the dialog and would hide whether OK had left it open.
        stayedOpen = d->isVisible();
        EXPECT_EQ(RowsOf(d)[1], (CShownRow{"fan.pid", "Sys", kFan}));
        Press(d, CANCEL);
    });
    HalvoSetDefaultUserPID("P");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_modal.boxes.size(), 1u);
    EXPECT_EQ(m_modal.boxes[0].caption, "Error");
    EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(m_modal.boxes[0].text.contains(QString::fromStdString(UserTable())))
        << m_modal.boxes[0].text.toStdString();
    EXPECT_EQ(ReadText(UserTableName()), before);
}

TEST_F(SetDefaultDlgTest, WhatAnotherProcessSavedWhileTheDialogWasOpenSurvivesOk) {
    QueueScript(m_modal, [&](QDialog* d) {
        // Another component, an entry of this one the dialog does not show,
        // and an override of a row the user leaves alone.
        RunWorker({"--add-entry", UserTable(), "M", "m.pid", ""});
        // Each worker has saved and ended before OK is pressed, so OK meets a table newer than the
        // one the dialog read.
        RunWorker({"--add-entry", UserTable(), "P", "*late.pid", kLate});
        RunWorker({"--add-entry", UserTable(), "P", "*theirs.pid", kPump});
        Select(d, 1);
        Press(d, RESET);
        Press(d, OK);
    });
    HalvoSetDefaultUserPID("P");
    EXPECT_TRUE(m_modal.boxes.empty());
    // The workers append *late.pid, then *theirs.pid, after *a.pid and *mine.pid. OK drops *a.pid
    // for the reset and puts the override of a shown row, *theirs.pid, first; the entries not
    // shown follow in their file order.
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*theirs.pid", kPump}, {"*mine.pid", kOwn}, {"*late.pid", kLate}}));
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "M"), (std::vector<CTableEntry>{{"m.pid", ""}}));
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "X"), (std::vector<CTableEntry>{{"*x.pid", kOwn}}));
}

TEST_F(SetDefaultDlgTest, TheSevenTextFormTellsTheLevelsApartByFolderWhateverTheSeparator) {
    // The system table named with '/' throughout, as a native caller may.
    const std::string sysTable = Path(kSysFolder) + "/PNIDCROS.tbl";
    QueueScript(m_modal, [&](QDialog* d) {
        EXPECT_EQ(RowsOf(d),
                  (std::vector<CShownRow>{
                      {"pump.pid", "Sys", kPump}, {"a.pid", "User", kFan}, {"tank.pid", "Sys", kTank}}));
        Press(d, OK);
    });
    // After two nulls come the user table and the system table, then their folders in the same
    // order, then the component.
    HalvoSetDefaultUserPID(nullptr, nullptr, UserTable().c_str(), sysTable.c_str(), Path(kUserFolder).c_str(),
                           Path(kSysFolder).c_str(), "P");
    EXPECT_EQ(ReadDefaultComponent(UserTable(), "P"),
              (std::vector<CTableEntry>{{"*a.pid", kFan}, {"*mine.pid", kOwn}}));

    // Nothing at all: an empty list, nothing written.
    QueueScript(m_modal, [&](QDialog* d) {
        EXPECT_TRUE(RowsOf(d).empty());
        Press(d, OK);
    });
    HalvoSetDefaultUserPID(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(m_modal.boxes.empty());
}

} // namespace
