/*
 * Checks the library window: a document file is opened through the template, its frame splits into
 * a user pane on the left and a system pane on the right, and each pane's tree takes its file,
 * folder, title and read-only state from the document's record. Open writes a record to disk and
 * opens it the normal way, so tests that use it cover that whole path. Pane widths are kept in
 * per-user settings, and closing reports through a plain callback. Frames are deleted late, so a
 * test flushes deletions after closing before it looks at what is left.
 */
#include "common/scripted_modal.h"
#include "common/test_env.h"

#include <halvo/component.h>
#include <halvo/document.h>

#include "document/pane_splitter.h"
#include "tree/tree_filter_bar.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QSettings>
#include <QSplitter>
#include <QTest>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Global because the notify function is a plain function pointer without a context argument; SetUp
// clears it for each test.
std::vector<std::pair<std::string, unsigned int>> g_notified;

// The text arrives as an integer that carries a char pointer; it is copied into a string so that
// the record does not depend on the caller's buffer.
void RecordNotify(long long text, unsigned int code) {
    g_notified.emplace_back(reinterpret_cast<const char*>(text), code);
}

// Taking the array by reference fixes its size at 260. Copying at most 259 characters after the
// clearing leaves the last byte zero, so a longer path is cut off but still terminated.
void SetText(char (&field)[260], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

// Qt carries out deleteLater from an event loop, which these tests do not run themselves, so
// pending deletions are carried out here.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class LibraryWindowTest : public CTestEnv {
protected:
    void SetUp() override {
        CTestEnv::SetUp();
        g_notified.clear();
        MakeFolder("user");
        MakeFolder("sys");
        // The area gets a fixed size and is shown because the width tests measure the panes
        // against its viewport.
        m_area.resize(1000, 700);
        m_area.show();
        m_template.SetMdiArea(&m_area);
    }
    void TearDown() override {
        // Documents and their frames go while the environment and m_area still exist; the base
        // class comes last.
        m_template.CloseAllDocuments();
        FlushDeletes();
        CTestEnv::TearDown();
    }

    // Paths are in the '\' form and only the system side is read-only, so a test can tell the two
    // sides apart by these fields.
    HALVODOCDATA Record(const char* userTitle = "User", const char* sysTitle = "System") const {
        HALVODOCDATA d;
        std::memset(&d, 0, sizeof d);
        SetText(d.szUserMasterFile, WinPath("user") + "\\MASTER.tbl");
        SetText(d.szUserPath, WinPath("user"));
        SetText(d.szUserDefaultFile, WinPath("user") + "\\PNIDCROS.tbl");
        SetText(d.szUserTitle, userTitle);
        SetText(d.szSysMasterFile, WinPath("sys") + "\\MASTER.tbl");
        SetText(d.szSysPath, WinPath("sys"));
        SetText(d.szSysDefaultFile, WinPath("sys") + "\\PNIDCROS.tbl");
        SetText(d.szSysTitle, sysTitle);
        d.bSysReadOnly = 1;
        return d;
    }

    // The name decides the file, so two windows open at once need different names; a file that is
    // already open would be activated, not opened again. Returns null unless the document has
    // exactly one frame of the expected class.
    CPIDChildFrm* Open(HALVODOCDATA d, const char* name = "window.hld") {
        const std::string path = Path(name);
        EXPECT_EQ(HalvoWritePIDDocument(path.c_str(), &d), 1);
        CDocument* doc = m_template.OpenDocumentFile(path.c_str());
        if (!doc || doc->GetFrames().size() != 1)
            return nullptr;
        return qobject_cast<CPIDChildFrm*>(doc->GetFrames().front());
    }

    void SetNumeric(const char* key, const char* name, int value) const {
        ZaRegSetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key, name, value);
    }
    bool GetNumeric(const char* key, const char* name, int* value) const {
        return ZaRegGetProductInfoNumeric(ZA_HKEY_CURRENT_USER, key, name, value) != 0;
    }

    CScriptedModal m_modal;
    QMdiArea m_area;
    CMultiDocTemplate m_template{RUNTIME_CLASS(CPIDDoc), RUNTIME_CLASS(CPIDChildFrm),
                                 RUNTIME_CLASS(CPIDView)};
};

const char kStates[] = "Settings\\WindowStates";
const char kFrame[] = "Settings\\WindowStates\\PIDWnd";

} // namespace

