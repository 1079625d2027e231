/*
 * Runs the project config editing dialog from a script instead of a user. Open builds the object
 * on a file name and a folder, and Answer queues a script in CScriptedModal, so it has to be
 * called before EditWithDlg brings the dialog up. The tests then compare three things: the text
 * the dialog showed, the value EditWithDlg returned and the bytes left in the file.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"

#include <halvo/component.h>

#include <QPlainTextEdit>

#include <functional>

using ProjectConfigUITest = CTestEnv;

namespace {

std::unique_ptr<CZaProjectConfigUI> Open(const char* key, const std::string& folder) {
    return std::make_unique<CZaProjectConfigUI>(1, 24000, key, nullptr, nullptr, nullptr, 0, folder.c_str());
}

// The user's answer to the editing dialog: the text it shows goes to shown,
// edit makes the text left in it, and answer closes it.
void Answer(CScriptedModal& modal, QString* shown, std::function<QString(const QString&)> edit, int answer) {
    // The script runs later, inside EditWithDlg, when Answer has long returned. It therefore
    // captures its arguments by value, and the string behind shown must still exist at that time.
    modal.dialogScripts.push_back([=](QDialog* dialog) {
        auto* editor = dialog->findChild<QPlainTextEdit*>();
        // A dialog without a text editor is closed as rejected, so a test that expects 1 fails
        // instead of waiting for input.
        if (!editor)
            return int(QDialog::Rejected);
        *shown = editor->toPlainText();
        // Text that is unchanged is not set again, so confirming without an edit leaves the
        // editor's document untouched.
        if (const QString text = edit(*shown); text != *shown)
            editor->setPlainText(text);
        return answer;
    });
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
    // The file pump.nbs does exist directly in the test's folder, yet an empty folder name must
    // not lead to it.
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
        // An accepted round leaves 12 in the file, so each round starts by writing 10 again.
        WriteText("clip/pump.nbs", "volume = 10\n");
        CScriptedModal modal;
        QString shown;
        Answer(modal, &shown, [](const QString&) { return QStringLiteral("volume = 12\n"); }, c.answer);
        auto ui = Open("pump.nbs", folder);
        ASSERT_EQ(ui->IsValid(), 1);
        EXPECT_EQ(ui->EditWithDlg(nullptr, true), c.result);
        EXPECT_EQ(modal.dialogsRun, 1);
        EXPECT_EQ(shown, QStringLiteral("volume = 10\n"));
        EXPECT_EQ(ReadText("clip/pump.nbs"), c.content);
    }
}

// A model written by another program keeps its bytes: 8-bit text that is no
// UTF-8 and line ends of two characters survive the dialog, confirmed with
// or without an edit.
TEST_F(ProjectConfigUITest, OkKeepsTheBytesOfEightBitTextAndItsLineEnds) {
    // The literal is split after \xb0 because C is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    const QByteArray latin = "Description=K\xfchler \xb0"
                             "C\r\nVolume=10\r\n";
    const QByteArray utf8 = "Description=K\xc3\xbchler\r\nVolume=10\r\n";
    const std::string folder = WinPath("clip");
    struct {
        const char* what;
        QByteArray before;
        bool edit;
        QByteArray after;
    } const cases[] = {
        {"Latin-1, confirmed as it was", latin, false, latin},
        {"UTF-8, confirmed as it was", utf8, false, utf8},
        {"Latin-1, edited", latin, true, QByteArray(latin).replace("10", "12")},
        {"UTF-8, edited", utf8, true, QByteArray(utf8).replace("10", "12")},
    };
    for (const auto& c : cases) {
        WriteText("clip/pump.nbs", c.before);
        CScriptedModal modal;
        QString shown;
        const bool edit = c.edit;
        Answer(
            modal, &shown,
            [edit](QString text) { return edit ? text.replace(QStringLiteral("10"), QStringLiteral("12")) : text; },
            QDialog::Accepted);
        auto ui = Open("pump.nbs", folder);
        ASSERT_EQ(ui->IsValid(), 1);
        EXPECT_EQ(ui->EditWithDlg(nullptr, true), 1) << c.what;
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Description=K\u00fchler"))) << c.what;
        EXPECT_EQ(ReadText("clip/pump.nbs"), c.after) << c.what;
    }
}
