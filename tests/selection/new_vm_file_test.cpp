// HalvoDoNewVMFile and the category dialog, driven from outside.
#include "dialogs/dialog_driver.h"
#include "dialogs/dialog_units.h"
#include "selection/sel_cat_dlg.h"
#include "selection/sel_fixture.h"
#include "tree/tree_menu.h"

#include <halvo/halvo.h>

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>

using ::testing::ElementsAre;

namespace {

// Drives the creation of a new model file from the outside: a test queues scripts for the modal
// dialogs, calls HalvoDoNewVMFile, then checks its return value, the two text buffers, the files
// on disk and the saved library tree. Scripts run in the order the dialogs open, first the New
// File dialog and then the category dialog, so they must be queued before the call that opens
// them. The fixture starts from a user library with two categories and one filed model, and shares
// its buffers and the modal recorder with the tests.
class NewVmFileTest : public CSelTest {
protected:
    void SetUp() override {
        CSelTest::SetUp();
        // Set before the library is saved, since the folders the tests read back, such as
        // user/VolMods, carry this name.
        m_kind = "VolMods";
        SaveLevels(Category("User VM Library", {Category("Pumps", {File("skid.nbs", "Pump skid", "P_SKID")}),
                                                Category("Exchangers")}),
                   Category("System VM Library"), {"skid.nbs"}, {"blank.nbs"});
        // Gives the template known contents, so a test can tell that a new file was copied from it
        // by reading "<blank/>" back.
        WriteText("sys/VolMods/blank.nbs", "<blank/>");
        RegisterFolders();
        // The two letters are markers: a buffer that still starts with 'p' or 'd' after a call was
        // not written to.
        Fill(m_path, 'p');
        Fill(m_description, 'd');
    }
    // A buffer of one character, terminated at its very end.
    static void Fill(char (&buffer)[300], char c) {
        std::memset(buffer, c, sizeof buffer);
        buffer[sizeof buffer - 1] = 0;
    }

    // Calls the short form, which takes no folder, extension or template. The default lengths of
    // 260 stay below the 300 bytes the buffers really have, so a test can pass a smaller length
    // and look at the bytes behind it.
    int RunShort(const char* component, int pathLength = 260, int descriptionLength = 260) {
        return HalvoDoNewVMFile(component, m_path, pathLength, m_description, descriptionLength);
    }
    // Lists the user folder's files by name, with capitals ahead of small letters, which is why
    // VMASTER.tbl stands before skid.nbs in the expected lists.
    QStringList UserFiles() const {
        return QDir(QString::fromStdString(UserFolder())).entryList(QDir::Files, QDir::Name);
    }
    // The category dialog's script: selects the item by its texts and presses OK.
    void FileUnder(const std::string& category) {
        // The category is captured by value because the script runs later, after this function has
        // returned.
        m_modal->dialogScripts.push_back([category](QDialog* dialog) {
            auto* tree = qobject_cast<CHalvoCtrl*>(FindControl(dialog, CPIDSelCatDlg::IDC_TREE));
            tree->expandAll();
            tree->setCurrentItem(Find(tree, category));
            Press(dialog, CPIDSelCatDlg::IDC_OK);
            // If OK did not close the dialog, the script reports it as still open instead of
            // passing on a result that was not set.
            return dialog->isVisible() ? kStillOpen : dialog->result();
        });
    }
    // Queues a category dialog that is dismissed at once. It must be queued before the OK press in
    // the New File dialog that opens it.
    void CancelCategory() {
        m_modal->dialogScripts.push_back([](QDialog* dialog) {
            Press(dialog, CPIDSelCatDlg::IDC_CANCEL);
            return dialog->result();
        });
    }
    static bool OkEnabled(const QDialog* dialog) { return ButtonOf(dialog, 1)->isEnabled(); }

