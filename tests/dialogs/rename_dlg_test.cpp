/*
 * Tests the rename dialog on a real file: OK trims the fields, checks them in a fixed order,
 * renames the file last and then hands the values back in the dialog's members. A refusal shows
 * one box, moves the focus to the field at fault and leaves both the dialog and the disk as they
 * were. Other tests cover the flags that make fields writable, a file that is missing or vanishes,
 * values that are too long, and the pick lists. Each test queues a script before ZaDoModal runs
 * it, and then looks at the result, the boxes and the folder.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "dialog_driver.h"
#include "dialogs/rename_dlg.h"
#include "dialogs/symbols_dlg.h"
#include "platform/file_system.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The tables fill this by position, so the order of the members matters.
struct CFields {
    QString name, description, symbol, type;
};

void Fill(const QDialog* d, const CFields& f) {
    SetText(d, NAME, f.name);
    SetText(d, DESCRIPTION, f.description);
    SetText(d, SYMBOL, f.symbol);
    SetText(d, TYPE, f.type);
}

// Starts each test with lib\Pump.xml as the file to rename; its content lets a test follow the
// file under a new name.
class RenameDlgTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        MakeFolder("lib");
        WriteText("lib/Pump.xml", "pump drawing");
    }

    // The dialog as the rename command opens it on lib\Pump.xml.
    std::string PumpPath() const { return WinPath("lib\\Pump.xml"); }

    QStringList Library() const { return QDir(QString::fromStdString(Path("lib"))).entryList(QDir::Files); }

    // Shared by all runs of a test: boxes add up until a test clears them, and pick list scripts
    // are queued here while another script is running.
    CScriptedModal m_modal;
};

TEST_F(RenameDlgTest, OkTrimsEveryFieldWritesItBackAndRenamesOnce) {
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
    // The constructor takes the path apart: the extension keeps its dot and the folder keeps its
    // trailing backslash, so folder, name and extension join without anything added between them.
    EXPECT_EQ(dlg.m_strName, "Pump");
    EXPECT_EQ(dlg.m_strExtension, ".xml");
    EXPECT_EQ(dlg.m_strFolder, WinPath("lib\\"));

    QueueScript(m_modal, [&](QDialog* d) {
        EXPECT_EQ(TextOf(d, NAME), "Pump");
        EXPECT_EQ(TextOf(d, DESCRIPTION), "Pump");
        // Each field has white space at its ends, and two have a quote that is not the first
        // character, which is allowed.
        Fill(d, {"  Valve\t", " Gate \"A\" valve  ", " V\" ", "\t GATE  "});
        EXPECT_EQ(Library(), QStringList{"Pump.xml"}); // nothing on disk before OK
        Press(d, OK);
        // The trimmed texts also go back into the edits, not just into the members.
        EXPECT_EQ(TextOf(d, NAME), "Valve");
        EXPECT_EQ(TextOf(d, DESCRIPTION), "Gate \"A\" valve");
        EXPECT_EQ(TextOf(d, SYMBOL), "V\"");
        EXPECT_EQ(TextOf(d, TYPE), "GATE");
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    EXPECT_TRUE(m_modal.boxes.empty());
    EXPECT_EQ(dlg.windowTitle(), "Rename");
    EXPECT_EQ(dlg.m_strName, "Valve");
    EXPECT_EQ(dlg.m_strDescription, "Gate \"A\" valve");
    EXPECT_EQ(dlg.m_strSymbol, "V\"");
    EXPECT_EQ(dlg.m_strType, "GATE");
    EXPECT_EQ(Library(), QStringList{"Valve.xml"});
    // The old content under the new name shows that the file was moved and not created afresh.
    EXPECT_EQ(ReadText("lib/Valve.xml"), "pump drawing");
}

TEST_F(RenameDlgTest, EachRefusalShowsItsMessageCaptionAndFocus) {
    WriteText("lib/Valve.xml", "valve drawing");
    const QString nine = "A filename cannot contain any of the following characters:\n\t\\ / : * ? \" < > |";
    // The blank names show that trimming comes before the empty check. " VALVE " is trimmed and
    // then clashes with Valve.xml, because names are compared without regard to letter case, and
    // the message quotes the name as typed. The two quote cases keep the name "Pump", the file's
    // own, which does not count as taken.
    const struct {
        CFields fields;
        QString text, caption;
        int focus;
    } cases[] = {
        {{" \t ", "", "", ""}, "Filename cannot be empty.", "Error", NAME},
        {{"", "d", "", ""}, "Filename cannot be empty.", "Error", NAME},
        {{"P:1", "", "", ""}, nine, "Error", NAME},
        {{"a/b", "", "", ""}, nine, "Error", NAME},
        {{"a\\b", "", "", ""}, nine, "Error", NAME},
        {{"a*", "", "", ""}, nine, "Error", NAME},
        {{"a?", "", "", ""}, nine, "Error", NAME},
        {{"say \"x\"", "", "", ""}, nine, "Error", NAME},
        {{"<a", "", "", ""}, nine, "Error", NAME},
        {{"a>", "", "", ""}, nine, "Error", NAME},
        {{"a|b", "", "", ""}, nine, "Error", NAME},
        {{" VALVE ", "", "", ""}, "There is already a file named \"VALVE\".", "Error", NAME},
        {{"Pump", "  \"Pump\"", "", ""},
         "\" can't be the first character.",
         "Error - Description",
         DESCRIPTION},
        {{"Pump", "Pump", " \"P", ""}, "\" can't be the first character.", "Error - Symbol", SYMBOL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.name.toStdString() + " / " + c.text.toStdString());
        m_modal.boxes.clear();
        CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
        QueueScript(m_modal, [&](QDialog* d) {
            Fill(d, c.fields);
            // With the focus on OK first, finding it on the expected field proves that the refusal
            // moved it.
            ButtonOf(d, OK)->setFocus();
            Press(d, OK);
            EXPECT_EQ(FocusId(d), c.focus);
        });
        EXPECT_EQ(ZaDoModal(&dlg), kStillOpen);
        ASSERT_EQ(m_modal.boxes.size(), 1u);
        EXPECT_EQ(m_modal.boxes[0].text, c.text);
        EXPECT_EQ(m_modal.boxes[0].caption, c.caption);
        EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Critical);
        // Both files are still there under their own names, so no refusal touched the disk.
        EXPECT_EQ(Library(), (QStringList{"Pump.xml", "Valve.xml"}));
    }
}

TEST_F(RenameDlgTest, NamesWithNumberSignsAndDotsAreAccepted) {
    for (const char* name : {"# (2) of Pump", "Pump.old", ".Pump", "Pump."}) {
        SCOPED_TRACE(name);
        // The round before renamed and then removed the file, so it has to be written again.
        WriteText("lib/Pump.xml", "pump drawing");
        CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
        QueueScript(m_modal, [&](QDialog* d) {
            SetText(d, NAME, name);
            Press(d, OK);
        });
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
        // The extension is always added to what was typed: "Pump.old" becomes "Pump.old.xml" and
        // "Pump." becomes "Pump..xml".
        EXPECT_TRUE(FileExists(std::string("lib/") + name + ".xml"));
        EXPECT_FALSE(FileExists("lib/Pump.xml"));
        ASSERT_TRUE(CFileSystem::RemoveFile(Path(std::string("lib/") + name + ".xml").c_str()));
    }
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(RenameDlgTest, ChecksRunInOrderAndTheRenameWaitsForTheLast) {
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
    std::vector<std::pair<QString, int>> seen; // caption and focus after each OK
    QueueScript(m_modal, [&](QDialog* d) {
        // Name, description and symbol are all wrong at once, so the box that appears shows which
        // check comes first. The type is fine apart from its spaces.
        Fill(d, {"Valve:1", "\"Valve", "\"V", " GATE "});
        // Records one refused OK. A press that shows no box is stored with an empty caption, so an
        // older box is not mistaken for a new one.
        auto ok = [&] {
            const size_t before = m_modal.boxes.size();
            Press(d, OK);
            seen.emplace_back(m_modal.boxes.size() > before ? m_modal.boxes.back().caption : QString(),
                              FocusId(d));
            EXPECT_EQ(Library(), QStringList{"Pump.xml"});
        };
        ok();
        SetText(d, NAME, "Valve");
        ok();
        SetText(d, DESCRIPTION, "Valve");
        ok();
        SetText(d, SYMBOL, "V");
        // Pressed directly, because the helper expects Pump.xml to be still in place and this OK
        // renames it.
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    // Each repaired field lets OK get one check further: name, then description, then symbol.
    const std::vector<std::pair<QString, int>> expected = {
        {"Error", NAME}, {"Error - Description", DESCRIPTION}, {"Error - Symbol", SYMBOL}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(m_modal.boxes.size(), 3u);
    EXPECT_EQ(Library(), QStringList{"Valve.xml"});
    EXPECT_EQ(dlg.m_strType, "GATE");
}

// The new name matches the file's own when case is ignored, so the taken check must leave the file
// itself out.
TEST_F(RenameDlgTest, ALetterCaseChangeGivesTheFileThoseLetters) {
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
    QueueScript(m_modal, [&](QDialog* d) {
        SetText(d, NAME, "PUMP");
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strName, "PUMP");
    // The listing gives the letters as stored on disk, so this fails if the rename was skipped as
    // no change.
    EXPECT_EQ(Library(), QStringList{"PUMP.xml"});
    EXPECT_EQ(ReadText("lib/PUMP.xml"), "pump drawing");
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(RenameDlgTest, ANameThatDiffersOnlyInCaseFromAnotherFileIsTaken) {
    // Needs a file system that tells letter case apart; on another one this would overwrite
    // Pump.xml instead of adding a second file.
    WriteText("lib/PUMP.xml", "the other pump");
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
    QueueScript(m_modal, [&](QDialog* d) {
        SetText(d, NAME, "PUMP");
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&dlg), kStillOpen);
    ASSERT_EQ(m_modal.boxes.size(), 1u);
    EXPECT_EQ(m_modal.boxes[0].text, "There is already a file named \"PUMP\".");
    EXPECT_EQ(ReadText("lib/PUMP.xml"), "the other pump");
    EXPECT_TRUE(FileExists("lib/Pump.xml"));
}

TEST_F(RenameDlgTest, AFailedRenameNamesTheOldPathAndKeepsTheDialogOpen) {
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
    QueueScript(m_modal, [&](QDialog* d) {
        // The file goes away while the dialog is open.
        ASSERT_TRUE(CFileSystem::RemoveFile(Path("lib/Pump.xml").c_str()));
        SetText(d, NAME, "Valve");
        SetText(d, DESCRIPTION, "Valve");
        ButtonOf(d, OK)->setFocus();
        Press(d, OK);
        // The checks on the fields pass and the rename itself fails, yet the focus goes to the
        // name as it does for a refused name.
        EXPECT_EQ(FocusId(d), NAME);
    });
    EXPECT_EQ(ZaDoModal(&dlg), kStillOpen);
    ASSERT_EQ(m_modal.boxes.size(), 1u);
    // The message names the path of the file that was to be renamed, written with forward slashes,
    // not the new name.
    EXPECT_EQ(m_modal.boxes[0].text, QString("File \"%1\" is not found.").arg(Path("lib/Pump.xml").c_str()));
    EXPECT_EQ(m_modal.boxes[0].caption, "Error");
    EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(Library().isEmpty());
}

// True means that a field can be written or that a pick button is enabled.
struct CEditState {
    bool name, description, symbol, type, pickSymbol, pickType;
    bool operator==(const CEditState& o) const {
        return name == o.name && description == o.description && symbol == o.symbol && type == o.type &&
               pickSymbol == o.pickSymbol && pickType == o.pickType;
    }
};

CEditState StateOf(const QDialog* d) {
    // The order follows the members of CEditState; a swapped pair would compile and compare the
    // wrong fields.
    return {!EditOf(d, NAME)->isReadOnly(),        !EditOf(d, DESCRIPTION)->isReadOnly(),
            !EditOf(d, SYMBOL)->isReadOnly(),      !EditOf(d, TYPE)->isReadOnly(),
            ButtonOf(d, PICK_SYMBOL)->isEnabled(), ButtonOf(d, PICK_TYPE)->isEnabled()};
}

TEST_F(RenameDlgTest, FlagsDecideWhichFieldsAreWritable) {
    // Each pick button follows the field it fills: the symbol flag enables one and the type flag
    // the other. View-only has no effect when all the edit flags are set with it.
    const struct {
        int flags;
        CEditState state;
    } cases[] = {
        {RENAME_EDIT_ALL, {true, true, true, true, true, true}},
        {RENAME_EDIT_ALL | RENAME_VIEW_ONLY, {true, true, true, true, true, true}},
        {RENAME_EDIT_NAME, {true, false, false, false, false, false}},
        {RENAME_EDIT_DESCRIPTION | RENAME_EDIT_TYPE, {false, true, false, true, false, true}},
        {RENAME_EDIT_SYMBOL, {false, false, true, false, true, false}},
        {0, {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", c.flags, "Rename");
        QueueScript(m_modal, [&](QDialog* d) {
            // Compared with operator== inside EXPECT_TRUE, so a failure prints no values; the
            // trace of the flags tells which case it was.
            EXPECT_TRUE(StateOf(d) == c.state);
            EXPECT_TRUE(ButtonOf(d, OK)->isVisible());
            EXPECT_TRUE(ButtonOf(d, PICK_SYMBOL)->isVisible());
            EXPECT_EQ(ButtonOf(d, CANCEL)->text(), "Cancel");
            Press(d, OK);
        });
        // OK is accepted even when nothing is writable, and an unchanged name raises no complaint
        // about its own file.
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    }
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(RenameDlgTest, ViewOnlyShowsReadOnlyFieldsAndCloseWhereOkWas) {
    // Filled by a run with writable fields, whose OK button is visible and laid out, and compared
    // with Close in the runs below.
    QRect okPlace;
    {
        CPIDRenameDlg writable(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Properties");
        QueueScript(m_modal, [&](QDialog* d) { okPlace = ButtonOf(d, OK)->geometry(); });
        ZaDoModal(&writable);
    }
    // The second set of flags shows that view-only wins over some of the edit flags; it gives way
    // only when all of them are set.
    for (int flags : {RENAME_VIEW_ONLY, RENAME_VIEW_ONLY | RENAME_EDIT_NAME | RENAME_EDIT_TYPE}) {
        CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", flags, "Properties");
        QueueScript(m_modal, [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Properties");
            for (int id : {NAME, DESCRIPTION, SYMBOL, TYPE})
                EXPECT_TRUE(EditOf(d, id)->isReadOnly()) << id;
            for (int id : {OK, PICK_SYMBOL, PICK_TYPE})
                EXPECT_FALSE(ButtonOf(d, id)->isVisible()) << id;
            QPushButton* close = ButtonOf(d, CANCEL);
            EXPECT_EQ(close->text(), "Close");
            // Close is the Cancel button with another text, moved to the place of the hidden OK.
            EXPECT_EQ(close->geometry(), okPlace);
            EXPECT_EQ(TextOf(d, SYMBOL), "P");
            close->click();
        });
        // Being the Cancel button, Close ends the dialog as rejected, and the members keep their
        // values.
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Rejected);
        EXPECT_EQ(dlg.m_strName, "Pump");
    }
    EXPECT_TRUE(m_modal.boxes.empty());
    EXPECT_EQ(Library(), QStringList{"Pump.xml"});
}

TEST_F(RenameDlgTest, AMissingFileIsReportedAndItsNameLocked) {
    for (int flags : {RENAME_EDIT_ALL, RENAME_EDIT_NAME, RENAME_VIEW_ONLY}) {
        SCOPED_TRACE(flags);
        m_modal.boxes.clear();
        CPIDRenameDlg dlg(WinPath("lib\\Gone.xml").c_str(), "Gone", "G", "", flags, "Rename");
        QueueScript(m_modal, [&](QDialog* d) {
            EXPECT_TRUE(EditOf(d, NAME)->isReadOnly());
            // Among these three flags only RENAME_EDIT_ALL leaves the description writable, while
            // the name is locked in all of them.
            EXPECT_EQ(EditOf(d, DESCRIPTION)->isReadOnly(), flags != RENAME_EDIT_ALL);
            // View-only hides OK, so there the script presses nothing and the run ends with the
            // dialog open.
            if (ButtonOf(d, OK)->isVisible())
                Press(d, OK);
        });
        const int result = ZaDoModal(&dlg);
        ASSERT_GE(m_modal.boxes.size(), 1u);
        // The message gives the name without folder or extension, and its icon is a warning, not
        // an error, since the dialog opens all the same.
        EXPECT_EQ(m_modal.boxes[0].text, "The file \"Gone\" does not exist.");
        EXPECT_EQ(m_modal.boxes[0].caption, "Warning");
        EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Warning);
        // OK passes the name step without a rename.
        EXPECT_EQ(m_modal.boxes.size(), 1u);
        EXPECT_EQ(result, flags == RENAME_VIEW_ONLY ? kStillOpen : QDialog::Accepted);
    }
    EXPECT_EQ(Library(), QStringList{"Pump.xml"});
}

TEST_F(RenameDlgTest, ASymbolOrTypeTooLongFromTheCallerBlocksOkUntilShortened) {
    // The limits are 3 characters for a symbol and 10 for a type. "PUMP" has 4 and "CENTRIFUGAL"
    // has 11, so each is one over, and the shortened texts fill their limits exactly.
    const struct {
        const char* symbol;
        const char* type;
        int field;
        QString caption;
        QString shortened;
    } cases[] = {
        {"PUMP", "CENT", SYMBOL, "Error - Symbol", "PMP"},
        {"P", "CENTRIFUGAL", TYPE, "Error - Type", "CENTRIFUGA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        m_modal.boxes.clear();
        WriteText("lib/Pump.xml", "pump drawing");
        CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", c.symbol, c.type, RENAME_EDIT_ALL, "Rename");
        QueueScript(m_modal, [&](QDialog* d) {
            // Shown whole, never cut.
            EXPECT_EQ(TextOf(d, SYMBOL), c.symbol);
            EXPECT_EQ(TextOf(d, TYPE), c.type);
            SetText(d, NAME, "Valve");
            // Two presses show that the refusal is repeated as long as the text is too long, and
            // they account for the two boxes counted below.
            for (int attempt = 0; attempt < 2; ++attempt) {
                Press(d, OK);
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(FocusId(d), c.field);
            }
            EXPECT_EQ(Library(), QStringList{"Pump.xml"});
            // Once shortened, typing is held to the limit again.
            SetText(d, c.field, c.shortened);
            // The field is full at this point, so the extra letter is dropped and the text stays
            // as it was.
            EditOf(d, c.field)->insert("X");
            EXPECT_EQ(TextOf(d, c.field), c.shortened);
            Press(d, OK);
        });
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
        ASSERT_EQ(m_modal.boxes.size(), 2u);
        EXPECT_EQ(m_modal.boxes[0].caption, c.caption);
        EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Critical);
        // The message states the limit of the field at fault.
        EXPECT_TRUE(m_modal.boxes[0].text.contains(c.field == SYMBOL ? "3" : "10"));
        EXPECT_EQ(Library(), QStringList{"Valve.xml"});
        // Clears the way for the next round, which renames Pump.xml to the same name and would
        // find it taken.
        ASSERT_TRUE(CFileSystem::RemoveFile(Path("lib/Valve.xml").c_str()));
    }
}

// Adds a symbol table file to the rename tests. The table SYMBOLS lists the symbols, and the types
// of a symbol stand in a table named after it, so "P" has types and "LONG" has none. Each table
// also holds one entry that is over the limit of its field.
class RenameBrowseTest : public RenameDlgTest {
protected:
    void SetUp() override {
        RenameDlgTest::SetUp();
        MakeFolder("sys");
        // The setting points the pick lists to the folder of the table file, so it has to be in
        // place before a pick button is pressed.
        SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path("sys"));
        ASSERT_TRUE(
            WriteTableFile(Path("sys/SYMBOLS.tbl"), {{"SYMBOLS", {{"P", "Pump"}, {"LONG", "Too long"}}},
                                                     {"P", {{"CENT"}, {"CENTRIFUGAL"}}}}));
    }

    // Picks the row with the text in the pick list and presses Select.
    void Pick(const QString& row, QString* title = nullptr) {
        // Must be called before the pick button is pressed, since that press runs the list and its
        // script. The row is copied because the script runs after Pick has returned; the title
        // pointer has to stay valid until then.
        QueueScript(m_modal, [row, title](QDialog* d) {
            if (title)
                *title = d->windowTitle();
            QTreeWidget* list = ListOf(d, CPIDSymbolsDlg::IDC_LIST);
            const auto found = list->findItems(row, Qt::MatchExactly, 0);
            // A row that is not found leaves the selection alone, and Select is still pressed. A
            // test can use this to show that nothing gets chosen.
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            Press(d, CPIDSymbolsDlg::IDC_SELECT);
        });
    }
};

TEST_F(RenameBrowseTest, PickButtonsFillTheSymbolAndTheTypeOfTheSymbolAsTyped) {
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "", "", RENAME_EDIT_ALL, "Rename");
    QString typeTitle, untrimmedTitle;
    QueueScript(m_modal, [&](QDialog* d) {
        // Queued from within the outer script, right before the press that opens the list.
        Pick("P");
        Press(d, PICK_SYMBOL);
        EXPECT_EQ(TextOf(d, SYMBOL), "P");
        Pick("CENT", &typeTitle);
        Press(d, PICK_TYPE);
        EXPECT_EQ(TextOf(d, TYPE), "CENT");
        // The type list takes the symbol as it stands in the edit.
        SetText(d, SYMBOL, " P");
        Pick("CENT", &untrimmedTitle);
        Press(d, PICK_TYPE);
        EXPECT_EQ(TextOf(d, TYPE), "CENT"); // no table " P": nothing was chosen
        // Puts a valid symbol back before OK.
        SetText(d, SYMBOL, "P");
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    EXPECT_EQ(typeTitle, "Types - [P]");
    // The space inside the brackets proves that the symbol went to the list untrimmed.
    EXPECT_EQ(untrimmedTitle, "Types - [ P]");
    EXPECT_EQ(dlg.m_strSymbol, "P");
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(RenameBrowseTest, APickTooLongIsShownWholeAndRefusedOnOk) {
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "", "", RENAME_EDIT_ALL, "Rename");
    QueueScript(m_modal, [&](QDialog* d) {
        Pick("LONG");
        Press(d, PICK_SYMBOL);
        // The limit of 3 does not cut a picked symbol; as with values from the caller, the check
        // is left to OK.
        EXPECT_EQ(TextOf(d, SYMBOL), "LONG");
        // The types come from the table named by the symbol, so it must be "P" before the type
        // list opens. It also leaves the type as the only field that is too long.
        SetText(d, SYMBOL, "P");
        Pick("CENTRIFUGAL");
        Press(d, PICK_TYPE);
        EXPECT_EQ(TextOf(d, TYPE), "CENTRIFUGAL");
        Press(d, OK);
        EXPECT_EQ(FocusId(d), TYPE);
    });
    EXPECT_EQ(ZaDoModal(&dlg), kStillOpen);
    ASSERT_EQ(m_modal.boxes.size(), 1u);
    EXPECT_EQ(m_modal.boxes[0].caption, "Error - Type");
}

TEST_F(RenameDlgTest, CancelLeavesFieldsAndDiskAlone) {
    CPIDRenameDlg dlg(PumpPath().c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL, "Rename");
    QueueScript(m_modal, [&](QDialog* d) {
        Fill(d, {"Valve", "Valve", "V", "GATE"});
        Press(d, CANCEL);
    });
    // Cancel runs none of the checks and writes nothing back, so the members still hold what the
    // caller passed in.
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Rejected);
    EXPECT_EQ(dlg.m_strName, "Pump");
    EXPECT_EQ(dlg.m_strDescription, "Pump");
    EXPECT_EQ(Library(), QStringList{"Pump.xml"});
}

} // namespace
