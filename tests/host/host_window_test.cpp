/*
 * Drives the host's main window through its methods, menus and actions, then checks the library
 * windows, the status line and the files that result. Where a dialog is to be answered, the test
 * queues the script or path in m_modal before the call that raises it, because the answer is taken
 * during that call; what m_modal recorded is read afterwards. Tables and documents are written to
 * the test's folder before the code that reads them runs. Library trees report back through the
 * static CHostMainWnd::Notify, so several tests compare a tree's handler with it or call it
 * directly.
 */
#include "common/selection_driver.h"
#include "host_fixture.h"
#include "host_window.h"
#include "selection_tools.h"

#include <halvo/component.h>
#include <halvo/document.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class HostWindowTest : public CHostTest {};

} // namespace

TEST_F(HostWindowTest, OpensEitherLibraryWithTheHostsNotification) {
    // The tree files are compared as plain strings, so the separators count: forward slashes up to
    // the library's own folder, then a backslash before the table's name.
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
    // One window serves both rows, so the second library opens while the first is still open. In
    // each frame pane 0 is the writable user library and pane 1 the read-only system one.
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
    // Opening a library must not raise a message box.
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(HostWindowTest, PropertiesPaneAndStatusLineFollowTheNotifications) {
    CHostMainWnd window;
    window.show();
    // The page holds markup, line breaks and an escaped ampersand, so the check on the pane's
    // plain text proves that it was rendered: "&amp;" has to come out as "&".
    WriteText("clipboard/ZaProperties.htm",
              "<BODY>\n <B> <FONT SIZE=1 FACE=\"ARIAL\"> Pump &amp; skid </FONT> </B>\n </BODY>");
    const std::string page = WinPath("clipboard") + "\\ZaProperties.htm";
    // The notification carries the page's path as a pointer cast to an integer, so the string must
    // stay alive during the call. The handler is static and is given no window, yet the text has
    // to reach this window's pane.
    CHostMainWnd::Notify(reinterpret_cast<long long>(page.c_str()), 1);
    EXPECT_EQ(window.Properties()->toPlainText().trimmed(), "Pump & skid");

    CPIDChildFrm* frame = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(frame, nullptr);
    // Copied into a string of its own before the close, as the document may not outlive its frame.
    const std::string path = frame->GetActiveDocument()->GetPathName();
    frame->close();
    // Deletions put off with deleteLater wait for an event loop, and none runs here. Delivering
    // them by hand completes the close before the status line is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(QString::fromStdString(path)));
}

TEST_F(HostWindowTest, ItsOwnFilesStayInTheSettingsFolder) {
    CHostMainWnd window;
    window.show();
    // Both libraries are opened because each one has a document file of its own in the settings
    // folder.
    ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_PID), nullptr);
    ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_VM), nullptr);
    EXPECT_TRUE(FileExists("settings/PID library.hld"));
    EXPECT_TRUE(FileExists("settings/Volumetric model library.hld"));
    // These are the places where a data or configuration folder would otherwise turn up, so none
    // of them may have been created.
    EXPECT_FALSE(FileExists("data/halvo"));
    EXPECT_FALSE(FileExists("home/.local/share/halvo"));
    EXPECT_FALSE(FileExists("home/.config"));
}

