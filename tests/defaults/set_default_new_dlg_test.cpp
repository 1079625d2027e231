/*
 * Drives the dialog for a new default entry from scripts and checks what the user would see and
 * what the caller gets back. Each test queues a script on m_modal and then calls ZaDoModal, which
 * runs the script while the dialog is up, so a script has to be queued before the call or button
 * press that opens its dialog. Scripts type, press buttons and read controls. After the dialog
 * ends, the test looks at the result code, the dialog's members and the message boxes that m_modal
 * recorded.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "defaults/set_default_new_dlg.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/dialog_units.h"
#include "dialogs/symbols_dlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

enum NewControl : int {
    N_SYMBOL = CPIDSetDefaultNewDlg::IDC_SYMBOL,
    N_TYPE = CPIDSetDefaultNewDlg::IDC_TYPE,
    N_FILE = CPIDSetDefaultNewDlg::IDC_FILE,
    N_PICK_SYMBOL = CPIDSetDefaultNewDlg::IDC_BROWSE_SYMBOL,
    N_PICK_TYPE = CPIDSetDefaultNewDlg::IDC_BROWSE_TYPE,
};

struct CNewFields {
    QString symbol, type, file;
};

class SetDefaultNewDlgTest : public CTestEnv {
protected:
    // The "sys" folder is made here and Suite.ini points PIDDrawingsSysDir at it, so the
    // SYMBOLS.tbl that the pick-list test writes there is the table the browse buttons read.
    void SetUp() override {
        CTestEnv::SetUp();
        MakeFolder("sys");
        SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path("sys"));
    }

    // The last argument is the component name, which turns up in the caption as "New - [Y]". The
    // two tables are passed with '\' paths, the two folders in native form.
    std::unique_ptr<CPIDSetDefaultNewDlg> Make() {
        return std::make_unique<CPIDSetDefaultNewDlg>(WinPath("user\\MASTER.tbl").c_str(),
                                                      WinPath("sys\\MASTER.tbl").c_str(),
                                                      Path("user").c_str(), Path("sys").c_str(), "Y");
    }

    static void Fill(const QDialog* d, const CNewFields& f) {
        SetText(d, N_SYMBOL, f.symbol);
        SetText(d, N_TYPE, f.type);
        SetText(d, N_FILE, f.file);
    }

    static CNewFields Shown(const QDialog* d) {
        return {TextOf(d, N_SYMBOL), TextOf(d, N_TYPE), TextOf(d, N_FILE)};
    }

    // Holds the queued scripts and the recorded boxes. It is fresh for each test but shared by the
    // cases of a loop inside one test.
    CScriptedModal m_modal;
};

TEST_F(SetDefaultNewDlgTest, TemplateCaptionLimitsAndTabOrder) {
    auto dlg = Make();
    QueueScript(m_modal, [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "New - [Y]");
        EXPECT_EQ(GetControlId(d), 1010);
        EXPECT_EQ(FocusId(d), N_SYMBOL);
        std::vector<int> ids;
        // The focus chain is a ring, so the walk starts after the dialog and ends when it comes
        // back to it. Widgets that Tab skips or that carry no positive id are left out.
        for (QWidget* w = d->nextInFocusChain(); w != d; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && GetControlId(w) > 0)
                ids.push_back(GetControlId(w));
        }
        EXPECT_EQ(ids, (std::vector<int>{1002, 1022, 1003, 1023, 1004, 1021, 1, 2}));
        // Typed as key events, so the field limits apply: five letters leave the first three,
        // twelve leave the first ten.
        QTest::keyClicks(EditOf(d, N_SYMBOL), "ABCDE");
        QTest::keyClicks(EditOf(d, N_TYPE), "ABCDEFGHIJKL");
        EXPECT_EQ(TextOf(d, N_SYMBOL), "ABC");
        EXPECT_EQ(TextOf(d, N_TYPE), "ABCDEFGHIJ");
        // The template size is in dialog units and is converted to pixels for this dialog. The
        // dialog may be larger, but not smaller.
        const CDialogUnits du(d);
        EXPECT_GE(d->width(), du.X(210));
        EXPECT_GE(d->height(), du.Y(116));
        Press(d, CANCEL);
    });
    EXPECT_EQ(ZaDoModal(dlg.get()), QDialog::Rejected);
    EXPECT_TRUE(m_modal.boxes.empty());
}

// OK trims and tests symbol, type and file in that order and stops at the first one that then
// starts with a quote. For " P ", " \"T ", " f " the symbol becomes "P", the type is refused, and
// the file keeps its blanks.
TEST_F(SetDefaultNewDlgTest, ALeadingQuoteStopsOkAtTheFirstFieldThatHasOne) {
    const QString message = "\" can't be the first character.";
    const struct {
        CNewFields typed;
        QString caption;
        int focus;
        CNewFields shown; // the fields tested so far trimmed, the rest as typed
    } cases[] = {
        {{" \"P ", " T ", " f "}, "Error - Symbol", N_SYMBOL, {"\"P", " T ", " f "}},
        {{" P ", " \"T ", " f "}, "Error - Type", N_TYPE, {"P", "\"T", " f "}},
        {{" P ", " T ", " \"f.pid "}, "Error - File", N_FILE, {"P", "T", "\"f.pid"}},
        {{"\"P", "\"T", "\"f"}, "Error - Symbol", N_SYMBOL, {"\"P", "\"T", "\"f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // The cases share m_modal, so without this the second case would count two boxes.
        m_modal.boxes.clear();
        auto dlg = Make();
        QueueScript(m_modal, [&](QDialog* d) {
            Fill(d, c.typed);
            // Focus is moved away first. Otherwise the symbol cases would pass even if OK never
            // set it, because the dialog opens with focus on that field.
            ButtonOf(d, OK)->setFocus();
            Press(d, OK);
            EXPECT_EQ(FocusId(d), c.focus);
            const CNewFields shown = Shown(d);
            EXPECT_EQ(shown.symbol, c.shown.symbol);
            EXPECT_EQ(shown.type, c.shown.type);
            EXPECT_EQ(shown.file, c.shown.file);
        });
        // The refused OK does not close the dialog, so the script runs out while it is still up.
        EXPECT_EQ(ZaDoModal(dlg.get()), kStillOpen);
        ASSERT_EQ(m_modal.boxes.size(), 1u);
        EXPECT_EQ(m_modal.boxes[0].text, message);
        EXPECT_EQ(m_modal.boxes[0].caption, c.caption);
        EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Critical);
    }
}

// Trimming covers tabs and newlines as well as blanks, so "\tCENT " becomes "CENT" and a field of
// blanks becomes empty. A quote counts only in the first place: P" is accepted.
TEST_F(SetDefaultNewDlgTest, OkTrimsEveryFieldAndAcceptsEmptyOnesAndLaterQuotes) {
    const struct {
        CNewFields typed;
        std::string symbol, type, file;
    } cases[] = {
        {{"  P ", "\tCENT ", " b.pid\n"}, "P", "CENT", "b.pid"},
        {{"", "", ""}, "", "", ""},
        {{"   ", " ", "\t"}, "", "", ""},
        {{"P\"", "T \"x\"", "my \"b\".pid"}, "P\"", "T \"x\"", "my \"b\".pid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto dlg = Make();
        QueueScript(m_modal, [&](QDialog* d) {
            Fill(d, c.typed);
            Press(d, OK);
            // The trimmed text is also put back into the controls, not just into the members.
            EXPECT_EQ(TextOf(d, N_SYMBOL).toStdString(), c.symbol);
            EXPECT_EQ(TextOf(d, N_FILE).toStdString(), c.file);
        });
        EXPECT_EQ(ZaDoModal(dlg.get()), QDialog::Accepted);
        EXPECT_EQ(dlg->m_strSymbol, c.symbol);
        EXPECT_EQ(dlg->m_strType, c.type);
        EXPECT_EQ(dlg->m_strFile, c.file);
        EXPECT_EQ(dlg->m_nLocation, 0); // typed by hand
    }
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(SetDefaultNewDlgTest, SymbolAndTypeComeFromThePickList) {
    // The SYMBOLS component lists the symbols, and the component named after a symbol lists its
    // types: CENT and RECIP for P.
    ASSERT_TRUE(WriteTableFile(Path("sys/SYMBOLS.tbl"), {{"SYMBOLS", {{"P", "Pump"}, {"PUMP", "Too long"}}},
                                                         {"P", {{"CENT"}, {"RECIP"}}}}));
    // Queues the script for the list that the next button press opens. The name is captured by
    // value because the script runs after this call has returned.
    auto pick = [&](const QString& name) {
        QueueScript(m_modal, [name](QDialog* d) {
            QTreeWidget* list = ListOf(d, CPIDSymbolsDlg::IDC_LIST);
            const auto found = list->findItems(name, Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found.first());
            Press(d, CPIDSymbolsDlg::IDC_SELECT);
        });
    };
    auto dlg = Make();
    QString typesTitle;
    QueueScript(m_modal, [&](QDialog* d) {
        pick("P");
        Press(d, N_PICK_SYMBOL);
        EXPECT_EQ(TextOf(d, N_SYMBOL), "P");
        QueueScript(m_modal, [&](QDialog* types) {
            typesTitle = types->windowTitle();
            QTreeWidget* list = ListOf(types, CPIDSymbolsDlg::IDC_LIST);
            list->setCurrentItem(list->topLevelItem(1));
            Press(types, CPIDSymbolsDlg::IDC_SELECT);
        });
        Press(d, N_PICK_TYPE);
        EXPECT_EQ(TextOf(d, N_TYPE), "RECIP");
        // A symbol too long for the field is shown whole and refused on OK.
        pick("PUMP");
        Press(d, N_PICK_SYMBOL);
        EXPECT_EQ(TextOf(d, N_SYMBOL), "PUMP");
        Press(d, OK);
        EXPECT_EQ(FocusId(d), N_SYMBOL);
        EXPECT_TRUE(d->isVisible());
        SetText(d, N_SYMBOL, "P");
        Press(d, OK);
    });
    EXPECT_EQ(ZaDoModal(dlg.get()), QDialog::Accepted);
    // The types list was opened for the symbol that stood in the field at that moment.
    EXPECT_EQ(typesTitle, "Types - [P]");
    EXPECT_EQ(dlg->m_strSymbol, "P");
    EXPECT_EQ(dlg->m_strType, "RECIP");
    // The single box comes from the refused "PUMP". After the symbol was shortened to "P", the
    // second OK passed without one.
    ASSERT_EQ(m_modal.boxes.size(), 1u);
    EXPECT_EQ(m_modal.boxes[0].caption, "Error - Symbol");
    EXPECT_EQ(m_modal.boxes[0].text, "The item symbol can have at most 3 characters. Please shorten it.");
}

} // namespace
