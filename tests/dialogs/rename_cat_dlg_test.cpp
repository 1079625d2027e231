/*
 * Tests the dialog that renames a category: the selection and focus it opens with, what OK does to
 * the text, and that Cancel changes nothing. The name is only a member of the dialog here, with no
 * file behind it, so the one refusal is a leading double quote after trimming.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "dialog_driver.h"
#include "dialogs/rename_cat_dlg.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using RenameCatDlgTest = CTestEnv;

TEST_F(RenameCatDlgTest, OpensWithTheWholeNameSelectedSoTypingReplacesIt) {
    CScriptedModal modal;
    CPIDRenameCatDlg dlg("New Category");
    QueueScript(modal, [](QDialog* d) {
        QLineEdit* edit = EditOf(d, NAME);
        EXPECT_EQ(d->windowTitle(), "Rename");
        EXPECT_EQ(edit->selectedText(), "New Category");
        EXPECT_EQ(FocusId(d), NAME);
        // QLineEdit::insert replaces the selected text, as typing does; without the full selection
        // the result would contain the old name too.
        edit->insert("Pumps");
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strName, "Pumps");
}

TEST_F(RenameCatDlgTest, OkTrimsAndRefusesOnlyALeadingDoubleQuote) {
    // A blank name is trimmed to an empty one and accepted. In the last case the quote becomes the
    // first character only after the spaces are gone, so trimming has to come before the check.
    const struct {
        QString typed;
        std::string name;
        bool accepted;
    } cases[] = {
        {"  Pumps \t", "Pumps", true},        {" \t ", "", true},
        {"Pumps \"A\"", "Pumps \"A\"", true}, {"a/b:c*", "a/b:c*", true}, // categories are not file names
        {"  \"Pumps", "\"Pumps", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CScriptedModal modal;
        CPIDRenameCatDlg dlg("Old");
        QueueScript(modal, [&](QDialog* d) {
            SetText(d, NAME, c.typed);
            ButtonOf(d, OK)->setFocus();
            Press(d, OK);
            // The trimmed text is put back into the edit even when the name is refused.
            EXPECT_EQ(TextOf(d, NAME), QString::fromStdString(c.name));
            if (!c.accepted) {
                EXPECT_EQ(FocusId(d), OK); // the focus stays where it was
            }
        });
        // A refused name leaves the dialog open at the end of the script, so the run gives
        // kStillOpen.
        EXPECT_EQ(ZaDoModal(&dlg), c.accepted ? QDialog::Accepted : kStillOpen);
        if (c.accepted) {
            EXPECT_TRUE(modal.boxes.empty());
            EXPECT_EQ(dlg.m_strName, c.name);
        } else {
            ASSERT_EQ(modal.boxes.size(), 1u);
            EXPECT_EQ(modal.boxes[0].text, "\" can't be the first character.");
            EXPECT_EQ(modal.boxes[0].caption, "Error");
            EXPECT_EQ(modal.boxes[0].icon, QMessageBox::Critical);
        }
    }
}

TEST_F(RenameCatDlgTest, CancelKeepsTheName) {
    CScriptedModal modal;
    CPIDRenameCatDlg dlg("Old");
    QueueScript(modal, [](QDialog* d) {
        SetText(d, NAME, "New");
        Press(d, CANCEL);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Rejected);
    // The member keeps the old name although the edit already held the new one.
    EXPECT_EQ(dlg.m_strName, "Old");
}

} // namespace
