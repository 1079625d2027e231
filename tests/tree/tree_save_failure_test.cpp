// Commands, undo and redo whose tree file cannot be saved (a full disk, a
// folder that takes no change): each either saves what it shows, or tells
// the user which file could not be saved, shows what the file holds, takes
// back what it did on disk and gives 0.
#include "tree/tree_fixture.h"

#include "common/full_folder.h"
#include "common/read_only_folder.h"

#include <QDir>
#include <QUndoStack>

#include <functional>

namespace {

// Keys that ConfirmNextDialog pairs with the text for a dialog field. New Category and Rename fill
// in kName alone, New File all four.
constexpr int kName = 1000, kDescription = 1001, kSymbol = 1002, kType = 1003;

// The using lines make these fixture members public, because the Action functions are lambdas
// outside the class and can reach them only through a TreeSaveFailure reference. Both tests follow
// one pattern: note what the disk holds, run one Action whose save must fail, then compare the
// disk, the shown tree and the message boxes with what was noted.
class TreeSaveFailure : public CTreeTest {
public:
    using CTreeTest::ConfirmNextDialog;
    using CTreeTest::Item;
    using CTreeTest::Listed;
    using CTreeTest::m_modal;
    using CTreeTest::m_tree;

protected:
    // Every item's text by depth, as the window shows the tree.
    static std::vector<std::string> View(const CHalvoCtrl& tree) {
        std::vector<std::string> lines;
        // A std::function held by name, since a lambda stored with auto could not call itself.
        // Parents come before their children and each level indents by two spaces, so Pumps at
        // depth 1 gives "  Pumps" and Pump below it "    Pump". An item that changes its order or
        // its level therefore changes the result.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            lines.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') +
                            item->text(0).toStdString());
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            walk(tree.topLevelItem(i), 0);
        return lines;
    }

    QStringList LibraryFiles() const {
        QStringList files = QDir(QString::fromStdString(Path("lib"))).entryList(QDir::Files);
        // Files whose names begin with .filler are left out, so that their coming or going does
        // not count as a change a command made in the library.
        files.removeIf([](const QString& name) { return name.startsWith(QStringLiteral(".filler")); });
        return files;
    }

    // The standard library, its tree file made larger than the files a step
    // moves away, so that the room they leave cannot take a save.
    void LayLibrary() {
        MakeStandardLibrary();
        CDroskTree tree;
        // A failed ASSERT leaves only this function, not the test that called it, and it compiles
        // only in a function that returns void.
        ASSERT_EQ(tree.CreateTree(Path("lib/MASTER.tbl").c_str()), 1);
        CDroskTreeNode node;
        node.SetNodeType(DroskNodeCategory);
        node.SetDisplayName("Bulk");
        // The id returned here is the parent of the 200 entries below. The case "Move of several
        // items" pastes into this category by its path, so the name has to match there.
        const unsigned long long bulk = tree.Insert(node, tree.GetRoot(), 0);
        node.SetNodeType(DroskNodeFile);
        node.SetDisplayName("A drawing of the bulk category, described at some length");
        // Adds entries to the tree only and writes no drawing files. Each display name has 56
        // characters, so the 200 entries bring 200 * 56 = 11200 characters of names, besides their
        // keys.
        for (int i = 0; i < 200; ++i) {
            node.SetKey(("bulk" + std::to_string(i) + ".xml").c_str());
            tree.Insert(node, bulk, 0);
        }
        ASSERT_EQ(tree.SaveTree(Path("lib/MASTER.tbl").c_str()), 1);
    }

    QUndoStack m_stack;
};

using Action = std::function<int(TreeSaveFailure&, CHalvoCtrl&)>;

// The deletes both tables make, answered Yes.
const Action kDeleteValve = [](TreeSaveFailure& t, CHalvoCtrl& tree) {
    // The answer is queued before the call, because the question comes up while the delete runs.
    t.m_modal->boxAnswers.push_back(QMessageBox::Yes);
    return tree.DoDelete(t.Listed("Valve"));
};
const Action kDeleteSeveral = [](TreeSaveFailure& t, CHalvoCtrl& tree) {
    t.m_modal->boxAnswers.push_back(QMessageBox::Yes);
    return tree.DoDeleteItems({t.Listed("Valve"), t.Listed("Spare")});
};

} // namespace

