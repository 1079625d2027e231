// The chooser driven from outside, through the exported functions.
#include "common/selection_driver.h"
#include "dialogs/dialog_units.h"
#include "selection/sel_dlg.h"
#include "selection/sel_fixture.h"

#include <halvo/halvo.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstring>

namespace {

using CLongForm = int (*)(const char*, const char*, const char*, const char*, const char*, char*, int);

// Each test drives a real chooser dialog: Run queues a script for the modal loop and then calls an
// exported function, so the script's checks happen inside that call and the tests look at the
// return value and m_buffer afterwards.
class SelDlgTest : public CSelTest {
protected:
    // Runs the long form with a script; the buffer starts as 'x' characters.
    int Run(CLongForm form, const char* component, std::function<int(QDialog*)> script, int length = 260) {
        // The 'x' fill tells bytes the call wrote from bytes it left alone. After a call with
        // length 8, for example, m_buffer[8] must still be 'x'.
        std::memset(m_buffer, 'x', sizeof m_buffer);
        // This last zero keeps std::string(m_buffer) within the array even when the call writes
        // nothing.
        m_buffer[sizeof m_buffer - 1] = 0;
        // A null script queues nothing; it is meant for calls that must return before a dialog
        // opens.
        if (script)
            m_modal->dialogScripts.push_back(std::move(script));
        // The length is what the caller claims, not the real size, so tests can pass 1, 8, 0 or
        // -1. It must not exceed the 300 bytes of m_buffer.
        return form(UserMaster().c_str(), SysMaster().c_str(), UserFolder().c_str(), SysFolder().c_str(),
                    component, m_buffer, length);
    }
    // The id has to belong to a QLabel in the dialog, because the cast result is used without a
    // null check.
    static QString Text(const QDialog* dialog, int id) {
        return qobject_cast<QLabel*>(FindControl(dialog, id))->text();
    }
    static bool OkEnabled(const QDialog* dialog) {
        return qobject_cast<QPushButton*>(FindControl(dialog, CPIDSelDlg::IDC_OK))->isEnabled();
    }