TEST_F(HostWindowTest, AnOpenLibraryComesToTheFrontInsteadOfOpeningTwice) {
    CHostMainWnd window;
    window.show();
    // The order matters: the P&ID library is opened last and is therefore in front, so asking for
    // the volumetric one again has to change the active window.
    CPIDChildFrm* vm = window.OpenLibrary(HALVO_LIBRARY_VM);
    CPIDChildFrm* pid = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(vm, nullptr);
    ASSERT_NE(pid, nullptr);
    auto* area = qobject_cast<QMdiArea*>(window.centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->activeSubWindow(), pid);
    // The same frame must come back, not an equal one, and the counts of windows and documents
    // below must both stay at two.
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
    // Gives the window an active document, which the save further down needs.
    ASSERT_NE(window.OpenLibrary(HALVO_LIBRARY_PID), nullptr);
    // No browse answer is queued for this call, so it yields no path, and the save that follows
    // still starts in the documents folder.
    window.OpenDocument();
    ASSERT_EQ(m_modal.browses.size(), 1u);
    EXPECT_EQ(m_modal.browses[0].initialFolder.toStdString(), Path("home/Documents"));

    m_modal.browseAnswers.push_back(QString::fromStdString(Path("elsewhere/saved.hld")));
    window.SaveDocumentAs();
    ASSERT_EQ(m_modal.browses.size(), 2u);
    EXPECT_EQ(m_modal.browses[1].initialFolder.toStdString(), Path("home/Documents"));
    EXPECT_TRUE(FileExists("elsewhere/saved.hld"));
    // The folder chosen while saving is also where the next open starts: one remembered folder
    // serves both.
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
    // The search covers all descendants of the window, the open library frame's own actions
    // included, which is why a library is opened first.
    for (QAction* action : window.findChildren<QAction*>())
        if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
            closers.push_back(action);
    ASSERT_EQ(closers.size(), 1u);
    EXPECT_EQ(closers[0]->text(), "&Close");
    closers[0]->trigger();
    // The document leaves the template's list when its frame is gone, so the deferred deletion is
    // carried out before the list is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.Template().GetDocuments().empty());
}

TEST_F(HostWindowTest, DocumentsOfAnEarlierRunAndNewOnesReportToTheHost) {
    CHostMainWnd window;
    window.show();
    // A document saved by an earlier run: its notification slot holds an
    // address of that run, which this one never wrote.
    HALVODOCDATA d;
    // Zeroing the whole record leaves the fields not set below as empty strings and zeros instead
    // of stray bytes written to the file.
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.szUserMasterFile, Path("user/Drawings/MASTER.tbl").c_str());
    std::strcpy(d.szSysMasterFile, Path("sys/Drawings/MASTER.tbl").c_str());
    d.bSysReadOnly = 1;
    ASSERT_EQ(HalvoWritePIDDocument(Path("earlier.hld").c_str(), &d), 1);
    QByteArray bytes = ReadText("earlier.hld");
    const std::uint64_t stale = 0x7f0012345678ULL;
    // The notification slot is the last eight bytes of the file. Replacing eight bytes by eight
    // keeps the length, so the rest of the document still reads as written.
    bytes.replace(bytes.size() - 8, 8, reinterpret_cast<const char*>(&stale), 8);
    WriteText("earlier.hld", bytes);

    // Accepts a dialog with its fields as proposed. One script is queued for the two openings
    // below.
    m_modal.dialogScripts.push_back([](QDialog* dialog) {
        dialog->accept();
        return dialog->result();
    });
    const struct {
        const char* what;
        const char* path;
    } cases[] = {{"a document of an earlier run", "earlier.hld"}, {"a new document", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null path asks for a new document. It is tested before any string is built from it,
        // and the named string keeps the characters alive during the opening call.
        const std::string path = c.path ? Path(c.path) : std::string();
        CDocument* doc = window.Template().OpenDocumentFile(c.path ? path.c_str() : nullptr);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetFrames().size(), 1u);
        auto* frame = qobject_cast<CPIDChildFrm*>(doc->GetFrames().front());
        ASSERT_NE(frame, nullptr);
        // Selecting an item shows its page in the properties pane, and
        // closing the window is reported.
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(frame->GetPane(column)->GetTreeCtrl().GetNotify(), &CHostMainWnd::Notify);
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Closed library window"));
    }
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(HostWindowTest, TheWindowMenuNamesEachWindowAsItsTitleSpellsIt) {
    CHostMainWnd window;
    window.show();
    HALVODOCDATA d;
    std::memset(&d, 0, sizeof d);
    const std::string path = Path("P&ID drawings.hld");
    ASSERT_EQ(HalvoWritePIDDocument(path.c_str(), &d), 1);
    ASSERT_NE(window.Template().OpenDocumentFile(path.c_str()), nullptr);
    QMenu* menu = nullptr;
    for (QAction* action : window.menuBar()->actions())
        if (action->text() == "&Window")
            menu = action->menu();
    ASSERT_NE(menu, nullptr);
    // The menu is never popped up here, so the signal that QMenu sends before showing is emitted
    // by hand to bring the window entries up to date.
    emit menu->aboutToShow();
    // The window entries are the checkable ones, so the other commands drop out. Joined with a
    // bar, a second window would show up as an extra part and fail the comparison.
    QStringList shown;
    for (QAction* action : menu->actions())
        if (action->isCheckable())
            shown << action->text();
    // An ampersand of the name is shown, not taken as a mnemonic.
    EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), "&1 P&&ID drawings.hld");
}

