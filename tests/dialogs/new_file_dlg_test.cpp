/*
 * Runs the new file dialog through scripts and compares its fields, its message boxes and the
 * folder on disk. An accepted OK trims the fields, copies the template to the typed name plus the
 * extension, and writes the values back to the dialog's members. The refusals covered are a
 * leading quote, a taken name, a missing template and a category step that says no; after each of
 * them the dialog stays open and the folder holds no new file. A later OK in the same run can
 * still succeed.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "dialog_driver.h"
#include "dialogs/new_file_dlg.h"
#include "platform/file_system.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Gives each test an empty lib folder and a template whose content, "<blank/>", tells a created
// file from the ones a test wrote itself.
class NewFileDlgTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        MakeFolder("lib");
        WriteText("sys/blank.xml", "<blank/>");
    }

    std::string Folder() const { return WinPath("lib"); }
    std::string Template() const { return WinPath("sys\\blank.xml"); }
    // QDir sorts by name by default, so the tests can compare the result with a list in
    // alphabetical order.
    QStringList Library() const { return QDir(QString::fromStdString(Path("lib"))).entryList(QDir::Files); }

    // Boxes from every run in a test collect here, so a test that loops has to clear them before
    // it counts again.
    CScriptedModal m_modal;
};

TEST_F(NewFileDlgTest, OkCreatesTheFileFromTheTemplateOnce) {
    // Both rounds work in the same folder, so each uses its own name; otherwise the second would
    // meet the first one's file. With the flag set but no category step installed, OK still
    // succeeds.
    for (int chooseCategory : {0, 1}) {
        SCOPED_TRACE(chooseCategory);
        CPIDNewFileDlg dlg(Folder().c_str(), "xml", Template().c_str(), chooseCategory);
        EXPECT_EQ(dlg.m_bChooseCategory, chooseCategory != 0);
        // Set before the run, because the dialog fills its edits from these members when it opens.
        dlg.m_strSymbol = "P";
        dlg.m_strType = "CENT";
        const std::string name = chooseCategory ? "Valve" : "Pump";
        QueueScript(m_modal, [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "New File");
            EXPECT_EQ(TextOf(d, NAME), "");
            EXPECT_EQ(TextOf(d, SYMBOL), "P");
            EXPECT_EQ(TextOf(d, TYPE), "CENT");
            for (int id : {NAME, DESCRIPTION, SYMBOL, TYPE})
                EXPECT_FALSE(EditOf(d, id)->isReadOnly()) << id;
            for (int id : {PICK_SYMBOL, PICK_TYPE})
                EXPECT_TRUE(ButtonOf(d, id)->isEnabled()) << id;
            SetText(d, NAME, QString::fromStdString("  " + name + " "));
            SetText(d, DESCRIPTION, " Centrifugal pump ");
            Press(d, OK);
            // The edits can still be read after OK has closed the dialog, and they show the
            // trimmed text.
            EXPECT_EQ(TextOf(d, NAME), QString::fromStdString(name));
        });
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
        EXPECT_EQ(dlg.m_strTitle, "New File");
        EXPECT_EQ(dlg.m_strName, name);
        EXPECT_EQ(dlg.m_strDescription, "Centrifugal pump");
        // The content shows that the file is a copy of the template and not an empty file.
        EXPECT_EQ(ReadText("lib/" + name + ".xml"), "<blank/>");
    }
    EXPECT_TRUE(m_modal.boxes.empty()); // a new file has nothing to warn about
    EXPECT_EQ(Library(), (QStringList{"Pump.xml", "Valve.xml"}));
}

TEST_F(NewFileDlgTest, ATakenNameIsReplacedByTheFirstFreeNumberedName) {
    // In the second case "pump.XML" takes the name "Pump" although the letters differ, and number
    // 2 is taken as well, so the proposal is number 3.
    const struct {
        std::vector<std::string> existing;
        QString proposal;
    } cases[] = {
        {{"Pump.xml"}, "# (2) of Pump"},
        {{"pump.XML", "# (2) of Pump.xml"}, "# (3) of Pump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proposal.toStdString());
        m_modal.boxes.clear();
        // Starts each case from an empty folder, or the files of the case before would shift the
        // numbers.
        QDir(QString::fromStdString(Path("lib"))).removeRecursively();
        MakeFolder("lib");
        for (const std::string& file : c.existing)
            WriteText("lib/" + file, "kept");
        CPIDNewFileDlg dlg(Folder().c_str(), "xml", Template().c_str(), 0);
        QueueScript(m_modal, [&](QDialog* d) {
            SetText(d, NAME, "Pump");
            SetText(d, DESCRIPTION, "Pump");
            SetText(d, SYMBOL, "P");
            Press(d, OK);
            // The first OK only swaps the name for the proposal: the dialog stays open, the other
            // fields keep their text, and nothing is created yet.
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(TextOf(d, NAME), c.proposal);
            EXPECT_EQ(TextOf(d, DESCRIPTION), "Pump");
            EXPECT_EQ(TextOf(d, SYMBOL), "P");
            EXPECT_EQ(FocusId(d), NAME);
            EXPECT_EQ(Library().size(), static_cast<int>(c.existing.size()));
            Press(d, OK); // the proposal is taken as it stands
        });
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
        // One box for two presses of OK, so the second press raised no complaint about the
        // proposed name.
        ASSERT_EQ(m_modal.boxes.size(), 1u);
        EXPECT_EQ(
            m_modal.boxes[0].text,
            "There is already a file named \"Pump\".\nPlease rename it or use our default new file name.");
        EXPECT_EQ(m_modal.boxes[0].caption, "Error");
        EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(ReadText("lib/" + c.proposal.toStdString() + ".xml"), "<blank/>");
        // The files that were there before must not be overwritten by the template.
        for (const std::string& file : c.existing)
            EXPECT_EQ(ReadText("lib/" + file), "kept");
    }
}

TEST_F(NewFileDlgTest, MakeDefaultNameCountsFromTwo) {
    CPIDNewFileDlg dlg(Folder().c_str(), "nbs", Template().c_str(), 0);
    WriteText("lib/Pump.nbs", "x");
    // Takes a full path but returns the bare name, without folder or extension, and can be called
    // without running the dialog.
    EXPECT_EQ(dlg.MakeDefaultName(WinPath("lib\\Pump.nbs")), "# (2) of Pump");
    WriteText("lib/# (2) of Pump.nbs", "x");
    EXPECT_EQ(dlg.MakeDefaultName(WinPath("lib\\Pump.nbs")), "# (3) of Pump");
}

TEST_F(NewFileDlgTest, AMissingTemplateIsReportedAfterTheFieldChecksAndNothingIsCreated) {
    const std::string missing = WinPath("sys\\blank.nbs");
    CPIDNewFileDlg dlg(Folder().c_str(), "nbs", missing.c_str(), 0);
    // The first OK stops at the quoted description, before the template is looked at. With that
    // repaired, the second OK reaches the missing template.
    QueueScript(m_modal, [&](QDialog* d) {
        SetText(d, NAME, "Pump");
        SetText(d, DESCRIPTION, "\"Pump");
        Press(d, OK);
        EXPECT_EQ(FocusId(d), DESCRIPTION);
        SetText(d, DESCRIPTION, "Pump");
        // Moves the focus away from the description, so that finding it on the name afterwards
        // shows the dialog put it there.
        ButtonOf(d, OK)->setFocus();
        Press(d, OK);
        EXPECT_EQ(FocusId(d), NAME);
    });
    EXPECT_EQ(ZaDoModal(&dlg), kStillOpen);
    ASSERT_EQ(m_modal.boxes.size(), 2u);
    EXPECT_EQ(m_modal.boxes[0].caption, "Error - Description");
    // Shown as the system writes paths.
    EXPECT_EQ(m_modal.boxes[1].text, QString("Template file \"%1\" is not found.")
                                         .arg(QString::fromStdString(missing).replace('\\', '/')));
    EXPECT_EQ(m_modal.boxes[1].caption, "Error");
    EXPECT_EQ(m_modal.boxes[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(Library().isEmpty());
}

TEST_F(NewFileDlgTest, ARefusedSymbolCreatesNothingAndALaterOkCreatesOnce) {
    CPIDNewFileDlg dlg(Folder().c_str(), "xml", Template().c_str(), 0);
    QueueScript(m_modal, [&](QDialog* d) {
        SetText(d, NAME, "Pump");
        SetText(d, SYMBOL, "\"P");
        Press(d, OK);
        // The symbol is checked before the file is created, so a refusal has nothing to clean up.
        EXPECT_TRUE(Library().isEmpty());
        SetText(d, SYMBOL, "P");
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    ASSERT_EQ(m_modal.boxes.size(), 1u);
    EXPECT_EQ(m_modal.boxes[0].caption, "Error - Symbol");
    EXPECT_EQ(Library(), QStringList{"Pump.xml"});
}

TEST_F(NewFileDlgTest, TheCategoryStepSeesTheNewFileAndARefusalTakesItAwayAgain) {
    CPIDNewFileDlg dlg(Folder().c_str(), "xml", Template().c_str(), 1);
    std::vector<std::string> seen;
    // Captured by reference: the script turns it to true between its two presses of OK, so the
    // same step refuses first and agrees later.
    bool accept = false;
    dlg.SetCategoryStep([&](const CPIDRenameDlg& d) {
        seen.push_back(d.m_strName + "|" + d.m_strDescription + "|" + d.m_strSymbol + "_" + d.m_strType);
        // The step runs while the new file is already on disk, and on both calls.
        EXPECT_EQ(Library(), QStringList{"Pump.xml"});
        return accept;
    });
    QueueScript(m_modal, [&](QDialog* d) {
        SetText(d, NAME, " Pump ");
        SetText(d, DESCRIPTION, "Centrifugal");
        SetText(d, SYMBOL, "P");
        // Puts the focus on a field the dialog does not choose by itself, to show that a refused
        // step leaves the focus where it was.
        EditOf(d, TYPE)->setFocus();
        Press(d, OK);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(FocusId(d), TYPE);
        // The file the step saw a moment ago has been removed again after the refusal.
        EXPECT_TRUE(Library().isEmpty());
        accept = true;
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
    // Two calls, one for each OK, and both with trimmed values in the members. The type was left
    // empty, hence nothing after the underscore.
    EXPECT_EQ(seen, (std::vector<std::string>{"Pump|Centrifugal|P_", "Pump|Centrifugal|P_"}));
    EXPECT_TRUE(m_modal.boxes.empty());
    EXPECT_EQ(Library(), QStringList{"Pump.xml"});

    // Without the flag no step runs.
    CPIDNewFileDlg plain(Folder().c_str(), "xml", Template().c_str(), 0);
    // This step would refuse, so an accepted dialog proves that it was not asked.
    plain.SetCategoryStep([&](const CPIDRenameDlg&) { return false; });
    QueueScript(m_modal, [&](QDialog* d) {
        SetText(d, NAME, "Valve");
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(&plain), QDialog::Accepted);
    EXPECT_EQ(Library(), (QStringList{"Pump.xml", "Valve.xml"}));
}

} // namespace