TEST_F(LibraryWindowTest, LeftPaneShowsTheUserLibraryAndRightPaneTheSystemOne) {
    // The second pair swaps the usual titles and the third has none, which would expose panes
    // assigned by title and not by place.
    const std::pair<const char*, const char*> titles[] = {
        {"User", "System"}, {"System P&ID Library", "User P&ID Library"}, {"", ""}};
    int n = 0;
    for (const auto& t : titles) {
        SCOPED_TRACE(t.first);
        HALVODOCDATA d = Record(t.first, t.second);
        d.nLibraryKind = 1;
        d.pfnNotify = &RecordNotify;
        CPIDChildFrm* frame = Open(d, ("w" + std::to_string(++n) + ".hld").c_str());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetSplitter()->count(), 2);
        CPIDView* left = frame->GetPane(0);
        CPIDView* right = frame->GetPane(1);
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->GetViewType(), 1);
        EXPECT_EQ(right->GetViewType(), 2);
        CHalvoCtrl& user = left->GetTreeCtrl();
        CHalvoCtrl& sys = right->GetTreeCtrl();
        EXPECT_EQ(user.GetTreeFile(), std::string(d.szUserMasterFile));
        EXPECT_EQ(user.GetLibraryPath(), std::string(d.szUserPath));
        EXPECT_EQ(user.GetRootTitle(), std::string(t.first));
        EXPECT_EQ(user.IsReadOnly(), 0);
        EXPECT_EQ(sys.GetTreeFile(), std::string(d.szSysMasterFile));
        EXPECT_EQ(sys.GetLibraryPath(), std::string(d.szSysPath));
        EXPECT_EQ(sys.GetRootTitle(), std::string(t.second));
        EXPECT_NE(sys.IsReadOnly(), 0);
        for (CHalvoCtrl* tree : {&user, &sys}) {
            EXPECT_EQ(tree->GetLibraryKind(), 1);
            EXPECT_EQ(tree->GetNotify(), &RecordNotify);
        }
    }
}

