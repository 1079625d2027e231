// The chooser's search field and details pane.
#include "common/selection_driver.h"
#include "dialogs/dialog_units.h"
#include "selection/sel_dlg.h"
#include "selection/sel_fixture.h"

#include <halvo/halvo.h>

#include <gmock/gmock.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using ::testing::ElementsAre;

namespace {

// Runs HalvoDoSelection on two library levels written to disk and drives its dialog from a script.
// Each test writes the levels first; Run then hands over a lambda that works on the open dialog
// through the static helpers and ends it with a cancel or a key. Expectations inside the lambda
// see the live dialog, while m_buffer and the value Run returns are checked once the call is back.
class SelSearchTest : public CSelTest {
protected:
    // The script has to be queued before the call, since the dialog opens and ends inside it.
    int Run(const char* component, std::function<int(QDialog*)> script) {
        m_modal->dialogScripts.push_back(std::move(script));
        // Two runs in one test share the buffer. Zeroed, it can't pass the first run's path off as
        // the second's.
        std::memset(m_buffer, 0, sizeof m_buffer);
        return HalvoDoSelection(UserMaster().c_str(), SysMaster().c_str(), UserFolder().c_str(),
                                SysFolder().c_str(), component, m_buffer, sizeof m_buffer);
    }
    static QLineEdit* Search(const QDialog* dialog) {
        return qobject_cast<QLineEdit*>(FindControl(dialog, CPIDSelDlg::IDC_SEARCH));
    }
    static QString Label(const QDialog* dialog, int id) {
        return qobject_cast<QLabel*>(FindControl(dialog, id))->text();
    }
    static bool OkEnabled(const QDialog* dialog) {
        return qobject_cast<QPushButton*>(FindControl(dialog, CPIDSelDlg::IDC_OK))->isEnabled();
    }
    // Types into the search field and runs the search at once.
    static void Type(QDialog* dialog, const QString& text) {
        // Key clicks add to the text already there, so the field is emptied first. For an empty
        // text no key is sent, and ApplySearch then runs with no search at all.
        Search(dialog)->clear();
        QTest::keyClicks(Search(dialog), text);
        static_cast<CPIDSelDlg*>(dialog)->ApplySearch();
    }
    // An open dialog gives -1, so a closing key that did nothing can't be mistaken for the 0 of a
    // dismissed dialog or the 1 of a file taken.
    static int Result(const QDialog* dialog) { return dialog->isVisible() ? -1 : dialog->result(); }

