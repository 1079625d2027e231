// Pastes into libraries that cannot take them: a read-only folder, a full
// disk, a tree file that cannot be saved. Each tells the user once, keeps
// the source as it was and leaves the target as it was.
#include "tree/clipboard_fixture.h"

#include "common/full_folder.h"
#include "common/read_only_folder.h"
#include "common/scripted_modal.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

using Names = std::vector<std::string>;

// Lets a paste fail in one chosen place. A typical test records the files and the tree, copies or
// cuts, makes a folder read-only just for the paste, and then checks that nothing has changed.
class CPasteFailureTest : public CClipboardTest {
protected:
    // A control whose tree file lies in a folder of its own, apart from the
    // library folder, so that the two can fail apart.
    std::unique_ptr<CHalvoCtrl> MakeSplitControl(const std::string& library, const std::string& treeFolder) {
        MakeFolder(treeFolder);
        // QFile::copy never overwrites, so treeFolder must not hold a tree file yet. CreateTree
        // then gets the copied tree file and the library folder as separate paths, so that one can
        // be made read-only while the other still takes files.
        EXPECT_TRUE(QFile::copy(QString::fromStdString(Path(library + "/MASTER.tbl")),
                                QString::fromStdString(Path(treeFolder + "/MASTER.tbl"))));
        auto control = std::make_unique<CHalvoCtrl>();
        control->CreateTree(WinPath(treeFolder + "\\MASTER.tbl").c_str(), WinPath(library).c_str(), "", 0,
                            nullptr, 0);
        control->expandAll();
        return control;
    }

    // The one error box of a failed paste, naming the folder.
    void ExpectOneErrorNaming(const CScriptedModal& modal, const std::string& folder) {
        // A failed ASSERT leaves only this helper, not the test, and keeps the indexing below from
        // running on an empty list.
        ASSERT_EQ(modal.boxes.size(), 1u);
        EXPECT_EQ(modal.boxes[0].caption, "Error");
        EXPECT_EQ(modal.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(modal.boxes[0].text.contains(QString::fromStdString(Path(folder))))
            << modal.boxes[0].text.toStdString();
    }
};

TEST_F(CPasteFailureTest, CutIntoAReadOnlyLibraryKeepsTheCategoryInItsSource) {
    const QByteArray treeA = ReadText("libA/MASTER.tbl");
    const QByteArray treeB = ReadText("libB/MASTER.tbl");
    const Names filesB = Files("libB");
    CScriptedModal modal;
    ASSERT_EQ(a->DoCut(Find(*a, {"Drawings", "A"})), 1);
    {
        CReadOnlyFolder readOnly(Path("libB"));
        // Where the folder can still be written, the paste would have no reason to fail, so the
        // test is skipped. The inner scope ends the read-only state before the results are
        // compared.
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "no read-only folder here";
        EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 0);
    }
    ExpectOneErrorNaming(modal, "libB");
    EXPECT_EQ(Children(Find(*a, {"Drawings", "A"})), (QStringList{"pump", "valve"}));
    EXPECT_EQ(ReadText("libA/MASTER.tbl"), treeA);
    EXPECT_TRUE(Children(Find(*b, {"Other", "X"})).isEmpty());
    EXPECT_EQ(ReadText("libB/MASTER.tbl"), treeB);
    EXPECT_EQ(Files("libB"), filesB);
    // The block stays: the cut can be pasted elsewhere.
    EXPECT_EQ(a->DoPaste(Find(*a, {"Drawings", "B"})), 1);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "B", "A"})), (QStringList{"pump", "valve"}));
}