// Each case hands RunWithFullFolder two functions. The first lays the library and makes the
// earlier edits while there is room, the second runs the command on the full disk and folds its
// checks into one number, with 0 for success.
TEST_F(TreeSaveFailure, OnAFullDiskEveryCommandAndStepSavesWhatItShowsOrSaysItCouldNot) {
    const Action removePumps = [](TreeSaveFailure& t, CHalvoCtrl& tree) {
        return tree.DoRemove(t.Item("PID Library/Pumps"));
    };
    const Action newTanks = [](TreeSaveFailure& t, CHalvoCtrl& tree) {
        t.ConfirmNextDialog({{kName, "Tanks"}});
        return tree.DoNewCategory(t.Item("PID Library/Pumps"));
    };
    const Action pastePump = [](TreeSaveFailure& t, CHalvoCtrl& tree) {
        // The last argument tells a copy from a move: 0 here copies, and the Move case below
        // passes 1.
        tree.DoCopy(t.Item("PID Library/Pumps/Pump"), 0);
        return tree.DoPaste(t.Item("PID Library/Valves"));
    };
    // Serves both as the step under test and as preparation, since a redo needs a step that was
    // undone before the disk filled up.
    const Action undo = [](TreeSaveFailure&, CHalvoCtrl& tree) { return tree.Undo(); };
    const Action redo = [](TreeSaveFailure&, CHalvoCtrl& tree) { return tree.Redo(); };
    const struct {
        const char* name;
        // Made while the disk has room.
        std::vector<Action> before;
        // Made on the full disk.
        Action act;
        // Bytes the disk has left: room for a copy or two, never for the save.
        long long room = 0;
    } cases[] = {
        {"New Category", {}, newTanks},
        {"New Category, the name dialog cancelled",
         {},
         [](TreeSaveFailure& t, CHalvoCtrl& tree) {
             // With no dialog answer queued the name dialog is cancelled. The checks are the same
             // as for the other cases, so one error box is wanted here too.
             return tree.DoNewCategory(t.Item("PID Library/Pumps"));
         }},
        {"Remove", {}, removePumps},
        {"Remove of several items",
         {},
         [](TreeSaveFailure& t, CHalvoCtrl& tree) {
             return tree.DoRemoveItems({t.Item("PID Library/Pumps"), t.Item("PID Library/Valves")}, false);
         }},
        {"Rename of a category",
         {},
         [](TreeSaveFailure& t, CHalvoCtrl& tree) {
             t.ConfirmNextDialog({{kName, "Fittings"}});
             return tree.DoRename(t.Item("PID Library/Valves"));
         }},
        {"Delete", {}, kDeleteValve},
        {"Delete of several files", {}, kDeleteSeveral},
        {"Undo of Remove", {removePumps}, undo},
        {"Undo of New Category", {newTanks}, undo},
        // The copies find room, the save does not: they go again.
        {"Paste of several items",
         {},
         [](TreeSaveFailure& t, CHalvoCtrl& tree) {
             // The only case that leaves any room, 8 * 4096 = 32768 bytes. The check on the
             // library's files shows whether the copies were taken away again.
             tree.DoCopyItems({t.Item("PID Library/Pumps/Pump"), t.Item("PID Library/Valves")}, 0);
             return tree.DoPaste(t.Item("PID Library/Pumps"));
         },
         8 * 4096},
        {"Move of several items",
         {},
         [](TreeSaveFailure& t, CHalvoCtrl& tree) {
             tree.DoCopyItems({t.Item("PID Library/Pumps/Pump"), t.Item("PID Library/Valves/Sub")}, 1);
             return tree.DoPaste(t.Item("PID Library/Bulk"));
         }},
        {"Undo of a paste", {pastePump}, undo},
        {"Redo of Remove", {removePumps, undo}, redo},
        {"Redo of a paste", {pastePump, undo}, redo},
    };
    MakeFolder("lib");
    const std::string tree = Path("lib/MASTER.tbl");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = RunWithFullFolder(
            Path("lib"),
            [&] {
                LayLibrary();
                // The stack is attached before the earlier edits, so that these are recorded and
                // the undo and redo cases have a step to work on.
                Load()->SetUndoStack(&m_stack);
                for (const Action& edit : c.before)
                    edit(*this, *m_tree);
            },
            [&] {
                m_modal->boxes.clear();
                // The state to compare with is read after the earlier edits. For "Undo of Remove"
                // it is the tree without Pumps, and the failed undo has to leave it so.
                const std::vector<std::string> saved = SavedTree();
                const QStringList files = LibraryFiles();
                const int steps = m_stack.count();
                const int index = m_stack.index();
                const int result = c.act(*this, *m_tree);
                // One bit for each check that fails.
                int failures = 0;
                // The bits add 1, 2, 4, 8, 16 and 32 in the order of the checks. A status of 18 =
                // 2 + 16 means that the saved tree changed and that the number of matching error
                // boxes was not one.
                failures |= (result != 0) << 0;
                failures |= (SavedTree() != saved) << 1;
                // A second tree loaded from the file stands for what the disk holds, so the shown
                // tree is measured against the file and not against its own earlier state.
                failures |= (View(*m_tree) != View(*LoadAnother())) << 2;
                failures |= (LibraryFiles() != files) << 3;
                // Counts only critical boxes that name the tree file, so the question a delete
                // asks is passed over. Exactly one is wanted: reporting the same failure twice
                // fails as well.
                const auto errors =
                    std::count_if(m_modal->boxes.begin(), m_modal->boxes.end(), [&](const CRecordedBox& box) {
                        return box.caption == "Error" && box.icon == QMessageBox::Critical &&
                               box.text.contains(QString::fromStdString(tree));
                    });
                failures |= (errors != 1) << 4;
                // A step that could not be saved stays for another try.
                failures |= (m_stack.count() != steps || m_stack.index() != index) << 5;
                return failures;
            },
            c.room);
        if (status == kNoFullFolder)
            GTEST_SKIP() << "no full file system can be made here";
        EXPECT_EQ(status, 0) << "failed checks (one bit each)";
    }
}