TEST_F(LibraryWindowTest, NewDocumentWindowTakesTheDialogsLibraries) {
    SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsDir", WinPath("user"));
    SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", WinPath("sys"));
    m_modal.dialogScripts.push_back([](QDialog* dlg) {
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>()) {
            if (b->property("controlId").toInt() == 1)
                b->click();
        }
        return dlg->result();
    });
    CDocument* doc = m_template.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetFrames().size(), 1u);
    auto* frame = qobject_cast<CPIDChildFrm*>(doc->GetFrames().front());
    ASSERT_NE(frame, nullptr);
    CHalvoCtrl& user = frame->GetPane(0)->GetTreeCtrl();
    CHalvoCtrl& sys = frame->GetPane(1)->GetTreeCtrl();
    // The dialog proposes native paths, which the record keeps as shown.
    EXPECT_EQ(user.GetTreeFile(), Path("user") + "/MASTER.tbl");
    EXPECT_EQ(user.GetRootTitle(), "User P&ID Library");
    EXPECT_EQ(user.IsReadOnly(), 0);
    EXPECT_EQ(sys.GetTreeFile(), Path("sys") + "/MASTER.tbl");
    EXPECT_EQ(sys.GetRootTitle(), "System P&ID Library");
    EXPECT_NE(sys.IsReadOnly(), 0);
    EXPECT_EQ(user.GetLibraryKind(), 0);
    EXPECT_EQ(user.GetNotify(), nullptr);

    // Cancel: no document and no window.
    m_modal.dialogScripts.push_back([](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_EQ(m_template.OpenDocumentFile(nullptr), nullptr);
    FlushDeletes();
    // Still the one document and window from the first part; the cancelled one must leave neither,
    // even after late deletions.
    EXPECT_EQ(m_template.GetDocuments().size(), 1u);
    EXPECT_EQ(m_area.subWindowList().size(), 1);
}

TEST_F(LibraryWindowTest, OnlyTheFirstActivationMaximises) {
    CPIDChildFrm* frame = Open(Record());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    // Opening maximised the frame by itself. From here on the command is obeyed: SW_SHOWNORMAL
    // restores it and a plain SW_SHOW does not maximise it again.
    frame->ActivateFrame(SW_SHOWNORMAL);
    EXPECT_FALSE(frame->isMaximized());
    frame->ActivateFrame(SW_SHOW);
    EXPECT_FALSE(frame->isMaximized());
    frame->ActivateFrame(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(LibraryWindowTest, WindowStatesOtherThanOneAreNeitherRestoredNorSaved) {
    // The -1 has to come first, since a value set in one round stays for the next ones.
    const int saved[] = {-1, 0, 2}; // -1: no setting at all
    for (int value : saved) {
        SCOPED_TRACE(value);
        // 123 serves both checks: a restore would open the pane at 123 instead of half the width,
        // and a save would overwrite it.
        SetNumeric(kFrame, "LeftPane", 123);
        if (value >= 0)
            SetNumeric(kStates, "SaveWindowStates", value);
        const int half = m_area.viewport()->width() / 2;
        CPIDChildFrm* frame = Open(Record());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetSplitter()->sizes().value(0), half);
        frame->GetSplitter()->setSizes({300, 400});
        frame->close();
        FlushDeletes();
        int left = 0;
        ASSERT_TRUE(GetNumeric(kFrame, "LeftPane", &left));
        EXPECT_EQ(left, 123);
    }
}

TEST_F(LibraryWindowTest, SavedLayoutOpensAtHalfWidthFirstThenAtTheSavedWidth) {
    SetNumeric(kStates, "SaveWindowStates", 1);
    const int half = m_area.viewport()->width() / 2;
    CPIDChildFrm* frame = Open(Record());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSplitter()->sizes().value(0), half);
    int left = 0;
    // Opening alone stores nothing; the width is saved when the frame closes.
    EXPECT_FALSE(GetNumeric(kFrame, "LeftPane", &left));
    frame->GetSplitter()->setSizes({280, 600});
    // Read back rather than assumed, because QSplitter spreads the difference when the given sizes
    // do not add up to its width.
    const int chosen = frame->GetSplitter()->sizes().value(0);
    frame->close();
    FlushDeletes();
    ASSERT_TRUE(GetNumeric(kFrame, "LeftPane", &left));
    EXPECT_EQ(left, chosen);

    CPIDChildFrm* again = Open(Record(), "again.hld");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSplitter()->sizes().value(0), chosen);
    // Later activations leave the width alone.
    again->GetSplitter()->setSizes({350, 500});
    const int moved = again->GetSplitter()->sizes().value(0);
    again->ActivateFrame(SW_SHOW);
    EXPECT_EQ(again->GetSplitter()->sizes().value(0), moved);
}

TEST_F(LibraryWindowTest, ClosingNotifiesTheHostWithThePath) {
    HALVODOCDATA d = Record();
    d.pfnNotify = &RecordNotify;
    CPIDChildFrm* frame = Open(d, "notify.hld");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(g_notified.empty());
    frame->close();
    FlushDeletes();
    ASSERT_EQ(g_notified.size(), 1u);
    EXPECT_EQ(g_notified[0].first, Path("notify.hld"));
    EXPECT_EQ(g_notified[0].second, 0u);
    EXPECT_TRUE(m_template.GetDocuments().empty());
    EXPECT_TRUE(m_area.subWindowList().isEmpty());

    // Closing every document notifies each; one without a function is quiet.
    g_notified.clear();
    // The quiet document sits between the other two, so one without a function must not stop the
    // rest: two notes are expected for three documents, in the order of opening.
    ASSERT_NE(Open(d, "a.hld"), nullptr);
    ASSERT_NE(Open(Record(), "quiet.hld"), nullptr);
    ASSERT_NE(Open(d, "b.hld"), nullptr);
    m_template.CloseAllDocuments();
    FlushDeletes();
    ASSERT_EQ(g_notified.size(), 2u);
    EXPECT_EQ(g_notified[0].first, Path("a.hld"));
    EXPECT_EQ(g_notified[1].first, Path("b.hld"));
    EXPECT_TRUE(m_area.subWindowList().isEmpty());
}

TEST_F(LibraryWindowTest, FailedOpenMakesNoWindow) {
    // Two line breaks are too little for a record, and the other file does not exist; each failure
    // shows exactly one message box.
    WriteText("short.hld", "\n\n");
    for (const char* name : {"short.hld", "missing.hld"}) {
        m_modal.boxes.clear();
        EXPECT_EQ(m_template.OpenDocumentFile(Path(name).c_str()), nullptr) << name;
        EXPECT_EQ(m_modal.boxes.size(), 1u) << name;
    }
    FlushDeletes();
    EXPECT_TRUE(m_template.GetDocuments().empty());
    EXPECT_TRUE(m_area.subWindowList().isEmpty());
}