TEST_F(CPasteFailureTest, CopyOntoAFullDiskLeavesNoCopies) {
    // Files big enough that the disk takes the first copy but not the second.
    const QByteArray big(6000, 'p');
    // One copy takes 6000 bytes and two take 12000; the 9000 passed last to RunWithFullFolder lies
    // between them. The paste therefore fails halfway, with a first copy that has to be removed
    // again.
    WriteText("libA/pump.xml", big);
    WriteText("libA/valve.xml", big);
    const QByteArray treeB = ReadText("libB/MASTER.tbl");
    const QByteArray other = ReadText("libB/other.xml");
    const std::string folderB = Path("libB");
    // The control over libB is closed before the folder is filled. The callbacks write its two
    // files anew from the bytes read above and open a control of their own.
    b.reset();
    const int status = RunWithFullFolder(
        folderB,
        [&] {
            WriteText("libB/MASTER.tbl", treeB);
            WriteText("libB/other.xml", other);
        },
        [&] {
            CScriptedModal modal;
            auto full = MakeControl("libB");
            a->DoCopy(Find(*a, {"Drawings", "A"}), 0);
            // One bit for each check that fails.
            int failures = 0;
            // Each check sets its own bit, so the one number returned tells which checks failed: 5
            // means bits 0 and 2, a paste that reported success and a changed tree file.
            failures |= (full->DoPaste(Find(*full, {"Other", "X"})) != 0) << 0;
            Names files = Files("libB");
            // Names starting with .filler are set aside before the comparison; rfind from position
            // 0 tests only the start of the name. Any other extra file, a half-written copy
            // included, sets bit 1.
            files.erase(std::remove_if(files.begin(), files.end(),
                                       [](const std::string& n) { return n.rfind(".filler", 0) == 0; }),
                        files.end());
            failures |= (files != Names{"other.xml"}) << 1;
            failures |= (ReadText("libB/MASTER.tbl") != treeB) << 2;
            failures |= !Children(Find(*full, {"Other", "X"})).isEmpty() << 3;
            failures |= (Listed(*full, "pump") != nullptr) << 4;
            failures |=
                (modal.boxes.size() != 1 || !modal.boxes[0].text.contains(QString::fromStdString(folderB)))
                << 5;
            return failures;
        },
        9000);
    if (status == kNoFullFolder)
        GTEST_SKIP() << "no full file system can be made here";
    EXPECT_EQ(status, 0) << "failed checks (one bit each)";
    EXPECT_EQ(Children(Find(*a, {"Drawings", "A"})), (QStringList{"pump", "valve"}));
}

// Only the tree's folder is read-only, so files can be copied into libB and the failure comes when
// the tree is saved. The paste must then undo its work: no copied file, no new item in the
// category and none in the list of files.
TEST_F(CPasteFailureTest, ATreeFileThatCannotBeSavedTakesTheCopiesBack) {
    auto split = MakeSplitControl("libB", "treesB");
    const QByteArray treeB = ReadText("treesB/MASTER.tbl");
    const Names filesB = Files("libB");
    CScriptedModal modal;
    a->DoCopy(Find(*a, {"Drawings", "A"}), 0);
    {
        CReadOnlyFolder readOnly(Path("treesB"));
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "no read-only folder here";
        EXPECT_EQ(split->DoPaste(Find(*split, {"Other", "X"})), 0);
    }
    ExpectOneErrorNaming(modal, "treesB");
    EXPECT_EQ(Files("libB"), filesB) << "no copy is left behind";
    EXPECT_TRUE(Children(Find(*split, {"Other", "X"})).isEmpty());
    EXPECT_EQ(Listed(*split, "pump"), nullptr);
    EXPECT_EQ(ReadText("treesB/MASTER.tbl"), treeB);
}

// Here the target can save and the source cannot. A move needs both, so the whole paste fails: the
// category stays in the source, and the target ends with the tree file, library files and items it
// had. Otherwise the category would be in both libraries.
TEST_F(CPasteFailureTest, ASourceThatCannotBeSavedKeepsTheCategoryAndTheTargetGivesItBack) {
    auto source = MakeSplitControl("libA", "treesA");
    const QByteArray treeA = ReadText("treesA/MASTER.tbl");
    const QByteArray treeB = ReadText("libB/MASTER.tbl");
    const Names filesB = Files("libB");
    CScriptedModal modal;
    ASSERT_EQ(source->DoCut(Find(*source, {"Drawings", "A"})), 1);
    {
        CReadOnlyFolder readOnly(Path("treesA"));
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "no read-only folder here";
        EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 0);
    }
    ExpectOneErrorNaming(modal, "treesA");
    EXPECT_EQ(ReadText("treesA/MASTER.tbl"), treeA);
    EXPECT_EQ(Children(Find(*source, {"Drawings", "A"})), (QStringList{"pump", "valve"}));
    EXPECT_EQ(ReadText("libB/MASTER.tbl"), treeB);
    EXPECT_EQ(Files("libB"), filesB);
    EXPECT_TRUE(Children(Find(*b, {"Other", "X"})).isEmpty());
}