namespace {

// A library tree file of one category with one file.
void WriteLibrary(const std::string& treeFile, const char* key, const char* equip) {
    // One node object is changed between the inserts. The second insert keeps the category type
    // and differs only in name and parent; key and equipment code are set after that, so only the
    // file carries them. The id returned by one insert is the parent of the next.
    CDroskTree tree;
    CDroskTreeNode node;
    node.SetNodeType(DroskNodeCategory);
    node.SetDisplayName("Library");
    const unsigned long long root = tree.Insert(node, 0, 0);
    node.SetDisplayName("Equipment");
    const unsigned long long category = tree.Insert(node, root, 0);
    node.SetNodeType(DroskNodeFile);
    node.SetKey(key);
    node.SetDisplayName("A file");
    node.SetEquipCode(equip);
    tree.Insert(node, category, 0);
    tree.SaveTree(treeFile.c_str());
}

// Answers the component code dialog.
std::function<int(QDialog*)> Answer(const QString& code) {
    // The code is captured by value because the script runs after this function has returned.
    return [code](QDialog* dialog) {
        EXPECT_NE(qobject_cast<QInputDialog*>(dialog), nullptr);
        dialog->findChild<QLineEdit*>()->setText(code);
        dialog->accept();
        return dialog->result();
    };
}

// Looks the action up by object name, so its caption can change without breaking the tests.
// Returns null when no action has the name.
QAction* Tool(CHostMainWnd& window, const char* name) {
    for (QAction* action : window.ToolsMenu()->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

} // namespace

TEST_F(HostWindowTest, ToolsMenuChoosesAndMakesFilesForAComponent) {
    // The libraries are filled before the window exists, so it finds them complete.
    WriteLibrary(Path("sys/Drawings/MASTER.tbl"), "pump.xml", "PMP_CENT");
    WriteLibrary(Path("sys/VolMods/VMASTER.tbl"), "hex.nbs", "HEX_TEMA");
    WriteLibrary(Path("user/VolMods/VMASTER.tbl"), "mine.nbs", "HEX_AIR");
    WriteText("sys/VolMods/blank.nbs", "<blank/>");
    CHostMainWnd window;
    window.show();
    ASSERT_NE(window.ToolsMenu(), nullptr);
    EXPECT_EQ(window.ToolsMenu()->title(), "&Tools");

    // Scripts are used in the order queued: the question for the code comes first, then the
    // selection dialog.
    m_modal.dialogScripts.push_back(Answer("EPMPCENT"));
    m_modal.dialogScripts.push_back(SelectionChoosing("pump.xml"));
    Tool(window, "selectPidFile")->trigger();
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QString::fromStdString("Selected " + Path("sys/Drawings") + "\\pump.xml"));

    // Cancelling the selection must still report, naming the code that was typed.
    m_modal.dialogScripts.push_back(Answer("EHEXSHELL"));
    m_modal.dialogScripts.push_back(SelectionCancelling());
    Tool(window, "selectVmFile")->trigger();
    EXPECT_EQ(window.statusBar()->currentMessage(), "No file selected for EHEXSHELL");

    m_modal.dialogScripts.push_back(Answer("EHEXSHELL"));
    m_modal.dialogScripts.push_back([](QDialog* dialog) {
        // The fields are found by their control id: 1000 takes the file name without its
        // extension, 1001 the description. Both return in the status message as "Bundle.nbs (Tube
        // bundle)".
        for (auto [id, text] : {std::pair{1000, "Bundle"}, std::pair{1001, "Tube bundle"}})
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->property("controlId").toInt() == id)
                    edit->setText(QString::fromLatin1(text));
        // Clicking the button, instead of accepting the dialog directly, runs the dialog's own
        // handling of the two fields.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->property("controlId").toInt() == 1)
                button->click();
        return dialog->result();
    });
    // A second dialog follows and is confirmed unchanged with its button of the same id.
    m_modal.dialogScripts.push_back([](QDialog* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->property("controlId").toInt() == 1)
                button->click();
        return dialog->result();
    });
    Tool(window, "newVmFile")->trigger();
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QString::fromStdString("New volumetric model file " + Path("user/VolMods") +
                                     "\\Bundle.nbs (Tube bundle)"));
    // The new file in the user folder has the content of blank.nbs from the system folder.
    EXPECT_EQ(ReadText("user/VolMods/Bundle.nbs"), "<blank/>");
    EXPECT_TRUE(m_modal.boxes.empty());
}