TEST_F(LibraryWindowTest, ADocumentThatIsOpenIsActivatedNotOpenedTwice) {
    CPIDChildFrm* first = Open(Record("First"), "first.hld");
    CPIDChildFrm* second = Open(Record("Second"), "second.hld");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(m_area.activeSubWindow(), second);
    CDocument* doc = first->GetActiveDocument();
    // Other spellings of the same file: backslashes, a doubled separator.
    for (const std::string& path : {Path("first.hld"), WinPath("first.hld"), Path("./first.hld")}) {
        // The second window is made active again in each round, so that the check sees this path
        // bring the first to the front.
        m_area.setActiveSubWindow(second);
        EXPECT_EQ(m_template.OpenDocumentFile(path.c_str()), doc) << path;
        EXPECT_EQ(m_area.activeSubWindow(), first) << path;
    }
    EXPECT_EQ(m_template.GetDocuments().size(), 2u);
    EXPECT_EQ(m_area.subWindowList().size(), 2);
    EXPECT_EQ(m_template.FindOpenDocument(Path("other.hld").c_str()), nullptr);
    EXPECT_EQ(m_template.FindOpenDocument(nullptr), nullptr);
}

TEST_F(LibraryWindowTest, ViewWithoutTypeShowsAnEmptyTree) {
    CPIDDoc doc;
    // The document is on the stack, so it must not delete itself when its last view goes.
    doc.m_bAutoDelete = false;
    *doc.GetData() = Record();
    CCreateContext context;
    context.m_pCurrentDoc = &doc;
    QWidget parent;
    auto* view = static_cast<CPIDView*>(CView::CreateView(RUNTIME_CLASS(CPIDView), &context, &parent));
    ASSERT_NE(view, nullptr);
    // Nobody set a type, and with type 0 the view loads neither library even though the record
    // names both.
    EXPECT_EQ(view->GetViewType(), 0);
    view->OnInitialUpdate();
    EXPECT_EQ(view->GetTreeCtrl().topLevelItemCount(), 0);
    EXPECT_TRUE(view->GetTreeCtrl().GetTreeFile().empty());
    // The type counts only at the next initial update.
    view->SetViewType(2);
    EXPECT_TRUE(view->GetTreeCtrl().GetTreeFile().empty());
    view->OnInitialUpdate();
    EXPECT_EQ(view->GetTreeCtrl().GetTreeFile(), std::string(doc.GetData()->szSysMasterFile));
    // Deleted while its document is still alive; deleting a child also takes it out of its parent,
    // so parent does not delete it again.
    delete view;
}

TEST(PaneWidths, TheLeftPaneGetsItsWidthWhereThereIsRoomAndEachPaneItsMinimum) {
    const struct {
        int total, wanted, leftMin, rightMin;
        QList<int> widths;
    } cases[] = {
        {1000, 300, 120, 120, {300, 700}},  // room for all
        {500, 400, 120, 120, {380, 120}},   // the left pane gives way to the right one's minimum
        {260, 400, 120, 120, {140, 120}},   // down to both minimums
        {200, 400, 120, 120, {120, 80}},    // less than both: the left keeps its own
        {1000, 50, 120, 120, {120, 880}},   // never narrower than its minimum
        {1000, 2000, 120, 120, {880, 120}}, // a saved width from a wider screen
        {0, 300, 120, 120, {0, 0}},
    };
    // The left width is the wanted one, limited to the total minus the right minimum and then
    // raised to its own minimum. For 500 and 400 that gives 500 - 120 = 380; for 200 and 400 it
    // gives 80, raised to 120, and the right pane gets the remaining 80. With a total of 0 both
    // are 0.
    for (const auto& c : cases)
        EXPECT_EQ(FitPaneWidths(c.total, c.wanted, c.leftMin, c.rightMin), c.widths)
            << c.total << " " << c.wanted;
}