    // Must stay an array: Run passes sizeof m_buffer both to the zeroing and as the capacity of
    // the path.
    char m_buffer[260];
};

TEST_F(SelSearchTest, TypingKeepsTheMatchingFilesAndOpensTheirCategories) {
    MakeStandardLevels();
    Run("", [&](QDialog* dialog) {
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        EXPECT_EQ(dialog->focusWidget(), Search(dialog));
        // Typing waits for a pause before the tree changes.
        QTest::keyClicks(Search(dialog), "shell");
        // This is the tree's own search text, not the field's, which already holds "shell".
        EXPECT_EQ(tree->GetSearchText(), "");
        static_cast<CPIDSelDlg*>(dialog)->ApplySearch();
        // Categories are listed along with files: of these five paths only Shared and Hex are
        // files, which is the "2 files" of the label below.
        EXPECT_THAT(Shown(tree),
                    ElementsAre("P&ID Library", "P&ID Library/Pumps", "P&ID Library/Pumps/Shared",
                                "P&ID Library/Exchangers", "P&ID Library/Exchangers/Hex"));
        EXPECT_TRUE(Find(tree, "P&ID Library/Pumps")->isExpanded());
        EXPECT_TRUE(Find(tree, "P&ID Library/Exchangers")->isExpanded());
        EXPECT_EQ(Label(dialog, CPIDSelDlg::IDC_MATCHES), "2 files");
        // Every word must match, in any field: description, key, equipment code.
        Type(dialog, "TEMA tube");
        EXPECT_THAT(ShownBelow(tree, "P&ID Library/Exchangers"), ElementsAre("Hex"));
        EXPECT_EQ(Find(tree, "P&ID Library/Pumps"), nullptr);
        // The file is Tank.xml, so the search takes no notice of case.
        Type(dialog, "tank.XML");
        EXPECT_THAT(Shown(tree),
                    ElementsAre("P&ID Library", "P&ID Library/Tanks", "P&ID Library/Tanks/Tank"));
        EXPECT_EQ(Label(dialog, CPIDSelDlg::IDC_MATCHES), "1 file");
        Type(dialog, "nothing like it");
        // With no match the categories go too, and the top item alone is left.
        EXPECT_THAT(Shown(tree), ElementsAre("P&ID Library"));
        EXPECT_EQ(Label(dialog, CPIDSelDlg::IDC_MATCHES), "0 files");
        return CancelSelection(dialog);
    });
}

TEST_F(SelSearchTest, TheComponentsFilterStaysInForceUnderTheSearch) {
    MakeStandardLevels();
    Run("EP", [&](QDialog* dialog) {
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        Type(dialog, "pump");
        // Shared, which the search without a component found under Pumps, is missing here and also
        // after the search is cleared: the component's filter keeps it out.
        EXPECT_THAT(Shown(tree), ElementsAre("P&ID Library", "P&ID Library/Pumps", "P&ID Library/Pumps/Pump",
                                             "P&ID Library/Pumps/Gear"));
        // Exchangers shows no file for this component, as the list below confirms, so searching
        // for it must not bring one back.
        Type(dialog, "exchanger");
        EXPECT_THAT(Shown(tree), ElementsAre("P&ID Library"));
        // Cleared, the tree shows the filtered library again.
        Type(dialog, "");
        EXPECT_THAT(ShownBelow(tree, "P&ID Library/Pumps"), ElementsAre("Pump", "Gear"));
        EXPECT_THAT(ShownBelow(tree, "P&ID Library/Exchangers"), ElementsAre());
        EXPECT_NE(Find(tree, "P&ID Library/Empty"), nullptr);
        return CancelSelection(dialog);
    });
}

TEST_F(SelSearchTest, EscClearsTheSearchAndThenClosesTheDialog) {
    MakeStandardLevels();
    const int result = Run("", [&](QDialog* dialog) {
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        const std::vector<std::string> before = Shown(tree);
        // One category is opened by hand and has no match for "gear"; Pumps is closed and gets
        // opened by the search. Going back must therefore reopen the first and close the second.
        Find(tree, "P&ID Library/Tanks")->setExpanded(true);
        Type(dialog, "gear");
        EXPECT_THAT(Shown(tree),
                    ElementsAre("P&ID Library", "P&ID Library/Pumps", "P&ID Library/Pumps/Gear"));
        QTest::keyClick(Search(dialog), Qt::Key_Escape);
        EXPECT_EQ(Search(dialog)->text(), "");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Shown(tree), before);
        // The categories are open as they were before the search.
        EXPECT_TRUE(Find(tree, "P&ID Library/Tanks")->isExpanded());
        EXPECT_FALSE(Find(tree, "P&ID Library/Pumps")->isExpanded());
        // Without a search the count is blank, not the number of all files.
        EXPECT_EQ(Label(dialog, CPIDSelDlg::IDC_MATCHES), "");
        // The field is empty by now, so this Esc reaches the dialog and rejects it, which gives
        // the 0 expected below.
        QTest::keyClick(Search(dialog), Qt::Key_Escape);
        return Result(dialog);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_modal->boxes.size(), 0u);
}

TEST_F(SelSearchTest, KeyboardAloneFindsAndChoosesAFile) {
    MakeStandardLevels();
    // Type, Down into the tree on the first file found, Enter.
    EXPECT_EQ(Run("",
                  [&](QDialog* dialog) {
                      CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
                      // ApplySearch is not called here. Down itself has to put the waiting search
                      // into force, because in the full tree Pump comes before Gear and would be
                      // the first file.
                      QTest::keyClicks(Search(dialog), "gear pump");
                      QTest::keyClick(Search(dialog), Qt::Key_Down);
                      EXPECT_EQ(dialog->focusWidget(), tree);
                      EXPECT_EQ(tree->currentItem(), Find(tree, "P&ID Library/Pumps/Gear"));
                      EXPECT_TRUE(OkEnabled(dialog));
                      QTest::keyClick(tree, Qt::Key_Return);
                      return Result(dialog);
                  }),
              1);
    EXPECT_EQ(std::string(m_buffer), SysFolder() + "\\Gear.xml");
    // Or Enter twice in the search field: the first picks, the second takes.
    EXPECT_EQ(Run("",
                  [&](QDialog* dialog) {
                      // Neither the name Tank nor Tank.xml contains "cone", so the match comes
                      // from another field of the entry.
                      QTest::keyClicks(Search(dialog), "cone");
                      QTest::keyClick(Search(dialog), Qt::Key_Return);
                      EXPECT_TRUE(dialog->isVisible());
                      // The first Enter only selects. The label shows the path with a slash, while
                      // the buffer gets the same file with a backslash.
                      EXPECT_EQ(Label(dialog, CPIDSelDlg::IDC_SELECTED_FILE),
                                QString::fromStdString(UserFolder() + "/Tank.xml"));
                      QTest::keyClick(Search(dialog), Qt::Key_Return);
                      return Result(dialog);
                  }),
              1);
    EXPECT_EQ(std::string(m_buffer), UserFolder() + "\\Tank.xml");
}

TEST_F(SelSearchTest, TheChosenFileStaysChosenWhileItShowsAndIsLetGoWhenItDoesNot) {
    MakeStandardLevels();
    Run("", [&](QDialog* dialog) {
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        // The pointer is held across three searches, so the test also fails if filtering rebuilds
        // the items instead of hiding them.
        QTreeWidgetItem* hex = Find(tree, "P&ID Library/Exchangers/Hex");
        tree->setCurrentItem(hex);
        Type(dialog, "hex");
        EXPECT_EQ(tree->currentItem(), hex);
        EXPECT_TRUE(hex->isSelected());
        EXPECT_TRUE(OkEnabled(dialog));
        Type(dialog, "pump");
        // A file that is no longer shown must not stay current, or OK would take something the
        // user can't see.
        EXPECT_EQ(tree->currentItem(), nullptr);
        EXPECT_FALSE(OkEnabled(dialog));
        EXPECT_EQ(Label(dialog, CPIDSelDlg::IDC_SELECTED_FILE), "");
        // Shown again, the item is the one it was, with its record.
        Type(dialog, "");
        EXPECT_EQ(Find(tree, "P&ID Library/Exchangers/Hex"), hex);
        EXPECT_EQ(tree->GetItemPath(hex), SysFolder() + "\\Hex.xml");
        return CancelSelection(dialog);
    });
}

TEST_F(SelSearchTest, DetailsShowTheSelectedFilesDescriptionCodeLevelAndNativePath) {
    MakeStandardLevels();
    Run("", [&](QDialog* dialog) {
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        // Looks the label up again at each call, so it doesn't matter whether the pane keeps its
        // label or makes a new one for each selection.
        auto details = [&] {
            return FindControl(dialog, CPIDSelDlg::IDC_DETAILS)->findChild<QLabel*>()->text();
        };
        tree->setCurrentItem(Find(tree, "P&ID Library/Pumps/Gear"));
        const QString gear = details();
        EXPECT_TRUE(gear.contains("Gear pump"));
        EXPECT_TRUE(gear.contains("P_GEAR"));
        EXPECT_TRUE(gear.contains("System library"));
        EXPECT_TRUE(gear.contains(QString::fromStdString(SysFolder() + "/Gear.xml")));
        EXPECT_FALSE(gear.contains("not on disk"));
        tree->setCurrentItem(Find(tree, "P&ID Library/Pumps/Shared"));
        EXPECT_TRUE(details().contains("User library"));
        // An entry of the tree whose file is missing can still be selected, and the pane says so.
        tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers/Lost"));
        EXPECT_TRUE(details().contains("not on disk"));
        tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers"));
        EXPECT_TRUE(details().contains("5 files"));
        // The search hides the selected category as well, so the pane has nothing to describe and
        // gives the hint instead.
        Type(dialog, "zzz");
        EXPECT_TRUE(details().contains("No file matches"));
        // The pane has room for more below its text.
        EXPECT_NE(static_cast<CPIDSelDlg*>(dialog)->GetDetailsLayout(), nullptr);
        return CancelSelection(dialog);
    });
}

} // namespace