    char m_path[300];
    char m_description[300];
};

// The first character of the code is dropped, the next three give the symbol and the rest the
// type, both trimmed. "E P  GEAR " splits into " P " and " GEAR ", which become "P" and "GEAR";
// "EH X " keeps its inner space as "H X". A null or too short code leaves the fields empty.
TEST_F(NewVmFileTest, SymbolAndTypeComeFromTheComponentCode) {
    const struct {
        const char* component;
        const char* symbol;
        const char* type;
    } cases[] = {{"EHEXSHELL", "HEX", "SHELL"},
                 {"EHEX", "HEX", ""},
                 {"E", "", ""},
                 {"", "", ""},
                 {nullptr, "", ""},
                 {"EH X ", "H X", ""},
                 {"E P  GEAR ", "P", "GEAR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component ? c.component : "(null)");
        // Capturing the loop variable by reference is sound here, because the script runs inside
        // the RunShort call of the same pass.
        QueueScript(*m_modal, [&](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "New File");
            EXPECT_EQ(TextOf(dialog, NAME), "");
            EXPECT_EQ(TextOf(dialog, DESCRIPTION), "");
            EXPECT_EQ(TextOf(dialog, SYMBOL), c.symbol);
            EXPECT_EQ(TextOf(dialog, TYPE), c.type);
            Press(dialog, CANCEL);
        });
        EXPECT_EQ(RunShort(c.component), 0);
    }
    // Seven cancelled runs have gone by, and neither buffer has lost its marker.
    EXPECT_EQ(m_path[0], 'p');
    EXPECT_EQ(m_description[0], 'd');
}

// The prefill does not cut a long type, so the user sees the whole text and decides how to shorten
// it. The check comes with OK, which shows a message and keeps the dialog open.
TEST_F(NewVmFileTest, ATypeTooLongIsPrefilledWholeAndRefusedUntilShortened) {
    QueueScript(*m_modal, [&](QDialog* dialog) {
        EXPECT_EQ(TextOf(dialog, TYPE), "SHELLANDTUBE");
        SetText(dialog, NAME, "Long");
        Press(dialog, OK);
        EXPECT_TRUE(dialog->isVisible());
        SetText(dialog, TYPE, "SHELL");
        Press(dialog, OK);
    });
    FileUnder("User Volumetric Model Libraries/Exchangers");
    EXPECT_EQ(RunShort("EHEXSHELLANDTUBE"), 1);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].caption, "Error - Type");
    // One New File dialog and one category dialog: the refused OK did not open a category dialog,
    // and the message box is counted apart in boxes.
    EXPECT_EQ(m_modal->dialogsRun, 2);
}