// Source and target are the same control, so one failed save must leave both ends of the move as
// they were: A under Drawings and not under C.
TEST_F(CPasteFailureTest, AMoveWithinATreeThatCannotBeSavedStaysWhereItWas) {
    auto control = MakeSplitControl("libA", "treesA");
    const QByteArray treeA = ReadText("treesA/MASTER.tbl");
    CScriptedModal modal;
    ASSERT_EQ(control->DoCut(Find(*control, {"Drawings", "A"})), 1);
    {
        CReadOnlyFolder readOnly(Path("treesA"));
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "no read-only folder here";
        EXPECT_EQ(control->DoPaste(Find(*control, {"Drawings", "C"})), 0);
    }
    ExpectOneErrorNaming(modal, "treesA");
    EXPECT_EQ(ReadText("treesA/MASTER.tbl"), treeA);
    EXPECT_EQ(Children(Find(*control, {"Drawings", "A"})), (QStringList{"pump", "valve"}));
    EXPECT_EQ(Find(*control, {"Drawings", "C", "A"}), nullptr);
}

// Both controls loaded the tree before the cut. If the source saved its old view after the
// target's save, it would overwrite the move. The result is therefore checked in the source and in
// a third control that loads the file anew, where A follows C1 as the last child of C.
TEST_F(CPasteFailureTest, ACutBetweenTwoWindowsOfOneLibraryMovesTheCategoryOnce) {
    auto other = MakeControl("libA");
    ASSERT_EQ(a->DoCut(Find(*a, {"Drawings", "A"})), 1);
    EXPECT_EQ(other->DoPaste(Find(*other, {"Drawings", "C"})), 1);
    // The source has caught up with the target's save before it took the
    // category away; the file holds the move once.
    EXPECT_EQ(Find(*a, {"Drawings", "A"}), nullptr);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "C", "A"})), (QStringList{"pump", "valve"}));
    auto reloaded = MakeControl("libA");
    EXPECT_EQ(Find(*reloaded, {"Drawings", "A"}), nullptr);
    EXPECT_EQ(Children(Find(*reloaded, {"Drawings", "C", "A"})), (QStringList{"pump", "valve"}));
    EXPECT_EQ(Children(Find(*reloaded, {"Drawings", "C"})), (QStringList{"C1", "A"}));
}

TEST_F(CPasteFailureTest, AnItemThatMayNotLeaveItsControlIsNeverMoved) {
    // Blocks the commands never make: the root or a listed file, turned into a cut.
    const QByteArray tree = ReadText("libA/MASTER.tbl");
    for (QTreeWidgetItem* item : {a->GetRootItem(), Listed(*a, "orphan")}) {
        ASSERT_EQ(a->DoCopy(item, 0), 1);
        // DoCopy accepts these items, so the block is made as a copy and then marked as a cut. The
        // paste has to refuse it by itself, both in the item's own control and in another one.
        a->SetOperation(1);
        EXPECT_EQ(a->DoPaste(a->GetFilesFolder()), 0);
        EXPECT_EQ(b->DoPaste(Find(*b, {"Other", "X"})), 0);
    }
    // The two top-level items are the root of the tree and the list of all files.
    EXPECT_EQ(a->topLevelItemCount(), 2);
    EXPECT_EQ(ReadText("libA/MASTER.tbl"), tree);
    EXPECT_NE(Listed(*a, "orphan"), nullptr);
    EXPECT_TRUE(Children(Find(*b, {"Other", "X"})).isEmpty());
}

} // namespace