TEST_F(HostWindowTest, SetDefaultFileAsksForAComponentAndOpensItsDialog) {
    // The two tables overlap on purpose. The system table gives P and Y, the user table y and
    // UPMP; the offered list must be P, Y, UPMP, so a code differing only in case is listed once,
    // in the system table's spelling.
    CDroskDefault system;
    system.AddComponent("P")->InsertItem("pump.xml", "", nullptr);
    system.AddComponent("Y");
    ASSERT_TRUE(system.SaveDefault(Path("sys/Drawings/PNIDCROS.tbl").c_str()));
    CDroskDefault user;
    user.AddComponent("y");
    user.AddComponent("UPMP");
    ASSERT_TRUE(user.SaveDefault(Path("user/Drawings/PNIDCROS.tbl").c_str()));

    CHostMainWnd window;
    QAction* tool = Tool(window, "setDefaultFile");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->text(), "Set &Default File...");
    QStringList offered;
    QString proposed;
    QString opened;
    // The first round types a code with blanks around it, which must be trimmed to "Y"; the second
    // clears the field.
    for (const char* typed : {" Y ", ""}) {
        m_modal.dialogScripts.push_back([&, typed](QDialog* d) {
            auto* ask = qobject_cast<QInputDialog*>(d);
            EXPECT_NE(ask, nullptr);
            if (!ask)
                return int(QDialog::Rejected);
            offered = ask->comboBoxItems();
            proposed = ask->textValue();
            ask->setTextValue(typed);
            return int(QDialog::Accepted);
        });
        // The second dialog is scripted only for the typed code, since an empty one must not open
        // it.
        if (*typed) {
            m_modal.dialogScripts.push_back([&](QDialog* d) {
                opened = d->windowTitle();
                return int(QDialog::Rejected);
            });
        }
        tool->trigger();
        if (*typed) {
            // Checked inside the loop because the next round overwrites the variable; after the
            // loop it holds the second round's proposal.
            EXPECT_EQ(proposed, "P");
        }
    }
    EXPECT_EQ(offered, (QStringList{"P", "Y", "UPMP"}));
    EXPECT_EQ(opened, "Set Default File - [Y]");
    // The code asked for last is proposed; an empty code opens nothing.
    EXPECT_EQ(proposed, "Y");
    // Two questions for the code and one dialog for Y.
    EXPECT_EQ(m_modal.dialogsRun, 3);
}

