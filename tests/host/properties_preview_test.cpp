// The properties pane shows the selected drawing's preview and details, a
// volumetric model's details only, and nothing for a category.
#include "details_pane.h"
#include "host_fixture.h"
#include "host_window.h"
#include "preview/preview_cache.h"
#include "preview/preview_widget.h"
#include "properties_preview.h"

#include <halvo/document.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextBrowser>

namespace {

// Builds one node and adds it under parent. SetUp passes 0 as the parent for the topmost node. The
// handle the tree returns goes out through the optional pointer, and a category's handle is what
// its children need as their parent.
void Insert(CDroskTree& tree, unsigned long long parent, int type, const char* name, const char* key,
            const char* equip, unsigned long long* handle = nullptr) {
    CDroskTreeNode node;
    node.SetNodeType(static_cast<enumDroskNodeType>(type));
    node.SetDisplayName(name);
    node.SetKey(key);
    node.SetEquipCode(equip);
    const unsigned long long h = tree.Insert(node, parent, 0);
    if (handle)
        *handle = h;
}

class PropertiesPreviewTest : public CHostTest {
protected:
    void SetUp() override {
        CHostTest::SetUp();
        // The cache is shared by the whole process, and each test writes its own pump.xml under
        // the test folder. Clearing it here and again in TearDown keeps a picture drawn by one
        // test from serving another.
        CPreviewCache::Shared().Clear();
        // Both libraries get the same tree, User > Pumps > Feed pump, and differ only in the file
        // the last node names. The first pair spells out its type because the list's element type
        // is deduced from it.
        for (const auto& [file, key] :
             {std::pair<const char*, const char*>{"user/Drawings/MASTER.tbl", "pump.xml"},
              {"user/VolMods/VMASTER.tbl", "pump.nbs"}}) {
            CDroskTree tree;
            unsigned long long root = 0, pumps = 0;
            Insert(tree, 0, DroskNodeCategory, "User", "", "", &root);
            Insert(tree, root, DroskNodeCategory, "Pumps", "", "", &pumps);
            Insert(tree, pumps, DroskNodeFile, "Feed pump", key, "PMP_CENT");
            // A failed save ends SetUp here, and the test body is then not run.
            ASSERT_TRUE(tree.SaveTree(Path(file).c_str()));
        }
        // The sheet is 420 by 297 and holds one Equipment at 210,150. Its ComponentName P matches
        // the catalogue entry with the circle, so the details should count one item and one symbol
        // taken from the file.
        WriteText("user/Drawings/pump.xml",
                  "<PlantModel><PlantInformation Units=\"mm\"/><Drawing><Extent><Min X=\"0\" Y=\"0\"/>"
                  "<Max X=\"420\" Y=\"297\"/></Extent></Drawing><Equipment ComponentName=\"P\"><Position>"
                  "<Location X=\"210\" Y=\"150\"/></Position></Equipment><ShapeCatalogue><Equipment "
                  "ComponentName=\"P\"><Circle Radius=\"40\"><Position><Location X=\"0\" Y=\"0\"/></Position>"
                  "</Circle></Equipment></ShapeCatalogue></PlantModel>");
        WriteText("user/VolMods/pump.nbs", "[Model]\nDescription=Feed pump\n");
    }
    void TearDown() override {
        CPreviewCache::Shared().Clear();
        CHostTest::TearDown();
    }
};

} // namespace

