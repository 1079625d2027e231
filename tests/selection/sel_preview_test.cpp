// The chooser's details pane shows the selected drawing's preview; a
// category, a file that is not on disk and a volumetric model show none.
#include "common/selection_driver.h"
#include "preview/preview_cache.h"
#include "preview/preview_widget.h"
#include "selection/sel_dlg.h"
#include "selection/sel_fixture.h"

#include <halvo/halvo.h>

#include <QVBoxLayout>

namespace {

// The preview cache is shared by the whole process, so it is emptied before and after each test;
// otherwise a picture rendered by one test could serve another.
class SelPreviewTest : public CSelTest {
protected:
    void SetUp() override {
        CSelTest::SetUp();
        CPreviewCache::Shared().Clear();
    }
    void TearDown() override {
        CPreviewCache::Shared().Clear();
        CSelTest::TearDown();
    }
    // The buffer is local because these tests look at the open dialog, not at the file chosen.
    int Run(const char* component, std::function<int(QDialog*)> script) {
        m_modal->dialogScripts.push_back(std::move(script));
        char buffer[260] = {};
        return HalvoDoSelection(UserMaster().c_str(), SysMaster().c_str(), UserFolder().c_str(),
                                SysFolder().c_str(), component, buffer, sizeof buffer);
    }
};

} // namespace

TEST_F(SelPreviewTest, ADrawingShowsItsPictureBesideItsDetails) {
    MakeStandardLevels();
    // Replaces the placeholder text that MakeStandardLevels put into Hex.xml, so it has to come
    // after that call. The extent and the two-point line give the preview something to draw.
    WriteText(
        "sys/Drawings/Hex.xml",
        "<PlantModel><Drawing><Extent><Min X=\"0\" Y=\"0\"/><Max X=\"420\" Y=\"297\"/></Extent></Drawing>"
        "<Line><Coordinate X=\"10\" Y=\"10\"/><Coordinate X=\"400\" Y=\"280\"/></Line></PlantModel>");
    bool checked = false;
    Run("", [&](QDialog* dialog) {
        auto* chooser = qobject_cast<CPIDSelDlg*>(dialog);
        CPreviewWidget* preview = chooser->GetPreview();
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        // isVisibleTo asks whether the pane would show within the dialog, whatever the state of
        // the dialog itself.
        EXPECT_FALSE(preview->isVisibleTo(dialog));
        EXPECT_EQ(chooser->GetDetailsLayout()->indexOf(preview), 1);
        tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers/Hex"));
        EXPECT_TRUE(preview->isVisibleTo(dialog));
        EXPECT_EQ(preview->File(), QString::fromStdString(SysFolder() + "/Hex.xml"));
        // The picture is not ready as soon as the item is selected, so the test waits before
        // reading Image() or Message().
        preview->WaitForRender();
        EXPECT_FALSE(preview->Image().isNull()) << preview->Message().toStdString();
        // Not a drawing inside: the pane says why.
        tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers/Plain"));
        // Plain.xml holds only the fixture's word "system", so the render ends with a message in
        // place of a picture.
        preview->WaitForRender();
        EXPECT_TRUE(preview->Message().startsWith(QStringLiteral("No preview: ")))
            << preview->Message().toStdString();
        // Lost has an entry in the tree but no file on disk, which hides the pane.
        tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers/Lost"));
        EXPECT_FALSE(preview->isVisibleTo(dialog));
        tree->setCurrentItem(Find(tree, "P&ID Library/Exchangers"));
        EXPECT_FALSE(preview->isVisibleTo(dialog));
        // Selecting a category also lets go of the last file, so no stale path stays behind the
        // hidden pane.
        EXPECT_TRUE(preview->File().isEmpty());
        checked = true;
        return CancelSelection(dialog);
    });
    EXPECT_TRUE(checked);
}

TEST_F(SelPreviewTest, VolumetricModelsShowTheirDetailsOnly) {
    MakeStandardLevels("VolMods");
    bool checked = false;
    Run("", [&](QDialog* dialog) {
        CPreviewWidget* preview = qobject_cast<CPIDSelDlg*>(dialog)->GetPreview();
        CPIDSelTreeCtrl* tree = SelectionTreeOf(dialog);
        // Hex.nbs does exist on disk, so the hidden pane cannot be put down to a missing file.
        tree->setCurrentItem(Find(tree, "Volumetric Model Library/Exchangers/Hex"));
        EXPECT_FALSE(preview->isVisibleTo(dialog));
        EXPECT_TRUE(preview->File().isEmpty());
        checked = true;
        return CancelSelection(dialog);
    });
    EXPECT_TRUE(checked);
}