// One Enter in the component field takes the code, proposed or typed,
// whether the field offers the codes of the default tables or not.
TEST_F(HostWindowTest, EnterInTheComponentFieldTakesTheCode) {
    const QStringList codes{"P", "Y", "UPMP"};
    // An empty entry keeps the proposed code. "U" is completed to the offered "UPMP", while "Z"
    // matches no offered code and is taken as typed.
    const struct {
        QStringList proposals;
        const char* proposed;
        const char* typed;
        const char* taken;
    } cases[] = {
        {{}, "Y", "", "Y"},     {codes, "Y", "", "Y"},     {codes, "P", "Y", "Y"},
        {codes, "P", "Z", "Z"}, {codes, "P", "U", "UPMP"}, {{}, "P", "EPMP", "EPMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.proposed) + " " + c.typed + (c.proposals.isEmpty() ? "" : " offered"));
        bool closed = false;
        m_modal.dialogScripts.push_back([&](QDialog* d) {
            QLineEdit* edit = nullptr;
            // Choosing by visibility finds the field whether it stands alone or sits inside a
            // combo box.
            for (QLineEdit* shown : d->findChildren<QLineEdit*>())
                if (shown->isVisible())
                    edit = shown;
            EXPECT_NE(edit, nullptr);
            // The cast gives this return the type of result() below; a lambda with no stated
            // return type needs them to agree.
            if (!edit)
                return int(QDialog::Rejected);
            // As the window system gives the field the focus when the dialog
            // opens: the proposed code stands selected.
            QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            // With the proposal selected, typing replaces it: "Y" over "P" gives "Y", not "PY".
            QCoreApplication::sendEvent(edit, &focus);
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
            // Read right after the single Return. Had that key only closed a list of completions,
            // the dialog would still be visible.
            closed = !d->isVisible();
            return d->result();
        });
        // Goes in as the proposal and comes out as the code taken.
        QString code = QString::fromLatin1(c.proposed);
        EXPECT_TRUE(AskComponentCode(nullptr, QStringLiteral("Set Default File"), code, c.proposals));
        EXPECT_TRUE(closed);
        EXPECT_EQ(code, c.taken);
    }
}

// Alt and a letter reach every entry of every menu, each entry by its own letter.
TEST_F(HostWindowTest, EveryMenuEntryHasItsOwnMnemonic) {
    CHostMainWnd window;
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        // Lets menus that fill themselves on opening do so, so that those entries are checked too.
        emit menu->aboutToShow();
        SCOPED_TRACE(menu->title().toStdString());
        // Starts empty for each menu, so a letter may be used again in another menu.
        QString letters;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            QChar letter;
            // Finds the letter after the first single ampersand. A doubled one is a literal
            // character and is stepped over whole: in "P&&ID &Open" the scan goes from index 1 to
            // 3 and stops at 6 with "o". The bound leaves room for the character after the
            // ampersand.
            for (int i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != QLatin1Char('&'))
                    continue;
                if (text[i + 1] != QLatin1Char('&')) {
                    letter = text[i + 1].toLower();
                    break;
                }
                ++i;
            }
            // A letter never assigned is the null character, which marks an entry without a
            // mnemonic.
            EXPECT_FALSE(letter.isNull()) << text.toStdString();
            EXPECT_FALSE(letters.contains(letter)) << text.toStdString();
            letters += letter;
        }
    }
}

TEST_F(HostWindowTest, OnASmallScreenTheWindowAndItsTitleFitAndTheLibraryPanesKeepTheRoom) {
    // The first two screens are smaller than the window, the second also starting 24 pixels down;
    // the third has room to spare.
    const struct {
        QRect screen;
        QSize before;
    } cases[] = {{QRect(0, 0, 1024, 700), QSize(1440, 880)},
                 {QRect(0, 24, 1024, 676), QSize(1440, 880)},
                 {QRect(0, 0, 1600, 1000), QSize(1100, 700)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.height());
        CHostMainWnd window;
        window.resize(c.before);
        window.move(60, 60);
        window.FitToScreen(c.screen);
        // Not shown, the window keeps room for a title bar above it.
        QRect framed = window.geometry();
        // Moving the top edge leaves the bottom in place, so the rectangle grows by 30 pixels
        // upwards. On the screen that starts at 24, the window itself may start no higher than 54.
        framed.setTop(framed.top() - 30);
        EXPECT_TRUE(c.screen.contains(framed))
            << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
        // A window that fits keeps its size.
        if (c.before.width() < c.screen.width() && c.before.height() + 40 < c.screen.height()) {
            // Only the last row gets here: 1100 is less than 1600, and 700 + 40 less than 1000.
            EXPECT_EQ(window.size(), c.before);
        }
        auto* dock = window.findChild<QDockWidget*>(QStringLiteral("PropertiesPane"));
        ASSERT_NE(dock, nullptr);
        window.show();
        // The dock gets its real width once the layout has run, so the pending events are handled
        // before measuring.
        QCoreApplication::processEvents();
        // The properties pane may take a third of the width, with one pixel for rounding: in a
        // window 1024 wide, 341 + 1 = 342.
        EXPECT_LE(dock->width(), window.width() / 3 + 1);
    }
}