TEST_F(PropertiesPreviewTest, ADrawingShowsItsPictureAndDetailsAModelOnlyItsDetails) {
    CHostMainWnd window;
    window.resize(1200, 800);
    window.show();
    CPropertiesPreview* pane = window.PropertiesPreview();
    ASSERT_NE(pane, nullptr);
    CPreviewWidget* preview = pane->Preview();

    CPIDChildFrm* frame = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(frame, nullptr);
    CHalvoCtrl& tree = frame->GetPane(0)->GetTreeCtrl();
    QTreeWidgetItem* file = FindItemByText(tree.GetRootItem(), QStringLiteral("pump"));
    ASSERT_NE(file, nullptr);
    tree.setCurrentItem(file);
    // The path is checked before any wait, so selecting the node must set it at once; only the
    // picture may come later.
    EXPECT_EQ(preview->File(), QString::fromStdString(Path("user/Drawings/pump.xml")));
    preview->WaitForRender();
    ASSERT_FALSE(preview->Image().isNull()) << preview->Message().toStdString();
    EXPECT_TRUE(preview->isVisibleTo(&window));
    EXPECT_TRUE(pane->Details().contains(QStringLiteral("File: pump.xml")));
    // The node's equipment code PMP_CENT is shown in two parts, split at the underscore.
    EXPECT_TRUE(pane->Details().contains(QStringLiteral("Symbol: PMP\nType: CENT")));
    // The expected text stops inside the bracket, so whatever follows "from the file" is left
    // unchecked.
    EXPECT_TRUE(pane->Details().contains(
        QStringLiteral("Sheet: 420 \u00d7 297 mm, 1 item, 1 symbol drawn (1 from the file")))
        << pane->Details().toStdString();
    // The page the tree wrote is there too.
    EXPECT_EQ(window.Properties()->toPlainText().trimmed(), QStringLiteral("Feed pump"));

    // A category: no picture; its details count its files.
    tree.setCurrentItem(file->parent());
    EXPECT_TRUE(preview->File().isEmpty());
    EXPECT_EQ(preview->Message(), QStringLiteral("Select a drawing to see its preview."));
    // The level comes from the top category, User, and the count covers the single drawing under
    // Pumps.
    EXPECT_EQ(pane->Details(), QStringLiteral("Pumps\nLevel: User library\nFiles: 1 file"));

    // The second library opens in a frame of its own, but its selections drive the same pane and
    // preview.
    CPIDChildFrm* models = window.OpenLibrary(HALVO_LIBRARY_VM);
    ASSERT_NE(models, nullptr);
    CHalvoCtrl& vm = models->GetPane(0)->GetTreeCtrl();
    QTreeWidgetItem* model = FindItemByText(vm.GetRootItem(), QStringLiteral("pump"));
    ASSERT_NE(model, nullptr);
    vm.setCurrentItem(model);
    EXPECT_FALSE(preview->isVisibleTo(&window));
    EXPECT_TRUE(preview->File().isEmpty());
    EXPECT_TRUE(pane->Details().contains(QStringLiteral("File: pump.nbs")));
    EXPECT_FALSE(pane->Details().contains(QStringLiteral("Sheet")));
    // A category of the model library keeps the preview hidden too, and the File line of the model
    // must not linger.
    vm.setCurrentItem(model->parent());
    EXPECT_FALSE(preview->isVisibleTo(&window));
    EXPECT_FALSE(pane->Details().contains(QStringLiteral("File:")));

    // Back to the drawing: drawn before, so shown at once.
    tree.setCurrentItem(file);
    EXPECT_TRUE(preview->isVisibleTo(&window));
    // There is no WaitForRender here, so the image must be present as soon as the selection
    // returns.
    EXPECT_FALSE(preview->Image().isNull());
}

TEST_F(PropertiesPreviewTest, ADrawingRewrittenByAnotherProgramIsShownAnew) {
    CHostMainWnd window;
    window.resize(1200, 800);
    window.show();
    CPropertiesPreview* pane = window.PropertiesPreview();
    CPreviewWidget* preview = pane->Preview();
    CPIDChildFrm* frame = window.OpenLibrary(HALVO_LIBRARY_PID);
    ASSERT_NE(frame, nullptr);
    CHalvoCtrl& tree = frame->GetPane(0)->GetTreeCtrl();
    // Qt gives keyboard focus to a widget only in the active window, so the window is activated
    // before the tree takes focus.
    QApplication::setActiveWindow(&window);
    tree.setFocus();
    QTreeWidgetItem* file = FindItemByText(tree.GetRootItem(), QStringLiteral("pump"));
    ASSERT_NE(file, nullptr);
    tree.setCurrentItem(file);
    QApplication::processEvents();
    preview->WaitForRender();
    ASSERT_TRUE(pane->Details().contains(QStringLiteral("Sheet: 420 \u00d7 297 mm, 1 item")))
        << pane->Details().toStdString();
    const QString before = pane->Details();

    // A larger sheet with one line on it.
    const QByteArray rewritten =
        "<PlantModel><PlantInformation Units=\"mm\"/><Drawing><Extent><Min X=\"0\" "
        "Y=\"0\"/><Max X=\"841\" Y=\"594\"/></Extent></Drawing><PipingNetworkSystem>"
        "<PolyLine NumPoints=\"2\"><Coordinate X=\"10\" Y=\"10\"/><Coordinate X=\"800\" "
        "Y=\"500\"/></PolyLine></PipingNetworkSystem></PlantModel>";
    const QString size = QStringLiteral("%1 bytes").arg(rewritten.size());
    // The polling loop below ends when the Size row shows this text. Were it shown already, the
    // loop would end without any change having been noticed.
    ASSERT_NE(pane->DetailsPane()->RowText(CDetailsPane::Size), size);

    // Another program rewrites it in place.
    QFile drawing(QString::fromStdString(Path("user/Drawings/pump.xml")));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(drawing.write(rewritten), rewritten.size());
    // Closing flushes QFile's buffer, so the whole new content is in the file before the wait
    // starts.
    drawing.close();
    // The kernel tells of the change at its own pace.
    QElapsedTimer timer;
    timer.start();
    // qWait runs the event loop, without which the change could not reach the pane. The loop gives
    // up after ten seconds, and the Size check after it then fails.
    while (pane->DetailsPane()->RowText(CDetailsPane::Size) != size && timer.elapsed() < 10000)
        QTest::qWait(20);
    // The Size row can change before the new picture is ready, and the Sheet line is checked only
    // once rendering is done.
    preview->WaitForRender();
    EXPECT_EQ(pane->DetailsPane()->RowText(CDetailsPane::Size), size);
    EXPECT_TRUE(pane->Details().contains(QStringLiteral("Sheet: 841 \u00d7 594 mm")))
        << pane->Details().toStdString();
    EXPECT_NE(pane->Details(), before);
}
