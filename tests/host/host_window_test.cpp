#include "common/scripted_modal.h"
#include "common/test_env.h"
#include "host_window.h"

#include <halvo/document.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QStatusBar>
#include <QTextBrowser>

#include <string>
#include <vector>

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

TEST_F(HostWindowTest, ItsOwnFilesStayInTheSettingsFolder) {
    CHostMainWnd window;
    window.show();
    ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_PID), nullptr);
    ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_VM), nullptr);
    EXPECT_TRUE(FileExists("settings/PID library.hld"));
    EXPECT_TRUE(FileExists("settings/Volumetric model library.hld"));
    EXPECT_FALSE(FileExists("data/halvo"));
    EXPECT_FALSE(FileExists("home/.local/share/halvo"));
    EXPECT_FALSE(FileExists("home/.config"));
}

TEST_F(HostWindowTest, AnOpenLibraryComesToTheFrontInsteadOfOpeningTwice) {
    CHostMainWnd window;
    window.show();
    CPIDChildFrm* vm = window.OpenLibrary(HALVO_LIBRARY_VM);
    CPIDChildFrm* pid = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(vm, nullptr);
    ASSERT_NE(pid, nullptr);
    auto* area = qobject_cast<QMdiArea*>(window.centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->activeSubWindow(), pid);
    EXPECT_EQ(window.OpenLibrary(HALVO_LIBRARY_VM), vm);
    EXPECT_EQ(area->activeSubWindow(), vm);
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(window.Template().GetDocuments().size(), 2u);
}

TEST_F(HostWindowTest, DocumentBrowsesStartInTheDocumentsFolderThenWhereTheUserWent) {
    MakeFolder("home/Documents");
    MakeFolder("elsewhere");
    CHostMainWnd window;
    window.show();
    ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_PID), nullptr);
    window.OpenDocument();
    ASSERT_EQ(m_modal.browses.size(), 1u);
    EXPECT_EQ(m_modal.browses[0].initialFolder.toStdString(), Path("home/Documents"));

    m_modal.browseAnswers.push_back(QString::fromStdString(Path("elsewhere/saved.hld")));
    window.SaveDocumentAs();
    ASSERT_EQ(m_modal.browses.size(), 2u);
    EXPECT_EQ(m_modal.browses[1].initialFolder.toStdString(), Path("home/Documents"));
    EXPECT_TRUE(FileExists("elsewhere/saved.hld"));
    window.OpenDocument();
    ASSERT_EQ(m_modal.browses.size(), 3u);
    EXPECT_EQ(m_modal.browses[2].initialFolder.toStdString(), Path("elsewhere"));
    // Kept in the settings folder, not in the home folder.
    EXPECT_TRUE(FileExists("settings/host.ini"));
}

TEST_F(HostWindowTest, CtrlWClosesTheActiveWindow) {
    CHostMainWnd window;
    window.show();
    CPIDChildFrm* frame = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(frame, nullptr);
    // One action only answers the key, or the key does nothing.
    std::vector<QAction*> closers;
    for (QAction* action : window.findChildren<QAction*>())
        if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            closers.push_back(action);
    ASSERT_EQ(closers.size(), 1u);
    EXPECT_EQ(closers[0]->text(), "&Close");
    closers[0]->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.Template().GetDocuments().empty());
}
