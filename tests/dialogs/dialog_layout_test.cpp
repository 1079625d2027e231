/*
 * Checks the layout of four dialogs against one table: the Tab order by control id, the label
 * texts, the smallest size, and that no visible text is cut. Each case builds its dialog through a
 * factory and checks it from inside a queued script, because sizes and visibility count while the
 * dialog is being shown. The scripts press nothing, so each run ends with the dialog still open
 * and its result is ignored.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "dialog_driver.h"
#include "dialogs/dialog_units.h"
#include "dialogs/new_file_dlg.h"
#include "dialogs/rename_cat_dlg.h"
#include "dialogs/rename_dlg.h"
#include "dialogs/symbols_dlg.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using DialogLayoutTest = CTestEnv;

TEST_F(DialogLayoutTest, TemplatesKeepTheirControlsTabOrderLabelsAndSize) {
    // The rename case needs this file on disk: for a missing one the dialog shows a warning box
    // and locks the name.
    WriteText("lib/Pump.xml", "x");
    const std::string pump = WinPath("lib\\Pump.xml");
    // Tab orders hold control ids and differ by dialog: the item dialogs start at 1000, while the
    // category dialog reaches 1000 last, after 1 and 2. Units are the template's width and height
    // before CDialogUnits converts them.
    const struct {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
        std::vector<int> tabOrder;
        QStringList labels;
        QSize units;
    } cases[] = {
        {"rename",
         [&] {
             return std::make_unique<CPIDRenameDlg>(pump.c_str(), "Pump", "P", "CENT", RENAME_EDIT_ALL,
                                                    "Rename");
         },
         {1000, 1001, 1002, 1022, 1003, 1023, 1, 2},
         {"Name (this is the file name without extension)", "Description", "Item Symbol (1 - 3 Characters)",
          "Item Type (1 - 10 Characters)"},
         {280, 154}},
        {"new file",
         [&] { return std::make_unique<CPIDNewFileDlg>(WinPath("lib").c_str(), "xml", "", 0); },
         {1000, 1001, 1002, 1022, 1003, 1023, 1, 2},
         {"Name (this is the file name without extension)", "Description", "Item Symbol (1 - 3 Characters)",
          "Item Type (1 - 10 Characters)"},
         {280, 154}},
        {"category",
         [] { return std::make_unique<CPIDRenameCatDlg>("Pumps"); },
         {1, 2, 1000},
         {"Name"},
         {161, 63}},
        {"symbols",
         [] { return std::make_unique<CPIDSymbolsDlg>(CPIDSymbolsDlg::MODE_SYMBOLS, nullptr); },
         {1024, 2, 1023},
         {},
         {320, 186}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedModal modal;
        std::unique_ptr<QDialog> dialog = c.make();
        QueueScript(modal, [&](QDialog* d) {
            EXPECT_EQ(TabOrderIds(d), c.tabOrder);
            QStringList labels;
            for (QLabel* label : d->findChildren<QLabel*>()) {
                // Labels carry no control id, and GetControlId reports that as -1, which also
                // keeps them out of TabOrderIds.
                EXPECT_EQ(GetControlId(label), -1);
                labels << label->text();
            }
            EXPECT_EQ(labels, c.labels);
            // The converted template size is a lower bound, so a dialog may grow to fit its texts
            // but may not shrink below it.
            const QSize least = CDialogUnits(d).Size(c.units.width(), c.units.height());
            EXPECT_GE(d->width(), least.width());
            EXPECT_GE(d->height(), least.height());
            // No label or button text is cut.
            for (QLabel* label : d->findChildren<QLabel*>()) {
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << label->text().toStdString();
            }
            for (QPushButton* button : d->findChildren<QPushButton*>()) {
                if (button->isVisible()) {
                    // The text must leave more than 8 pixels of the button's width free for its
                    // frame.
                    EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
                        << button->text().toStdString();
                }
            }
        });
        ZaDoModal(dialog.get());
    }
}

} // namespace
