/*
 * Runs the symbol picker under a scripted modal loop and checks what it lists, when its select
 * button is enabled and which name it hands back. A test puts SYMBOLS.tbl into the folder that
 * Suite.ini names, queues a script on m_modal and calls ZaDoModal, which lets the script act on
 * the open dialog. The script has to be queued before that call. The outcome is then read from the
 * return code and m_strResult, so the dialog object must outlive its modal run.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "dialog_driver.h"
#include "dialogs/symbols_dlg.h"
#include "platform/file_system.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

enum { SELECT = CPIDSymbolsDlg::IDC_SELECT, LIST = CPIDSymbolsDlg::IDC_LIST };

class SymbolsDlgTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        MakeFolder("sys");
        // The dialog's constructor takes no path; this setting is what leads it to the table in
        // the test's own folder.
        SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path("sys"));
    }

    // Symbols stored out of order; the fifth field sets the order the sort gives.
    void WriteSymbols() {
        // The SYMBOLS table lists the symbols, and a table named after a symbol lists its types.
        // Here only P has one, so HX serves as a symbol without types. A failed ASSERT leaves just
        // this helper, not the test that called it.
        ASSERT_TRUE(WriteTableFile(Path("sys/SYMBOLS.tbl"),
                                   {{"SYMBOLS",
                                     {{"V", "Valve with a rather long description text", "", "", "3"},
                                      {"P", "Pump", "", "", "1"},
                                      {"HX", "Heat exchanger", "", "", "2"}}},
                                    {"P", {{"RECIP", "", "", "", "20"}, {"CENT", "", "", "", "10"}}}}));
    }

    // A copy of what the dialog showed, readable after it has closed. selectEnabled starts as true
    // so that a script that never ran fails the checks for a disabled button.
    struct CListed {
        QString title;
        QStringList headers;
        std::vector<QStringList> rows;
        bool selectEnabled = true;
    };

    // Opens the dialog, reads what it shows and cancels it.
    CListed Show(int mode, const char* symbol) {
        CListed seen;
        CPIDSymbolsDlg dlg(mode, symbol);
        // Capturing by reference works because the script runs inside ZaDoModal below, while seen
        // is still alive.
        QueueScript(m_modal, [&](QDialog* d) {
            seen.title = d->windowTitle();
            QTreeWidget* list = ListOf(d, LIST);
            // The loops follow columnCount, so a list without columns yields no headers at all, as
            // the mode 3 case expects.
            for (int c = 0; c < list->columnCount(); ++c)
                seen.headers << list->headerItem()->text(c);
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                QStringList row;
                for (int c = 0; c < list->columnCount(); ++c)
                    row << list->topLevelItem(r)->text(c);
                seen.rows.push_back(row);
            }
            seen.selectEnabled = ButtonOf(d, SELECT)->isEnabled();
            Press(d, CANCEL);
        });
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Rejected);
        EXPECT_EQ(dlg.m_strResult, "");
        return seen;
    }

    CScriptedModal m_modal;
};

TEST_F(SymbolsDlgTest, ListsSymbolsOrTypesInTheOrderTheSortGives) {
    WriteSymbols();
    const CListed symbols = Show(CPIDSymbolsDlg::MODE_SYMBOLS, nullptr);
    EXPECT_EQ(symbols.title, "Symbols");
    EXPECT_EQ(symbols.headers, (QStringList{"Name", "Description"}));
    // The fifth fields are V 3, P 1 and HX 2, so sorting gives P, HX, V. For the types of P, CENT
    // with 10 comes before RECIP with 20.
    const std::vector<QStringList> expected = {
        {"P", "Pump"}, {"HX", "Heat exchanger"}, {"V", "Valve with a rather long description text"}};
    EXPECT_EQ(symbols.rows, expected);
    // Rows are listed but none is selected yet, and the button depends on the selection.
    EXPECT_FALSE(symbols.selectEnabled);

    const CListed types = Show(CPIDSymbolsDlg::MODE_TYPES, "P");
    EXPECT_EQ(types.title, "Types - [P]");
    EXPECT_EQ(types.headers, QStringList{"Name"});
    EXPECT_EQ(types.rows, (std::vector<QStringList>{{"CENT"}, {"RECIP"}}));
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(SymbolsDlgTest, WithoutItsTableTheListIsEmptyAndSaysSoQuietly) {
    // HX is listed but has no table of its own, a null symbol leaves the brackets empty, and mode
    // 3 is neither known mode, so even with the file present it gets no title and no columns.
    const struct {
        bool writeFile;
        int mode;
        const char* symbol;
        QString title;
        QStringList headers;
    } cases[] = {
        {true, CPIDSymbolsDlg::MODE_TYPES, "HX", "Types - [HX]", {"Name"}},
        {true, CPIDSymbolsDlg::MODE_TYPES, nullptr, "Types - []", {"Name"}},
        {false, CPIDSymbolsDlg::MODE_SYMBOLS, nullptr, "Symbols", {"Name", "Description"}},
        {false, CPIDSymbolsDlg::MODE_TYPES, "P", "Types - [P]", {"Name"}},
        {true, 3, "P", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // All cases share one folder, so each sets the file's state itself; the last one has to
        // write the table again after two cases without it.
        if (c.writeFile)
            WriteSymbols();
        else
            CFileSystem::RemoveFile(Path("sys/SYMBOLS.tbl").c_str());
        const CListed seen = Show(c.mode, c.symbol);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.headers, c.headers);
        EXPECT_TRUE(seen.rows.empty());
        EXPECT_FALSE(seen.selectEnabled);
    }
    // A missing table must not raise a message box in any of the cases.
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(SymbolsDlgTest, ColumnsFitTheirHeaderAndWidestText) {
    WriteSymbols();
    CPIDSymbolsDlg dlg(CPIDSymbolsDlg::MODE_SYMBOLS, nullptr);
    QueueScript(m_modal, [](QDialog* d) {
        QTreeWidget* list = ListOf(d, LIST);
        const QFontMetrics fm(list->font());
        // The text's advance is a lower bound only; the column may be wider for margins.
        EXPECT_GE(list->columnWidth(1), fm.horizontalAdvance("Valve with a rather long description text"));
        EXPECT_GE(list->columnWidth(0), fm.horizontalAdvance("Name"));
        // Names are short and one description is long, so an even split of the width would fail
        // here.
        EXPECT_LT(list->columnWidth(0), list->columnWidth(1) / 2);
    });
    ZaDoModal(&dlg);
}

TEST_F(SymbolsDlgTest, SelectReturnsTheNameOfTheSelectedRowOnly) {
    WriteSymbols();
    // How a row is chosen: the button, a double click, Enter on the list.
    const std::vector<std::function<void(QDialog*, QTreeWidget*)>> ways = {
        [](QDialog* d, QTreeWidget*) { Press(d, SELECT); },
        [](QDialog*, QTreeWidget* list) {
            QTreeWidgetItem* item = list->currentItem();
            // visualItemRect gives viewport coordinates, which is why the mouse events go to the
            // viewport and not to the list.
            const QPoint at = list->visualItemRect(item).center();
            // As a window system delivers it: a click, then the double click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        },
        [](QDialog*, QTreeWidget* list) { QTest::keyClick(list, Qt::Key_Return); },
    };
    for (size_t way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(way);
        CPIDSymbolsDlg dlg(CPIDSymbolsDlg::MODE_SYMBOLS, nullptr);
        QueueScript(m_modal, [&](QDialog* d) {
            QTreeWidget* list = ListOf(d, LIST);
            // Making a row current also selects it, which enables the button. clearSelection then
            // drops the selection but keeps the current row, so the button must follow the
            // selection and not the current row.
            list->setCurrentItem(list->topLevelItem(1));
            EXPECT_TRUE(ButtonOf(d, SELECT)->isEnabled());
            list->clearSelection();
            EXPECT_FALSE(ButtonOf(d, SELECT)->isEnabled());
            list->setCurrentItem(list->topLevelItem(1));
            ways[way](d, list);
        });
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
        // Row 1 in sorted order is HX; in stored order it would be P.
        EXPECT_EQ(dlg.m_strResult, "HX");
    }
}

// The list takes the focus at open and marks its first row without
// selecting it; the keys take that row rather than skip it or do nothing.
TEST_F(SymbolsDlgTest, KeysTakeTheRowTheFocusMarksAtOpen) {
    WriteSymbols();
    // The first Down only selects the marked row 0, so Down, Return gives P and it takes a second
    // Down to reach HX. Up has no row above to go to and also gives P.
    const struct {
        std::vector<Qt::Key> keys;
        const char* result;
    } cases[] = {
        {{Qt::Key_Return}, "P"},
        {{Qt::Key_Enter}, "P"},
        {{Qt::Key_Down, Qt::Key_Return}, "P"},
        {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "HX"},
        {{Qt::Key_Up, Qt::Key_Return}, "P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        CPIDSymbolsDlg dlg(CPIDSymbolsDlg::MODE_SYMBOLS, nullptr);
        QueueScript(m_modal, [&](QDialog* d) {
            QTreeWidget* list = ListOf(d, LIST);
            // As the window system gives the focus to the list.
            QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(list, &focus);
            ASSERT_EQ(list->currentItem(), list->topLevelItem(0));
            EXPECT_TRUE(list->selectedItems().isEmpty());
            for (Qt::Key key : c.keys)
                QTest::keyClick(list, key);
            // If no key closed the dialog, cancelling it lets ZaDoModal return, and the test fails
            // on the return code instead of waiting.
            if (d->isVisible())
                Press(d, CANCEL);
        });
        EXPECT_EQ(ZaDoModal(&dlg), QDialog::Accepted);
        EXPECT_EQ(dlg.m_strResult, c.result);
    }
}

TEST_F(SymbolsDlgTest, CancelLeavesTheResultEmptyEvenWithARowSelected) {
    WriteSymbols();
    CPIDSymbolsDlg dlg(CPIDSymbolsDlg::MODE_TYPES, "P");
    QueueScript(m_modal, [](QDialog* d) {
        // Row 0 is CENT, so a result filled in on selection rather than on accepting would show up
        // below.
        ListOf(d, LIST)->setCurrentItem(ListOf(d, LIST)->topLevelItem(0));
        Press(d, CANCEL);
    });
    EXPECT_EQ(ZaDoModal(&dlg), QDialog::Rejected);
    EXPECT_EQ(dlg.m_strResult, "");
}

} // namespace