TEST_F(NewVmFileTest, TheNewFileIsMadeFromTheTemplateAndFiledUnderTheChosenCategory) {
    QueueScript(*m_modal, [](QDialog* dialog) {
        // The blanks around the name are there to be trimmed: the file is expected as NewHex.nbs.
        SetText(dialog, NAME, " NewHex ");
        SetText(dialog, DESCRIPTION, "New exchanger");
        Press(dialog, OK);
    });
    m_modal->dialogScripts.push_back([](QDialog* dialog) {
        EXPECT_EQ(GetControlId(dialog), 1022);
        EXPECT_EQ(dialog->windowTitle(), "SELECT A CATEGORY");
        auto* tree = qobject_cast<CHalvoCtrl*>(FindControl(dialog, CPIDSelCatDlg::IDC_TREE));
        // The tree shows its own heading for the root, while the saved file keeps the stored name
        // "User VM Library", as the check of VMASTER.tbl below shows.
        EXPECT_EQ(tree->GetRootItem()->text(0), "User Volumetric Model Libraries");
        EXPECT_EQ(tree->IsReadOnly(), 0);
        EXPECT_EQ(tree->GetLibraryKind(), 1);
        // The file is on disk already, so the tree lists it among all files.
        EXPECT_NE(Find(tree, "List of All Volumetric Model Library Files/NewHex"), nullptr);
        tree->expandAll();
        tree->setCurrentItem(Find(tree, "User Volumetric Model Libraries/Exchangers"));
        Press(dialog, CPIDSelCatDlg::IDC_OK);
        return dialog->result();
    });
    EXPECT_EQ(RunShort("EHEXSHELL"), 1);
    EXPECT_EQ(std::string(m_path), UserFolder() + "\\NewHex.nbs");
    EXPECT_EQ(std::string(m_description), "New exchanger");
    EXPECT_EQ(ReadText("user/VolMods/NewHex.nbs"), "<blank/>");
    // A saved line holds the description, the file name and the symbol and type joined by an
    // underscore, indented two blanks per level. "EHEXSHELL" therefore ends up as HEX_SHELL, two
    // levels down under Exchangers.
    EXPECT_THAT(SavedTree("user/VolMods/VMASTER.tbl"),
                ElementsAre("User VM Library||", "  Pumps||", "    Pump skid|skid.nbs|P_SKID",
                            "  Exchangers||", "    New exchanger|NewHex.nbs|HEX_SHELL"));
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(NewVmFileTest, CategoryOkIsEnabledOnTheRootAndCategoriesOnly) {
    QueueScript(*m_modal, [](QDialog* dialog) {
        SetText(dialog, NAME, "AtRoot");
        Press(dialog, OK);
    });
    m_modal->dialogScripts.push_back([](QDialog* dialog) {
        auto* tree = qobject_cast<CHalvoCtrl*>(FindControl(dialog, CPIDSelCatDlg::IDC_TREE));
        tree->expandAll();
        // The root is chosen when the dialog opens.
        EXPECT_EQ(tree->currentItem(), tree->GetRootItem());
        EXPECT_TRUE(OkEnabled(dialog));
        const struct {
            const char* item;
            bool enabled;
        } cases[] = {{"User Volumetric Model Libraries/Pumps", true},
                     {"User Volumetric Model Libraries/Pumps/skid", false},
                     {"List of All Volumetric Model Library Files", false},
                     {"List of All Volumetric Model Library Files/skid", false},
                     {"User Volumetric Model Libraries", true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.item);
            tree->setCurrentItem(Find(tree, c.item));
            EXPECT_EQ(OkEnabled(dialog), c.enabled);
            if (!c.enabled) {
                // Calls the handler directly, past the disabled button, to show that the handler
                // itself also refuses a file or the list of files.
                static_cast<CPIDSelCatDlg*>(dialog)->OnOK();
                EXPECT_TRUE(dialog->isVisible());
            }
        }
        // Enter on a category takes it.
        QTest::keyClick(tree, Qt::Key_Return);
        return dialog->isVisible() ? kStillOpen : dialog->result();
    });
    EXPECT_EQ(RunShort(""), 1);
    // With no description and an empty component code, the entry has an empty first field and a
    // bare underscore. It stands one level in, after the categories.
    EXPECT_THAT(SavedTree("user/VolMods/VMASTER.tbl"),
                ElementsAre("User VM Library||", "  Pumps||", "    Pump skid|skid.nbs|P_SKID",
                            "  Exchangers||", "  |AtRoot.nbs|_"));
}

TEST_F(NewVmFileTest, ACategoryMadeByRightClickTakesTheNewFile) {
    QueueScript(*m_modal, [](QDialog* dialog) {
        SetText(dialog, NAME, "Cooler");
        SetText(dialog, DESCRIPTION, "Air cooler");
        Press(dialog, OK);
    });
    m_modal->dialogScripts.push_back([this](QDialog* dialog) {
        auto* tree = qobject_cast<CHalvoCtrl*>(FindControl(dialog, CPIDSelCatDlg::IDC_TREE));
        dialog->resize(600, 600);
        // The click position is taken from the root's rectangle, so the items must be laid out
        // before it is asked for.
        tree->doItemsLayout();
        QTreeWidgetItem* root = tree->GetRootItem();
        // Right click on the root, "New", "Category...", named in its dialog.
        m_modal->menuChoices.push_back(ID_TREE_NEW_CATEGORY);
        QueueScript(*m_modal, [](QDialog* name) {
            EditOf(name, 1000)->setText("Coolers");
            Press(name, 1);
        });
        long result = 0;
        tree->OnRclickAt(tree->visualItemRect(root).center(), QPoint(), &result);
        // The new category becomes the current item, so OK can be pressed without selecting it
        // first.
        EXPECT_EQ(tree->currentItem()->text(0), "Coolers");
        EXPECT_TRUE(OkEnabled(dialog));
        Press(dialog, CPIDSelCatDlg::IDC_OK);
        return dialog->result();
    });
    EXPECT_EQ(RunShort("EHEXAIR"), 1);
    EXPECT_THAT(SavedTree("user/VolMods/VMASTER.tbl"),
                ElementsAre("User VM Library||", "  Pumps||", "    Pump skid|skid.nbs|P_SKID",
                            "  Exchangers||", "  Coolers||", "    Air cooler|Cooler.nbs|HEX_AIR"));
    // New File, the category dialog and the naming dialog opened from within it; the menu is not
    // counted.
    EXPECT_EQ(m_modal->dialogsRun, 3);
}

// Backing out of the category dialog returns to the New File dialog with its text and focus kept.
// The file already made is removed again, so a second OK with the same name does not run into it.
TEST_F(NewVmFileTest, ACancelledCategoryLeavesNoFileAndTheNextOkSucceeds) {
    QueueScript(*m_modal, [this](QDialog* dialog) {
        SetText(dialog, NAME, "Retry");
        SetText(dialog, DESCRIPTION, "Second try");
        EditOf(dialog, DESCRIPTION)->setFocus();
        const int focus = FocusId(dialog);
        // Queued from inside the running script, since the next OK press opens the category dialog
        // at once.
        CancelCategory();
        Press(dialog, OK);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(FocusId(dialog), focus);
        EXPECT_EQ(UserFiles(), (QStringList{"VMASTER.tbl", "skid.nbs"}));
        EXPECT_EQ(TextOf(dialog, NAME), "Retry");
        // The second attempt needs its own script, as the first one was used up by the cancelled
        // dialog.
        FileUnder("User Volumetric Model Libraries/Pumps");
        Press(dialog, OK);
    });
    EXPECT_EQ(RunShort("EPSKID"), 1);
    EXPECT_EQ(std::string(m_path), UserFolder() + "\\Retry.nbs");
    EXPECT_TRUE(m_modal->boxes.empty());
    EXPECT_EQ(UserFiles(), (QStringList{"Retry.nbs", "VMASTER.tbl", "skid.nbs"}));
    // "EPSKID" splits into PSK and ID, and the entry goes after the skid already in Pumps, ahead
    // of the next category.
    EXPECT_THAT(SavedTree("user/VolMods/VMASTER.tbl"),
                ElementsAre("User VM Library||", "  Pumps||", "    Pump skid|skid.nbs|P_SKID",
                            "    Second try|Retry.nbs|PSK_ID", "  Exchangers||"));
}

// The difference from the retry above is the final Cancel: the call returns 0 and the library
// reads as it did before.
TEST_F(NewVmFileTest, CancelLeavesNoFileAndBothBuffersUntouched) {
    QueueScript(*m_modal, [this](QDialog* dialog) {
        SetText(dialog, NAME, "Abandoned");
        CancelCategory();
        Press(dialog, OK);
        Press(dialog, CANCEL);
    });
    EXPECT_EQ(RunShort("EHEX"), 0);
    EXPECT_EQ(m_path[0], 'p');
    EXPECT_EQ(m_description[0], 'd');
    EXPECT_EQ(UserFiles(), (QStringList{"VMASTER.tbl", "skid.nbs"}));
    EXPECT_THAT(
        SavedTree("user/VolMods/VMASTER.tbl"),
        ElementsAre("User VM Library||", "  Pumps||", "    Pump skid|skid.nbs|P_SKID", "  Exchangers||"));
}

TEST_F(NewVmFileTest, BufferRules) {
    // Queues both dialogs for one successful run, so the calls below differ only in their buffers.
    // The inner script captures the name by value because it outlives this call.
    const auto make = [this](const std::string& name) {
        QueueScript(*m_modal, [name](QDialog* dialog) {
            SetText(dialog, NAME, QString::fromStdString(name));
            SetText(dialog, DESCRIPTION, "Exchanger bundle");
            Press(dialog, OK);
        });
        FileUnder("User Volumetric Model Libraries/Exchangers");
    };
    // A short description buffer is cut; one of length 0 is left alone.
    make("A");
    // The length counts the terminator: 5 leaves room for "Exch" and the closing zero, and the
    // byte behind them, index 5, keeps its marker.
    EXPECT_EQ(RunShort("EHEX", 260, 5), 1);
    EXPECT_EQ(std::string(m_description), "Exch");
    EXPECT_EQ(m_description[5], 'd');
    // Restores the marker the previous run overwrote, or the check for an untouched buffer would
    // mean nothing.
    Fill(m_description, 'd');
    make("B");
    EXPECT_EQ(RunShort("EHEX", 260, 0), 1);
    EXPECT_EQ(m_description[0], 'd');
    make("C");
    // A null description buffer is accepted even with a length of 260, and the path is still
    // delivered.
    EXPECT_EQ(HalvoDoNewVMFile("EHEX", m_path, 260, nullptr, 260), 1);
    EXPECT_EQ(std::string(m_path), UserFolder() + "\\C.nbs");
    // A short path buffer is cut and still reports success.
    make("D");
    EXPECT_EQ(RunShort("EHEX", 4), 1);
    EXPECT_EQ(std::string(m_path), UserFolder().substr(0, 3));
    // No path buffer, or no room: 0 before any dialog.
    const int run = m_modal->dialogsRun;
    EXPECT_EQ(HalvoDoNewVMFile("EHEX", nullptr, 260, m_description, 260), 0);
    EXPECT_EQ(RunShort("EHEX", 0), 0);
    EXPECT_EQ(HalvoDoNewVMFile(UserFolder().c_str(), "nbs", "", "", "EHEX", m_path, -1, nullptr, 0), 0);
    EXPECT_EQ(m_modal->dialogsRun, run);
    // D.nbs is there as well: cutting the returned path does not affect the file that was made.
    EXPECT_EQ(UserFiles(), (QStringList{"A.nbs", "B.nbs", "C.nbs", "D.nbs", "VMASTER.tbl", "skid.nbs"}));
}

// The folder, extension and template come from the arguments here, so the file is Odd.vm with the
// contents of empty.vm and not of the system folder's blank.nbs.
TEST_F(NewVmFileTest, TheLongFormUsesItsFolderExtensionAndTemplate) {
    WriteText("templates/empty.vm", "<empty/>");
    const std::string folder = WinPath("user/VolMods");
    QueueScript(*m_modal, [](QDialog* dialog) {
        SetText(dialog, NAME, "Odd");
        Press(dialog, OK);
    });
    FileUnder("User Volumetric Model Libraries");
    EXPECT_EQ(HalvoDoNewVMFile(folder.c_str(), "vm", WinPath("templates/empty.vm").c_str(), "unread", "EX",
                               m_path, 260, m_description, 260),
              1);
    EXPECT_EQ(std::string(m_path), folder + "\\Odd.vm");
    EXPECT_EQ(ReadText("user/VolMods/Odd.vm"), "<empty/>");
    // The entry names the file that was made.
    EXPECT_EQ(SavedTree("user/VolMods/VMASTER.tbl").back(), "  |Odd.vm|X_");

    // A missing template is reported and no category is asked for.
    QueueScript(*m_modal, [](QDialog* dialog) {
        SetText(dialog, NAME, "Nothing");
        Press(dialog, OK);
        // The failed copy leaves the New File dialog open, so the script has to cancel it to end
        // the call.
        EXPECT_TRUE(dialog->isVisible());
        Press(dialog, CANCEL);
    });
    EXPECT_EQ(HalvoDoNewVMFile(folder.c_str(), "nbs", WinPath("templates/none.nbs").c_str(), "", "", m_path,
                               260, m_description, 260),
              0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    // Messages show native paths.
    EXPECT_EQ(m_modal->boxes[0].text,
              QString::fromStdString("Template file \"" + Path("templates/none.nbs") + "\" is not found."));
    // Two dialogs from the first call and one from the second, which stopped before the category
    // dialog.
    EXPECT_EQ(m_modal->dialogsRun, 3);
}

} // namespace

TEST_F(NewVmFileTest, AUserLibraryWithoutItsTreeFileGetsOneWithTheNewFile) {
    // Removed after SetUp has saved it, so the folder still holds skid.nbs but no longer a library
    // file.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Path("user/VolMods/VMASTER.tbl"))));
    QueueScript(*m_modal, [](QDialog* dialog) {
        SetText(dialog, NAME, "First");
        SetText(dialog, DESCRIPTION, "First model");
        Press(dialog, OK);
    });
    m_modal->dialogScripts.push_back([](QDialog* dialog) {
        auto* tree = qobject_cast<CHalvoCtrl*>(FindControl(dialog, CPIDSelCatDlg::IDC_TREE));
        // The folder's files stand where the root will be; OK files the new one there.
        EXPECT_EQ(tree->currentItem(), tree->GetRootItem());
        EXPECT_TRUE(OkEnabled(dialog));
        Press(dialog, CPIDSelCatDlg::IDC_OK);
        return dialog->isVisible() ? kStillOpen : dialog->result();
    });
    EXPECT_EQ(RunShort("EHEX"), 1);
    EXPECT_TRUE(m_modal->boxes.empty());
    EXPECT_EQ(ReadText("user/VolMods/First.nbs"), "<blank/>");
    // The root line takes the tree's own heading, as there is no stored name to keep. The older
    // skid.nbs gets no entry although it is still in the folder.
    EXPECT_THAT(SavedTree("user/VolMods/VMASTER.tbl"),
                ElementsAre("User Volumetric Model Libraries||", "  First model|First.nbs|HEX_"));
}

// Unlike a missing library file, an unreadable one is not replaced: its text must survive
// unchanged, and the new model file is removed again.
TEST_F(NewVmFileTest, ALibraryFileThatCannotBeReadTakesNoFileAndReportsNoSuccess) {
    WriteText("user/VolMods/VMASTER.tbl", "not a tree file\n");
    QueueScript(*m_modal, [this](QDialog* dialog) {
        SetText(dialog, NAME, "Lost");
        // Queued here, before OK is pressed, because that press opens the category dialog while
        // this script is still running.
        m_modal->dialogScripts.push_back([](QDialog* categories) {
            auto* tree = qobject_cast<CHalvoCtrl*>(FindControl(categories, CPIDSelCatDlg::IDC_TREE));
            tree->setCurrentItem(tree->GetRootItem());
            Press(categories, CPIDSelCatDlg::IDC_OK);
            // The tree has said why; the file was not filed, so the dialog stays.
            EXPECT_TRUE(categories->isVisible());
            Press(categories, CPIDSelCatDlg::IDC_CANCEL);
            return categories->result();
        });
        Press(dialog, OK);
        EXPECT_TRUE(dialog->isVisible());
        Press(dialog, CANCEL);
    });
    EXPECT_EQ(RunShort("EHEX"), 0);
    EXPECT_EQ(m_path[0], 'p');
    // One message for the whole run: the New File dialog adds none of its own after the category
    // dialog is cancelled.
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].caption, "Error");
    EXPECT_EQ(UserFiles(), (QStringList{"VMASTER.tbl", "skid.nbs"}));
    EXPECT_EQ(ReadText("user/VolMods/VMASTER.tbl"), "not a tree file\n");
}

// An empty folder setting stops the short form with a message before a dialog opens. The long form
// does the same for an empty, blank or null folder argument.
TEST_F(NewVmFileTest, WithoutAUserFolderNoFileIsAskedForAndNothingIsMade) {
    // Nothing may land in the root folder or the working folder instead.
    SetSetting("Suite.ini", "InstallDirs", "VolModsDir", "");
    EXPECT_EQ(RunShort("EHEX"), 0);
    EXPECT_EQ(m_modal->dialogsRun, 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].caption, "Error");
    EXPECT_EQ(m_path[0], 'p');
    EXPECT_EQ(m_description[0], 'd');
    // The cast gives the null the type const char*; a bare nullptr has a type of its own, and the
    // list's element type could not be deduced.
    for (const char* folder : {static_cast<const char*>(""), " ", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(HalvoDoNewVMFile(folder, "nbs", (SysFolder() + "\\blank.nbs").c_str(), "", "EHEX", m_path, 260,
                                   m_description, 260),
                  0);
    }
    EXPECT_EQ(m_modal->dialogsRun, 0);
    // One message from the short form and one from each of the three long calls.
    EXPECT_EQ(m_modal->boxes.size(), 4u);
}
