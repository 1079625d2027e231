/*
 * Runs the dialog that OnNewDocument opens with no user at the screen, and checks what reaches the
 * document's HALVODOCDATA record. A test writes an install registration and queues a script on
 * m_modal; OnNewDocument then runs the dialog, and the script works its controls by number and
 * returns the dialog's result. Answers for the file and folder pickers are queued the same way,
 * before the call that uses them. m_modal also records the browse requests and message boxes,
 * which the tests read afterwards. Two tests leave the dialog out and call the browse helpers
 * directly.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/dialog_units.h"
#include "document/library_browse.h"
#include "platform/file_system.h"

#include <halvo/document.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Searches the whole widget tree below the dialog for a T whose "controlId" property equals id. A
// widget without that property reads as 0, so 0 is no use as an id. T may be a base class, which
// lets QAbstractButton find a button of whatever concrete kind. A miss records a test failure and
// gives null.
template <class T> T* Control(QWidget* dialog, int id) {
    for (T* w : dialog->findChildren<T*>()) {
        if (w->property("controlId").toInt() == id)
            return w;
    }
    ADD_FAILURE() << "no control " << id;
    return nullptr;
}

// The click runs its handlers before it returns, so the result can be read at once. If the dialog
// refuses the input, the result is still 0, which equals QDialog::Rejected.
int ClickOk(QDialog* dialog) {
    Control<QAbstractButton>(dialog, 1)->click();
    return dialog->result();
}

class NewDocTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        // The tests compare strings, flags and a pointer with empty or zero values, so the blank
        // record starts with its bytes cleared.
        std::memset(&m_blank, 0, sizeof m_blank);
        // The document is a member of the fixture and is destroyed with it, so it must not delete
        // itself.
        m_doc.m_bAutoDelete = false;
    }
    // Writes the user and system drawing folders into the product's own ini file, so
    // Register("Suite") fills Suite.ini. The folders go in as WinPath spellings, while the tests
    // expect the Path form back.
    void Register(const char* product) {
        SetSetting(std::string(product) + ".ini", "InstallDirs", "PIDDrawingsDir", WinPath("user"));
        SetSetting(std::string(product) + ".ini", "InstallDirs", "PIDDrawingsSysDir", WinPath("sys"));
    }

    CScriptedModal m_modal;
    CPIDDoc m_doc;
    // Copied over the document's record to wipe what an earlier pass left there.
    HALVODOCDATA m_blank;
};

} // namespace

TEST_F(NewDocTest, UnchangedDialogGivesTheInstalledLibraries) {
    // The suite's own registration and the fallback product give the same.
    for (const char* product : {"Suite", "Trivo"}) {
        SCOPED_TRACE(product);
        // Both files go before one is written, so a pass sees a single registration. Otherwise
        // Suite.ini from the first pass would still be there when Trivo is tried.
        QFile::remove(QString::fromStdString(SettingsDir() + "/Suite.ini"));
        QFile::remove(QString::fromStdString(SettingsDir() + "/Trivo.ini"));
        Register(product);
        *m_doc.GetData() = m_blank;
        m_modal.dialogScripts.push_back(ClickOk);
        ASSERT_EQ(m_doc.OnNewDocument(), 1);
        const HALVODOCDATA& d = *m_doc.GetData();
        // The fields show native paths, whatever the registration spells.
        EXPECT_EQ(d.szUserMasterFile, Path("user") + "/MASTER.tbl");
        EXPECT_EQ(d.szUserPath, Path("user"));
        EXPECT_EQ(d.szUserDefaultFile, Path("user") + "/PNIDCROS.tbl");
        EXPECT_STREQ(d.szUserTitle, "User P&ID Library");
        // The two libraries start out differently: the user one writable, the system one
        // read-only.
        EXPECT_EQ(d.bUserReadOnly, 0);
        EXPECT_EQ(d.szSysMasterFile, Path("sys") + "/MASTER.tbl");
        EXPECT_EQ(d.szSysPath, Path("sys"));
        EXPECT_EQ(d.szSysDefaultFile, Path("sys") + "/PNIDCROS.tbl");
        EXPECT_STREQ(d.szSysTitle, "System P&ID Library");
        EXPECT_EQ(d.bSysReadOnly, 1);
        EXPECT_EQ(d.nLibraryKind, 0);
        EXPECT_EQ(d.pfnNotify, nullptr);
    }
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(NewDocTest, TabOrderAndSizeFollowTheTemplate) {
    Register("Suite");
    std::vector<int> order;
    QSize size, least;
    // The measurements are taken inside the script because the dialog is there to be measured only
    // while OnNewDocument runs. Returning Rejected ends it without making a document.
    m_modal.dialogScripts.push_back([&](QDialog* d) {
        order = TabOrderIds(d);
        size = d->size();
        // 373 by 237 is in dialog units, so it is converted through this dialog before being
        // compared with its pixel size.
        least = CDialogUnits(d).Size(373, 237);
        return static_cast<int>(QDialog::Rejected);
    });
    m_doc.OnNewDocument();
    // The order is not numeric: 1014 comes after 1024, and the OK and Cancel buttons, 1 and 2,
    // come last.
    EXPECT_EQ(order, (std::vector<int>{1011, 1012, 1013, 1015, 1023, 1024, 1014, 1016, 1017, 1020, 1018, 1021,
                                       1025, 1026, 1019, 1022, 1, 2}));
    EXPECT_GE(size.width(), least.width());
    EXPECT_GE(size.height(), least.height());
}

TEST_F(NewDocTest, CancelMakesNoDocument) {
    Register("Suite");
    m_modal.dialogScripts.push_back([](QDialog* d) {
        Control<QAbstractButton>(d, 2)->click();
        return d->result();
    });
    EXPECT_EQ(m_doc.OnNewDocument(), 0);
    EXPECT_EQ(m_doc.GetData()->szUserMasterFile[0], '\0');
    // Shows that the 0 above came from the cancelled dialog and not from a failure before it
    // opened.
    EXPECT_EQ(m_modal.dialogsRun, 1);
}

TEST_F(NewDocTest, EachBrowseFillsItsFieldAndKeepsWhatWasTyped) {
    Register("Suite");
    // A null expected value marks a cancelled browse, where the field must keep the text it had.
    // Folder answers lose their trailing separator, so "/lib/u/" arrives as "/lib/u".
    const struct {
        int button;
        int field;
        bool folder;
        const char* answer;
        const char* expected;
    } cases[] = {
        {1012, 1011, false, "/lib/u/M.tbl", "/lib/u/M.tbl"},
        {1015, 1013, true, "/lib/u/", "/lib/u"},
        {1024, 1023, false, "/lib/u/D.tbl", "/lib/u/D.tbl"},
        {1020, 1017, false, "/lib/s/M.tbl", "/lib/s/M.tbl"},
        {1021, 1018, true, "C:\\", "C:"},
        {1026, 1025, false, "/lib/s/D.tbl", "/lib/s/D.tbl"},
        {1012, 1011, false, "", nullptr},
        {1021, 1018, true, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared so that the size check and browses[0] below speak of this pass alone.
        m_modal.browses.clear();
        m_modal.browseAnswers.push_back(QString::fromLatin1(c.answer));
        QString before;
        m_modal.dialogScripts.push_back([&](QDialog* d) {
            // Titles and check box are changed before the browse button is clicked, so a browse
            // that reloaded the controls from stored data would lose them and fail the test.
            Control<QLineEdit>(d, 1014)->setText("Typed user title");
            Control<QLineEdit>(d, 1019)->setText("Typed system title");
            Control<QCheckBox>(d, 1016)->setChecked(true);
            // Read from the live field because m_doc is shared by the passes, and an earlier one
            // may have changed what the dialog starts with.
            before = Control<QLineEdit>(d, c.field)->text();
            Control<QAbstractButton>(d, c.button)->click();
            const QString after = Control<QLineEdit>(d, c.field)->text();
            EXPECT_EQ(after, c.expected ? QString::fromLatin1(c.expected) : before);
            return ClickOk(d);
        });
        ASSERT_EQ(m_doc.OnNewDocument(), 1);
        ASSERT_EQ(m_modal.browses.size(), 1u);
        EXPECT_EQ(m_modal.browses[0].folder, c.folder);
        const HALVODOCDATA& d = *m_doc.GetData();
        EXPECT_STREQ(d.szUserTitle, "Typed user title");
        EXPECT_STREQ(d.szSysTitle, "Typed system title");
        EXPECT_EQ(d.bUserReadOnly, 1);
        // Maps the field number to its record member; the last branch serves 1025.
        const char* target = c.field == 1011   ? d.szUserMasterFile
                             : c.field == 1013 ? d.szUserPath
                             : c.field == 1023 ? d.szUserDefaultFile
                             : c.field == 1017 ? d.szSysMasterFile
                             : c.field == 1018 ? d.szSysPath
                                               : d.szSysDefaultFile;
        EXPECT_EQ(QString::fromLatin1(target), c.expected ? QString::fromLatin1(c.expected) : before);
    }
}

TEST_F(NewDocTest, FileBrowseStartsFromTheFieldsPath) {
    // The path is split for the picker: "C:\Lib\MASTER.tbl" gives folder "C:/Lib/", name "MASTER"
    // and suffix "tbl". Without an extension the suffix is empty and no filters are offered.
    const struct {
        const char* text;
        const char* folder;
        const char* name;
        const char* suffix;
        bool filtered;
    } cases[] = {
        {"C:\\Lib\\MASTER.tbl", "C:/Lib/", "MASTER", "tbl", true},
        {"/srv/lib/PNIDCROS.tbl", "/srv/lib/", "PNIDCROS", "tbl", true},
        {"C:\\Lib\\MASTER", "C:/Lib/", "MASTER", "", false},
        {"", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_modal.browses.clear();
        std::string text = c.text;
        // No answer is queued here, which counts as a cancel: the call returns false and the text
        // keeps its original backslashes.
        EXPECT_FALSE(BrowseForMasterFile(text));
        EXPECT_EQ(text, c.text);
        ASSERT_EQ(m_modal.browses.size(), 1u);
        const CFileBrowseRequest& r = m_modal.browses[0];
        EXPECT_FALSE(r.folder);
        EXPECT_EQ(r.title, "Browse");
        EXPECT_EQ(r.initialFolder, QString::fromLatin1(c.folder));
        EXPECT_EQ(r.initialName, QString::fromLatin1(c.name));
        EXPECT_EQ(r.defaultSuffix, QString::fromLatin1(c.suffix));
        if (c.filtered)
            EXPECT_EQ(r.filters, QStringList({"PID Master Files (*.tbl)", "All Files (*)"}));
        else
            EXPECT_TRUE(r.filters.isEmpty());
    }
    m_modal.browseAnswers.push_back("/chosen/MASTER.tbl");
    std::string text = "C:\\Lib\\MASTER.tbl";
    EXPECT_TRUE(BrowseForMasterFile(text));
    EXPECT_EQ(text, "/chosen/MASTER.tbl");
}

TEST_F(NewDocTest, FolderBrowseDropsOneTrailingSeparator) {
    // One separator goes at most, so "/srv/lib//" keeps one, and a lone "/" stays whole. An empty
    // answer returns false yet still empties the buffer.
    const struct {
        const char* answer;
        bool chosen;
        const char* expected;
    } cases[] = {
        {"C:\\", true, "C:"},
        {"/srv/lib/", true, "/srv/lib"},
        {"/srv/lib//", true, "/srv/lib/"},
        {"/srv/lib", true, "/srv/lib"},
        {"/", true, "/"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        m_modal.browseAnswers.push_back(QString::fromLatin1(c.answer));
        char buffer[260] = "old";
        EXPECT_EQ(BrowseForFolder(buffer), c.chosen) << c.answer;
        EXPECT_STREQ(buffer, c.expected) << c.answer;
    }
    // A folder that does not fit the record is not taken.
    m_modal.browseAnswers.push_back(QString(300, 'f'));
    // 300 characters cannot fit the 260 bytes, so the call reports false, as does the null buffer
    // after it.
    char buffer[260] = "old";
    EXPECT_FALSE(BrowseForFolder(buffer));
    EXPECT_FALSE(BrowseForFolder(nullptr));
    EXPECT_TRUE(m_modal.browses.back().title.isEmpty());
    EXPECT_TRUE(m_modal.browses.back().folder);
}

TEST_F(NewDocTest, OverlongTextIsRefusedNamingItsField) {
    Register("Suite");
    const struct {
        int field;
        const char* name;
    } cases[] = {{1011, "User Master File"},    {1013, "User Path"},          {1023, "User Default File"},
                 {1014, "User Title"},          {1017, "System Master File"}, {1018, "System Path"},
                 {1025, "System Default File"}, {1019, "System Title"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_modal.boxes.clear();
        m_modal.dialogScripts.push_back([&](QDialog* d) {
            QLineEdit* edit = Control<QLineEdit>(d, c.field);
            edit->setText(QString(260, 'x'));
            // Rejected is also what a cancel would give, so the visibility check is needed to show
            // that the dialog stayed open.
            EXPECT_EQ(ClickOk(d), QDialog::Rejected);
            EXPECT_TRUE(d->isVisible());
            // One character fewer is accepted in the same dialog, which puts the limit at 259 and
            // lets OnNewDocument return 1 with a single box shown.
            edit->setText(QString(259, 'y'));
            return ClickOk(d);
        });
        ASSERT_EQ(m_doc.OnNewDocument(), 1);
        ASSERT_EQ(m_modal.boxes.size(), 1u);
        EXPECT_TRUE(m_modal.boxes[0].caption.contains(c.name));
        EXPECT_TRUE(m_modal.boxes[0].text.contains(c.name));
        EXPECT_TRUE(m_modal.boxes[0].text.contains("259"));
        EXPECT_EQ(m_modal.boxes[0].icon, QMessageBox::Critical);
    }
    // The system title is the last case, so its 259 characters are still in the record, stored
    // without being cut.
    EXPECT_EQ(std::string(m_doc.GetData()->szSysTitle), std::string(259, 'y'));
}
