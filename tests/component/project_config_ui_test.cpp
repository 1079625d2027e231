#include "common/scripted_modal.h"
#include "common/test_env.h"

#include <halvo/component.h>

#include <QPlainTextEdit>

using ProjectConfigUITest = CTestEnv;

namespace {

std::unique_ptr<CZaProjectConfigUI> Open(const char* key, const std::string& folder) {
    return std::make_unique<CZaProjectConfigUI>(1, 24000, key, nullptr, nullptr, nullptr, 0, folder.c_str());
}

} // namespace

TEST_F(ProjectConfigUITest, TakesUpOnlyAnExistingWorkingCopy) {
    WriteText("clip/pump.nbs", "model");
    WriteText("pump.nbs", "outside");
    const std::string folder = WinPath("clip");
    struct {
        const char* key;
        int valid;
    } const cases[] = {{"pump.nbs", 1}, {"PUMP.NBS", 1},     {"gone.nbs", 0}, {"", 0},
                       {"..", 0},       {"..\\pump.nbs", 0}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Open(c.key, folder)->IsValid(), c.valid) << (c.key ? c.key : "(null)");
    EXPECT_EQ(Open("pump.nbs", "")->IsValid(), 0);

    CScriptedModal modal;
    EXPECT_EQ(Open("gone.nbs", folder)->EditWithDlg(nullptr, true), 0);
    EXPECT_EQ(modal.dialogsRun, 0);
}

TEST_F(ProjectConfigUITest, OkWritesTheEditedTextAndCancelKeepsTheFile) {
    WriteText("clip/pump.nbs", "volume = 10\n");
    const std::string folder = WinPath("clip");
    struct {
        int answer;
        int result;
        QByteArray content;
    } const cases[] = {
        {QDialog::Rejected, 0, "volume = 10\n"},
        {QDialog::Accepted, 1, "volume = 12\n"},
    };
    for (const auto& c : cases) {
        WriteText("clip/pump.nbs", "volume = 10\n");
        CScriptedModal modal;
        QString shown;
        modal.dialogScripts.push_back([&](QDialog* dialog) {
            auto* editor = dialog->findChild<QPlainTextEdit*>();
            if (!editor)
                return int(QDialog::Rejected);
            shown = editor->toPlainText();
            editor->setPlainText(QStringLiteral("volume = 12\n"));
            return c.answer;
        });
        auto ui = Open("pump.nbs", folder);
        ASSERT_EQ(ui->IsValid(), 1);
        EXPECT_EQ(ui->EditWithDlg(nullptr, true), c.result);
        EXPECT_EQ(modal.dialogsRun, 1);
        EXPECT_EQ(shown, QStringLiteral("volume = 10\n"));
        EXPECT_EQ(ReadText("clip/pump.nbs"), c.content);
    }
}