TEST_F(LibraryWindowTest, ASmallWindowSqueezesNoPaneBelowItsMinimumAndGivesTheLeftPaneItsWidthBack) {
    SetNumeric(kStates, "SaveWindowStates", 1);
    SetNumeric(kFrame, "LeftPane", 400);
    CPIDChildFrm* frame = Open(Record());
    ASSERT_NE(frame, nullptr);
    QSplitter* splitter = frame->GetSplitter();
    EXPECT_FALSE(splitter->childrenCollapsible());
    const int minimum = frame->GetPane(0)->minimumWidth();
    EXPECT_GE(minimum, 120);
    EXPECT_EQ(frame->GetPane(1)->minimumWidth(), minimum);
    EXPECT_EQ(splitter->sizes().value(0), 400);

    // Made small (tiled, say): the left pane gives way, the right keeps its minimum.
    frame->showNormal();
    // At 480 the wanted 400 would leave at most 80 for the right pane, less than the minimum of at
    // least 120, so the left one has to shrink.
    frame->resize(480, 400);
    const QList<int> small = splitter->sizes();
    EXPECT_GE(small.value(0), minimum);
    EXPECT_GE(small.value(1), minimum);
    EXPECT_LT(small.value(0), 400);
    // Room again: the width comes back.
    frame->resize(900, 400);
    EXPECT_EQ(splitter->sizes().value(0), 400);

    // A width the user drags to is the one kept, not one a small window left.
    splitter->setSizes({250, 500});
    frame->resize(420, 400);
    frame->close();
    FlushDeletes();
    int left = 0;
    ASSERT_TRUE(GetNumeric(kFrame, "LeftPane", &left));
    EXPECT_EQ(left, 250);
}

TEST_F(LibraryWindowTest, CascadedWindowsKeepRoomForTheirTrees) {
    CPIDChildFrm* first = Open(Record(), "first.hld");
    CPIDChildFrm* second = Open(Record(), "second.hld");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    m_area.cascadeSubWindows();
    for (CPIDChildFrm* frame : {first, second}) {
        EXPECT_FALSE(frame->isMaximized());
        // More than a title bar: each pane shows rows of its tree.
        for (int column = 0; column < 2; ++column) {
            const CHalvoCtrl& tree = frame->GetPane(column)->GetTreeCtrl();
            EXPECT_GE(tree.height(), 5 * tree.fontMetrics().height()) << column;
            EXPECT_GE(tree.width(), frame->GetPane(column)->minimumWidth()) << column;
        }
    }
}

TEST_F(LibraryWindowTest, CtrlFOpensAFilterFieldAboveThePaneAndEscClosesIt) {
    // The tree file holds one file node below a category root. It is saved before Open because the
    // pane loads its tree when the window is made.
    CDroskTree tree;
    CDroskTreeNode root;
    root.SetNodeType(DroskNodeCategory);
    root.SetDisplayName("User P&ID Library");
    const unsigned long long rootNode = tree.Insert(root, 0, 0);
    CDroskTreeNode file;
    file.SetNodeType(DroskNodeFile);
    file.SetKey("Pump.xml");
    file.SetDisplayName("Centrifugal pump");
    tree.Insert(file, rootNode, 0);
    tree.SaveTree(Path("user/MASTER.tbl").c_str());
    CPIDChildFrm* frame = Open(Record());
    ASSERT_NE(frame, nullptr);
    CPIDView* pane = frame->GetPane(0);
    CHalvoCtrl& ctrl = pane->GetTreeCtrl();
    CTreeFilterBar* bar = pane->GetFilterBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(ctrl.geometry(), pane->rect());
    ctrl.setFocus();
    QTest::keyClick(&ctrl, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(bar->isHidden());
    // Asks the window which child has its focus, which holds even when the window itself is not
    // the active one.
    EXPECT_EQ(pane->window()->focusWidget(), bar);
    EXPECT_EQ(bar->geometry().top(), 0);
    // QRect::bottom() is the last row inside the rectangle, so + 1 means the tree starts right
    // below the bar with no gap or overlap.
    EXPECT_EQ(ctrl.geometry().top(), bar->geometry().bottom() + 1);
    EXPECT_EQ(ctrl.geometry().bottom(), pane->rect().bottom());
    QTest::keyClicks(bar, "nothing");
    bar->ApplyNow();
    EXPECT_TRUE(ctrl.GetRootItem()->child(0)->isHidden());
    QTest::keyClick(bar, Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    // Esc has to lift the filter as well as hide the bar, or nodes would stay hidden with nothing
    // to show why.
    EXPECT_FALSE(ctrl.GetRootItem()->child(0)->isHidden());
    EXPECT_EQ(ctrl.geometry(), pane->rect());
}