    // Larger than the default length of 260, so there are bytes past the claimed end to look at.
    char m_buffer[300];
};

TEST_F(SelDlgTest, OkIsEnabledOnAFileOnlyAndTheResultIsTheFolderAndTheKey) {
    MakeStandardLevels();
    // The casts pick the long overload, since both names also have a form with three parameters.
    // Both functions get the same Drawings folders and must behave alike: the folder decides the
    // kind, not the function called.
    for (CLongForm form : {CLongForm(&HalvoDoSelection), CLongForm(&HalvoDoSelectionVM)}) {
        // Set at the end of the script. Without it, a dialog that did not run would skip the
        // checks inside the script unnoticed.
        bool checked = false;
        const int result = Run(form, "EHEXSHELL", [&](QDialog* dialog) {
            CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
            EXPECT_EQ(GetControlId(dialog), 1006);
            // EHEXSHELL gives HEX: the first character is dropped and the next three are kept.
            EXPECT_EQ(dialog->windowTitle(), "Selection - [HEX]");
            EXPECT_EQ(Text(dialog, CPIDSelDlg::IDC_PROMPT), "Select a P&ID file");
            EXPECT_EQ(Text(dialog, CPIDSelDlg::IDC_SELECTED_FILE), "");
            EXPECT_FALSE(OkEnabled(dialog));
            tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers"));
            EXPECT_EQ(Text(dialog, CPIDSelDlg::IDC_SELECTED_FILE), "Exchangers");
            EXPECT_FALSE(OkEnabled(dialog));
            tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers/Hex"));
            // The label shows the path with a forward slash, while the buffer below gets the
            // folder, a backslash and the key.
            EXPECT_EQ(Text(dialog, CPIDSelDlg::IDC_SELECTED_FILE),
                      QString::fromStdString(SysFolder() + "/Hex.xml"));
            EXPECT_TRUE(OkEnabled(dialog));
            checked = true;
            // Shared passes the HEX filter through its code HEX_TEMA. Both levels hold that title
            // and the user's entry wins, so the result lies in the user folder.
            return ChooseSelectionFile(dialog, "Shared.xml");
        });
        EXPECT_TRUE(checked);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(std::string(m_buffer), UserFolder() + "\\Shared.xml");
    }
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(SelDlgTest, PromptAndRootFollowTheSystemFolderName) {
    // The kind is matched ignoring case. A name that is neither of the two known kinds gets the
    // general prompt, with a capital F in File, and a root without text.
    const struct {
        const char* kind;
        const char* prompt;
        const char* root;
    } cases[] = {{"VolMods", "Select a Volumetric Model file", "Volumetric Model Library"},
                 {"VOLMODS", "Select a Volumetric Model file", "Volumetric Model Library"},
                 {"Drawings", "Select a P&ID file", "P&ID Library"},
                 {"drawings", "Select a P&ID file", "P&ID Library"},
                 {"Models", "Select a P&ID File", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MakeStandardLevels(c.kind);
        // The VM function runs for all the kinds, so the Drawings rows show that it does not force
        // the volumetric texts. For VOLMODS the fixture, which compares exactly, writes MASTER.tbl
        // and .xml files, yet the dialog still shows the volumetric texts.
        Run(&HalvoDoSelectionVM, "E", [&](QDialog* dialog) {
            EXPECT_EQ(Text(dialog, CPIDSelDlg::IDC_PROMPT), c.prompt);
            EXPECT_EQ(SelectionTreeOf(dialog)->topLevelItem(0)->text(0), c.root);
            // The component E has nothing after its first character, so the filter code between
            // the brackets is empty.
            EXPECT_EQ(dialog->windowTitle(), "Selection - []");
            return CancelSelection(dialog);
        });
    }
}

TEST_F(SelDlgTest, ASystemFolderWithoutSeparatorIsTakenWholeAsTheKind) {
    MakeStandardLevels();
    // Queued by hand because Run would pass SysFolder(), and this test needs a system folder of
    // its own.
    m_modal->dialogScripts.push_back([](QDialog* dialog) {
        EXPECT_EQ(qobject_cast<QLabel*>(FindControl(dialog, CPIDSelDlg::IDC_PROMPT))->text(),
                  "Select a Volumetric Model file");
        return CancelSelection(dialog);
    });
    char buffer[16] = "untouched";
    // The master files still come from the Drawings folders. The bare name VolMods alone makes the
    // prompt volumetric.
    EXPECT_EQ(HalvoDoSelection(UserMaster().c_str(), SysMaster().c_str(), UserFolder().c_str(), "VolMods", "",
                               buffer, sizeof buffer),
              0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(m_modal->dialogsRun, 1);
}

TEST_F(SelDlgTest, BufferRulesAndCancel) {
    MakeStandardLevels();
    // A buffer of one character receives the empty text.
    EXPECT_EQ(Run(&HalvoDoSelection, "", SelectionChoosing("Pump.xml"), 1), 1);
    // The single byte goes to the terminator, and the call still returns 1.
    EXPECT_EQ(m_buffer[0], 0);
    EXPECT_EQ(m_buffer[1], 'x');
    // A short buffer is cut and still reports success.
    EXPECT_EQ(Run(&HalvoDoSelection, "", SelectionChoosing("Pump.xml"), 8), 1);
    // Length 8 leaves seven characters and the terminator at index 7, so index 8 must keep its
    // 'x'.
    EXPECT_EQ(std::string(m_buffer), UserFolder().substr(0, 7));
    EXPECT_EQ(m_buffer[8], 'x');
    // Cancel leaves the buffer untouched.
    EXPECT_EQ(Run(&HalvoDoSelectionVM, "", SelectionCancelling()), 0);
    EXPECT_EQ(m_buffer[0], 'x');
    // Three dialogs so far; the calls below must leave this count as it is.
    EXPECT_EQ(m_modal->dialogsRun, 3);

    // No buffer, or no room: 0 before any dialog.
    for (int length : {0, -1}) {
        EXPECT_EQ(Run(&HalvoDoSelection, "", nullptr, length), 0);
        EXPECT_EQ(Run(&HalvoDoSelectionVM, "", nullptr, length), 0);
    }
    // The null buffer is tried with the short form and then the long one, each with a length that
    // would otherwise do.
    EXPECT_EQ(HalvoDoSelection("", nullptr, 260), 0);
    EXPECT_EQ(HalvoDoSelectionVM(UserMaster().c_str(), SysMaster().c_str(), "", "", "", nullptr, 260), 0);
    EXPECT_EQ(m_modal->dialogsRun, 3);
    EXPECT_EQ(m_buffer[0], 'x');
}

TEST_F(SelDlgTest, MissingFilesCanBeChosen) {
    MakeStandardLevels();
    // Lost is listed in the system tree with the code HEX_LOST, so it passes the filter, but
    // MakeStandardLevels writes no such file to disk.
    EXPECT_EQ(Run(&HalvoDoSelection, "EHEX", SelectionChoosing("Lost.xml")), 1);
    EXPECT_EQ(std::string(m_buffer), SysFolder() + "\\Lost.xml");
}

TEST_F(SelDlgTest, OkWithoutAFileSaysTheSelectionIsInvalid) {
    MakeStandardLevels();
    Run(&HalvoDoSelection, "", [](QDialog* dialog) {
        auto* chooser = static_cast<CPIDSelDlg*>(dialog);
        // OnOK is called directly because the OK button is disabled without a file, so a click
        // would not get here. The first call has no selection and the second has a category, which
        // makes the two boxes counted below.
        chooser->OnOK();
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        tree->setCurrentItem(Find(tree, "P&ID Library/Pumps"));
        chooser->OnOK();
        EXPECT_TRUE(dialog->isVisible());
        return CancelSelection(dialog);
    });
    ASSERT_EQ(m_modal->boxes.size(), 2u);
    for (const CRecordedBox& box : m_modal->boxes) {
        EXPECT_EQ(box.text, "The selection is invalid. You should select a file.");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
    }
}

TEST_F(SelDlgTest, DoubleClickOrEnterOnAFileChoosesItAndOnACategoryOpensIt) {
    MakeStandardLevels();
    EXPECT_EQ(Run(&HalvoDoSelection, "",
                  [](QDialog* dialog) {
                      CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
                      QTreeWidgetItem* tanks = Find(tree, "P&ID Library/Tanks");
                      tree->setCurrentItem(tanks);
                      tree->setFocus();
                      QTest::keyClick(tree, Qt::Key_Return);
                      EXPECT_TRUE(tanks->isExpanded());
                      EXPECT_TRUE(dialog->isVisible());
                      tree->setCurrentItem(Find(tree, "P&ID Library/Tanks/Tank"));
                      QTest::keyClick(tree, Qt::Key_Return);
                      // Enter on a file should have closed the dialog, so its own result is passed
                      // on; -1 marks a dialog that stayed open.
                      return dialog->isVisible() ? -1 : dialog->result();
                  }),
              1);
    EXPECT_EQ(std::string(m_buffer), UserFolder() + "\\Tank.xml");

    EXPECT_EQ(Run(&HalvoDoSelection, "",
                  [](QDialog* dialog) {
                      CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
                      dialog->resize(900, 700);
                      QTreeWidgetItem* gear = Find(tree, "P&ID Library/Pumps/Gear");
                      // The row's rectangle is usable only once its parents are open, the layout
                      // is done and the row is scrolled into view. It is in viewport coordinates,
                      // which is why the clicks go to the viewport.
                      tree->expandAll();
                      tree->doItemsLayout();
                      tree->scrollToItem(gear);
                      const QPoint at = tree->visualItemRect(gear).center();
                      // A double click is a click, then a second press as a double click.
                      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                      return dialog->isVisible() ? -1 : dialog->result();
                  }),
              1);
    EXPECT_EQ(std::string(m_buffer), SysFolder() + "\\Gear.xml");
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(SelDlgTest, ShortFormsReadTheInstalledNativeFolders) {
    for (const char* kind : {"Drawings", "VolMods"}) {
        SCOPED_TRACE(kind);
        MakeStandardLevels(kind);
        RegisterFolders();
        const bool vm = m_kind == "VolMods";
        // Capturing by reference is fine here: the script runs during the call below, while vm is
        // still in scope.
        m_modal->dialogScripts.push_back([&](QDialog* dialog) {
            EXPECT_EQ(qobject_cast<QLabel*>(FindControl(dialog, CPIDSelDlg::IDC_PROMPT))->text(),
                      vm ? "Select a Volumetric Model file" : "Select a P&ID file");
            EXPECT_EQ(SelectionTreeOf(dialog)->topLevelItem(0)->text(0),
                      vm ? "Volumetric Model Library" : "P&ID Library");
            // EP gives the filter code P, which Gear passes through P_GEAR.
            EXPECT_EQ(dialog->windowTitle(), "Selection - [P]");
            return ChooseSelectionFile(dialog, vm ? "Gear.nbs" : "Gear.xml");
        });
        char buffer[260];
        // The short forms take no folders, so the result can lie in SysFolder() only if they read
        // the settings written by RegisterFolders.
        const int result = vm ? HalvoDoSelectionVM("EP", buffer, sizeof buffer)
                              : HalvoDoSelection("EP", buffer, sizeof buffer);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(std::string(buffer), SysFolder() + (vm ? "\\Gear.nbs" : "\\Gear.xml"));
    }
}

} // namespace
