#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "host_window.h"

#include <halvo/component.h>
#include <halvo/document.h>

#include <QCoreApplication>
#include <QFile>
#include <QInputDialog>
#include <QStatusBar>
#include <QTextBrowser>

#include <string>

namespace {

class HostWindowTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(Path("data"))));
        const std::pair<const char*, const char*> dirs[] = {{"PIDDrawingsSysDir", "sys/Drawings"},
                                                            {"PIDDrawingsDir", "user/Drawings"},
                                                            {"VolModsSysDir", "sys/VolMods"},
                                                            {"VolModsDir", "user/VolMods"},
                                                            {"ClipboardDir", "clipboard"}};
        for (const auto& d : dirs) {
            MakeFolder(d.second);
            SetSetting("Suite.ini", "InstallDirs", d.first, Path(d.second));
        }
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", m_oldData);
        CTestEnv::TearDown();
    }

    CScriptedModal m_modal;
    QByteArray m_oldData;
};

} // namespace

TEST_F(HostWindowTest, OpensEitherLibraryWithTheHostsNotification) {
    const struct {
        int kind;
        const char* user;
        const char* sys;
        const char* userTitle;
    } cases[] = {
        {HALVO_LIBRARY_PID, "user/Drawings\\MASTER.tbl", "sys/Drawings\\MASTER.tbl", "User P&ID Library"},
        {HALVO_LIBRARY_VM, "user/VolMods\\VMASTER.tbl", "sys/VolMods\\VMASTER.tbl",
         "User Volumetric Model Library"}};
    CHostMainWnd window;
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CPIDChildFrm* frame = window.OpenLibrary(c.kind);
        ASSERT_NE(frame, nullptr);
        CHalvoCtrl& user = frame->GetPane(0)->GetTreeCtrl();
        CHalvoCtrl& sys = frame->GetPane(1)->GetTreeCtrl();
        EXPECT_EQ(user.GetTreeFile(), Path(c.user));
        EXPECT_EQ(sys.GetTreeFile(), Path(c.sys));
        EXPECT_EQ(user.GetRootTitle(), c.userTitle);
        EXPECT_EQ(user.IsReadOnly(), 0);
        EXPECT_NE(sys.IsReadOnly(), 0);
        for (CHalvoCtrl* tree : {&user, &sys}) {
            EXPECT_EQ(tree->GetLibraryKind(), c.kind);
            EXPECT_EQ(tree->GetNotify(), &CHostMainWnd::Notify);
        }
    }
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(HostWindowTest, PropertiesPaneAndStatusLineFollowTheNotifications) {
    CHostMainWnd window;
    window.show();
    WriteText("clipboard/ZaProperties.htm",
              "<BODY>\n <B> <FONT SIZE=1 FACE=\"ARIAL\"> Pump &amp; skid </FONT> </B>\n </BODY>");
    const std::string page = WinPath("clipboard") + "\\ZaProperties.htm";
    CHostMainWnd::Notify(reinterpret_cast<long long>(page.c_str()), 1);
    EXPECT_EQ(window.Properties()->toPlainText().trimmed(), "Pump & skid");

    CPIDChildFrm* frame = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(frame, nullptr);
    const std::string path = frame->GetActiveDocument()->GetPathName();
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QString::fromStdString(path)));
}

TEST_F(HostWindowTest, SetDefaultFileAsksForAComponentAndOpensItsDialog) {
    CDroskDefault system;
    system.AddComponent("P")->InsertItem("pump.xml", "", nullptr);
    system.AddComponent("Y");
    ASSERT_TRUE(system.SaveDefault(Path("sys/Drawings/PNIDCROS.tbl").c_str()));
    CDroskDefault user;
    user.AddComponent("y");
    user.AddComponent("UPMP");
    ASSERT_TRUE(user.SaveDefault(Path("user/Drawings/PNIDCROS.tbl").c_str()));

    CHostMainWnd window;
    QStringList offered;
    QString opened;
    for (const char* typed : {" Y ", ""}) {
        m_modal.dialogScripts.push_back([&, typed](QDialog* d) {
            auto* ask = qobject_cast<QInputDialog*>(d);
            EXPECT_NE(ask, nullptr);
            if (!ask)
                return int(QDialog::Rejected);
            offered = ask->comboBoxItems();
            ask->setTextValue(typed);
            return int(QDialog::Accepted);
        });
        if (*typed) {
            m_modal.dialogScripts.push_back([&](QDialog* d) {
                opened = d->windowTitle();
                return int(QDialog::Rejected);
            });
        }
        window.SetDefaultFile();
    }
    EXPECT_EQ(offered, (QStringList{"P", "Y", "UPMP"}));
    EXPECT_EQ(opened, "Set Default File - [Y]");
    // An empty code opens nothing.
    EXPECT_EQ(m_modal.dialogsRun, 3);
}