// These commands can still change files in the library folder before the save fails, so comparing
// its file names before and after shows whether that work was undone.
TEST_F(TreeSaveFailure, ACommandWhoseTreeFileCannotBeSavedTakesBackWhatItDidOnDisk) {
    // The tree file lies in a folder of its own, which takes no change; the
    // library folder does.
    MakeStandardLibrary();
    MakeFolder("trees");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Path("lib/MASTER.tbl")),
                            QString::fromStdString(Path("trees/MASTER.tbl"))));
    WriteText("sys/blank.xml", "template");
    SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path("sys"));
    const struct {
        const char* name;
        Action act;
    } cases[] = {
        {"New File",
         [](TreeSaveFailure& t, CHalvoCtrl& tree) {
             t.ConfirmNextDialog(
                 {{kName, "Pump3"}, {kDescription, "Third"}, {kSymbol, "P"}, {kType, "CENT"}});
             return tree.DoNewFile(t.Item("PID Library/Pumps"));
         }},
        {"Rename of a file",
         [](TreeSaveFailure& t, CHalvoCtrl& tree) {
             t.ConfirmNextDialog({{kName, "Gate"}});
             return tree.DoRename(t.Item("PID Library/Pumps/Valve"));
         }},
        {"Delete", kDeleteValve},
        {"Delete of several files", kDeleteSeveral},
    };
    // Used twice in each case: for the tree the command works on, and afterwards for a fresh tree
    // read from the same file to compare with.
    const auto load = [this] {
        auto tree = std::make_unique<CHalvoCtrl>();
        tree->CreateTree(WinPath("trees/MASTER.tbl").c_str(), WinPath("lib").c_str(), "", 0, nullptr, 0);
        tree->expandAll();
        return tree;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_tree = load();
        m_modal->boxes.clear();
        const QByteArray saved = ReadText("trees/MASTER.tbl");
        const QStringList files = LibraryFiles();
        int result = -1;
        {
            // The guard lives in a block of its own, so that it covers the command alone and is
            // gone before the checks and the next case.
            CReadOnlyFolder readOnly(Path("trees"));
            // Setting the folder read-only need not take effect; a process run as root, for
            // instance, can write in spite of the folder's mode.
            if (!readOnly.IsReadOnly())
                GTEST_SKIP() << "no read-only folder here";
            result = c.act(*this, *m_tree);
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ReadText("trees/MASTER.tbl"), saved);
        EXPECT_EQ(LibraryFiles(), files);
        EXPECT_EQ(View(*m_tree), View(*load()));
        // Has to stop the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(m_modal->boxes.empty());
        // The last box is the one to look at, because the delete cases first record their
        // question.
        EXPECT_EQ(m_modal->boxes.back().caption, "Error");
        EXPECT_TRUE(m_modal->boxes.back().text.contains(QString::fromStdString(Path("trees/MASTER.tbl"))))
            << m_modal->boxes.back().text.toStdString();
    }
}
