// Undo and redo of a library window's edits: each kind of step taken back
// and made again, on disk and in the tree, and steps refused because their
// items or files changed meanwhile.
#include "platform/tick_count.h"
#include "tree/tree_fixture.h"

#include "common/read_only_folder.h"
#include "platform/file_system.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <functional>

namespace {

// Numbers of the fields in the scripted dialogs. A category's dialog is given the name alone; a
// new file's is given all four.
constexpr int kName = 1000, kDescription = 1001, kSymbol = 1002, kType = 1003;

// What a user and the disk see of a library: the saved tree, every item of
// the view with its image, and the files of the library folder.
struct CLibraryState {
    // Lines of the tree file as read back from disk.
    std::vector<std::string> saved;
    // One line for each item with its image number, indented by its depth, so a lost child, a
    // changed order and a wrong image each show up as a difference.
    std::vector<std::string> view;
    std::vector<std::string> files;
    // An undo counts as complete when the file, the view and the folder agree at once. A view put
    // right over a stale file is still a difference.
    bool operator==(const CLibraryState& o) const {
        return saved == o.saved && view == o.view && files == o.files;
    }
};

// GoogleTest finds this through the type's namespace and calls it when a comparison fails, so the
// message lists readable lines instead of raw bytes. It must stay in the same namespace as the
// struct. A line "--" ends each of the three lists.
void PrintTo(const CLibraryState& state, std::ostream* out) {
    for (const auto* list : {&state.saved, &state.view, &state.files}) {
        for (const std::string& line : *list)
            *out << "\n  " << line;
        *out << "\n  --";
    }
}

// Each test starts with the standard library open in m_tree and its edits recorded on m_stack. The
// edits in the tables are lambdas outside the class and would not reach the fixture's protected
// members, hence the public using declarations.
class TreeUndo : public CTreeTest {
public:
    // For the table of edits, which works on the fixture from outside.
    using CTreeTest::ConfirmNextDialog;
    using CTreeTest::Item;
    using CTreeTest::Listed;
    using CTreeTest::m_modal;
    using CTreeTest::m_tree;
    using CTreeTest::Path;
    using CTreeTest::WriteText;

protected:
    // The window is loaded last, when the library, the template and the setting that names its
    // folder are in place.
    void SetUp() override {
        CTreeTest::SetUp();
        MakeStandardLibrary();
        WriteText("sys/blank.xml", "template");
        SetSetting("Suite.ini", "InstallDirs", "PIDDrawingsSysDir", Path("sys"));
        Load()->SetUndoStack(&m_stack);
    }
    // The steps are dropped first, while the fixture they were made in still stands.
    void TearDown() override {
        m_stack.clear();
        CTreeTest::TearDown();
    }

    // The standard library again, in a new window with an empty undo list.
    void StartAfresh() {
        // Used by tables whose rounds must not see each other's edits. The stack is emptied after
        // the new window is there, and the boxes last, so a round counts its own steps and
        // messages from 0.
        MakeStandardLibrary();
        Load()->SetUndoStack(&m_stack);
        m_stack.clear();
        m_modal->boxes.clear();
    }

    // Reads the tree file and the folder from disk and the items from the given window, without
    // processing events. Another library is named by its folder, as in State(*target, "lib2").
    CLibraryState State(const CHalvoCtrl& tree, const std::string& folder = "lib") {
        CLibraryState state;
        state.saved = SavedTree(folder + "/MASTER.tbl");
        // A std::function because the lambda calls itself. It goes depth first with two spaces a
        // level: a child of a top-level item called "Pumps" with image number 5 would become "
        // Pumps #5".
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            state.view.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') +
                                 item->text(0).toStdString() + " #" + std::to_string(Image(item)));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            walk(tree.topLevelItem(i), 0);
        // Plain files only, sorted by name, so the order in which the disk holds them has no
        // influence on a comparison.
        for (const QString& name : QDir(QString::fromStdString(Path(folder))).entryList(QDir::Files))
            state.files.push_back(name.toStdString());
        return state;
    }

    // Deletes the listed file where no trash can be made (neither the
    // user's nor one beside the current folder): it is deleted for good.
    void DeleteWithoutTrash(const std::string& listed) {
        // A file where the Trash folder would have to be keeps that folder from being made.
        WriteText("home/.local/share/Trash", "not a folder");
        MakeFolder("elsewhere");
        CReadOnlyFolder readOnly(Path("elsewhere"));
        // Permissions do not stop some users, root for one. The test then cannot set up its case
        // and is skipped. The skip leaves this helper alone, so callers have to ask IsSkipped
        // themselves.
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "no read-only folder here";
        const QString current = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(Path("elsewhere")));
        m_modal->boxAnswers.push_back(QMessageBox::Yes);
        const int deleted = m_tree->DoDelete(Listed(listed));
        // The current folder is put back before the assertions, which may leave the helper early.
        // Otherwise the rest of the process would run in the read-only folder.
        QDir::setCurrent(current);
        // With the blocking file gone, the trash can be made again. A later step that fails then
        // does so because of this delete and not because the trash is still blocked.
        QFile::remove(QString::fromStdString(Path("home/.local/share/Trash")));
        ASSERT_EQ(deleted, 1);
        ASSERT_FALSE(FileExists("lib/" + listed + ".xml"));
    }

    // Files prefix100.xml on, in the library folder, as nodes to put in a category.
    std::vector<CNodeSpec> ManyFiles(const std::string& prefix, int count) {
        // Numbers start at 100 so that they keep three digits and sort by name in the order they
        // were made: 40 files with the prefix "Z" are Z100.xml to Z139.xml. The files are written
        // to disk at once, while the caller still has to save a tree that names them.
        std::vector<CNodeSpec> files;
        for (int f = 0; f < count; ++f) {
            const std::string key = prefix + std::to_string(100 + f) + ".xml";
            files.push_back(File(key, "Drawing", "P_CENT"));
            WriteText("lib/" + key, "drawing");
        }
        return files;
    }

    QUndoStack m_stack;
};

// Where the trashed files themselves lie. Their records, which tell where each came from, are in
// the folder "info" beside it.
const std::string kTrash = "home/.local/share/Trash/files/";

} // namespace

// One round for each kind of edit, on a fresh library. The state before and after the edit is
// taken once, and each undo and redo must reproduce it exactly. The name of a case is also the
// text the undo list must show for it.
TEST_F(TreeUndo, EveryKindOfStepIsUndoneAndRedoneOnDiskAndInTheTree) {
    const struct {
        const char* step;
        std::function<void(TreeUndo&, CHalvoCtrl&)> edit;
    } cases[] = {
        {"New Category 'Tanks'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             t.ConfirmNextDialog({{kName, "Tanks"}});
             tree.DoNewCategory(t.Item("PID Library/Pumps"));
         }},
        {"Rename 'Valves' to 'Valves and fittings'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             t.ConfirmNextDialog({{kName, "Valves and fittings"}});
             tree.DoRename(t.Item("PID Library/Valves"));
         }},
        {"Rename 'Valve' to 'Gate'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             // Shown under two categories (once in other letters) and listed.
             t.ConfirmNextDialog({{kName, "Gate"}, {kDescription, "Gate valve, flanged"}});
             tree.DoRename(t.Item("PID Library/Pumps/Valve"));
         }},
        {"Change 'Pump'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             // The name is left as it is, which is why the step reads "Change" and not "Rename".
             t.ConfirmNextDialog({{kDescription, "Pump, end suction"}, {kType, "ENDS"}});
             tree.DoRename(t.Item("PID Library/Pumps/Pump"));
         }},
        {"Remove 'Pumps'",
         // The first child: it goes back in front of its siblings.
         [](TreeUndo& t, CHalvoCtrl& tree) { tree.DoRemove(t.Item("PID Library/Pumps")); }},
        {"Remove 'Valve'",
         [](TreeUndo& t, CHalvoCtrl& tree) { tree.DoRemove(t.Item("PID Library/Valves/Valve")); }},
        {"Delete 'Valve.xml'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             // The question comes up inside DoDelete, so its answer has to be waiting before the
             // call.
             t.m_modal->boxAnswers.push_back(QMessageBox::Yes);
             tree.DoDelete(t.Listed("Valve"));
         }},
        {"Move 'Pump' to 'Sub'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             // Two calls but one step: the cut leaves nothing on the list, and the paste records
             // the whole move.
             tree.DoCut(t.Item("PID Library/Pumps/Pump"));
             tree.DoPaste(t.Item("PID Library/Valves/Sub"));
         }},
        {"Move 'Valves' to 'Pumps'",
         // A drop with the move effect: the drop's own steps.
         [](TreeUndo& t, CHalvoCtrl& tree) {
             tree.DoCopy(t.Item("PID Library/Valves"), 0);
             // Turns what was copied into a move before it is pasted. The result must be a single
             // "Move" step, just as after a cut.
             tree.SetOperation(1);
             tree.DoPaste(t.Item("PID Library/Pumps"));
         }},
        {"Paste 'Pumps' into 'Valves'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             tree.DoCopy(t.Item("PID Library/Pumps"), 0);
             tree.DoPaste(t.Item("PID Library/Valves"));
         }},
        {"Duplicate 'Pump'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             t.ConfirmNextDialog({{kName, "Pump copy"}});
             tree.DoDuplicate(t.Item("PID Library/Pumps/Pump"));
         }},
        {"New File 'Pump3'",
         [](TreeUndo& t, CHalvoCtrl& tree) {
             t.ConfirmNextDialog(
                 {{kName, "Pump3"}, {kDescription, "Third pump"}, {kSymbol, "P"}, {kType, "CENT"}});
             tree.DoNewFile(t.Item("PID Library/Pumps"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        MakeStandardLibrary();
        CHalvoCtrl* tree = Load();
        tree->SetUndoStack(&m_stack);
        // Steps of the round before belong to a window and a library that have been replaced.
        m_stack.clear();
        // A load spreads one spelling of a key to all its items; the first
        // save writes that, whatever the edit.
        tree->Save();
        const CLibraryState before = State(*tree);
        c.edit(*this, *tree);
        const CLibraryState after = State(*tree);
        // Guards the test itself: an edit that did nothing would make each comparison below
        // succeed without showing anything.
        ASSERT_FALSE(after == before);
        ASSERT_EQ(m_stack.count(), 1);
        EXPECT_EQ(m_stack.undoText(), c.step);

        // Twice round, so that a file's second trip to the trash and back works too.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(tree->Undo(), 1);
            EXPECT_EQ(State(*tree), before);
            EXPECT_EQ(m_stack.redoText(), c.step);
            ASSERT_EQ(tree->Redo(), 1);
            EXPECT_EQ(State(*tree), after);
        }
        // Another window on the library shows what the undo saved.
        ASSERT_EQ(tree->Undo(), 1);
        // Loaded from disk after the undo, so it shows what was saved and not what the first
        // window keeps in memory. Its view alone is compared, because the file and the folder are
        // the same ones already checked.
        const std::unique_ptr<CHalvoCtrl> other = LoadAnother();
        EXPECT_EQ(State(*other).view, before.view);
        // Deleting asks a question, which is expected. It is taken out, and whatever is left is a
        // message that the edit, an undo or a redo should not have needed.
        m_modal->boxes.erase(std::remove_if(m_modal->boxes.begin(), m_modal->boxes.end(),
                                            [](const CRecordedBox& b) { return b.caption == "Question"; }),
                             m_modal->boxes.end());
        // The text after << is evaluated on a failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(m_modal->boxes.empty()) << m_modal->boxes.front().text.toStdString();
        m_modal->boxes.clear();
    }
}

TEST_F(TreeUndo, DeletedFileComesBackFromTheTrashWhereItWas) {
    m_modal->boxAnswers.push_back(QMessageBox::Yes);
    ASSERT_EQ(m_tree->DoDelete(Listed("Valve")), 1);
    EXPECT_FALSE(FileExists("lib/Valve.xml"));
    EXPECT_TRUE(FileExists(kTrash + "Valve.xml"));
    ASSERT_EQ(m_tree->Undo(), 1);
    // Each file of the standard library holds its own path as text, so the content tells which
    // file came back.
    EXPECT_EQ(ReadText("lib/Valve.xml"), "lib/Valve.xml");
    EXPECT_FALSE(FileExists(kTrash + "Valve.xml"));
    // The trash's record goes together with the file. Left behind, it would describe a file the
    // trash no longer has.
    EXPECT_FALSE(FileExists("home/.local/share/Trash/info/Valve.xml.trashinfo"));
    // The undone step is selected where it happened.
    ASSERT_NE(m_tree->currentItem(), nullptr);
    EXPECT_EQ(m_tree->currentItem()->text(0), "Valve");
}

// The name in the trash is not enough to know the file by. Each case leaves a Valve.xml there that
// differs in one respect from the one this step put away: another origin, another content or
// another recorded place. The undo must refuse all three.
TEST_F(TreeUndo, UndoOfADeleteBringsBackOnlyTheFileItMovedToTheTrash) {
    const std::string trash = "home/.local/share/Trash/";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"the trash emptied, then a file of that name deleted in another library",
         [&] {
             // Frees the name first, so the file from the other library takes exactly the place
             // the deleted one had.
             ASSERT_TRUE(QDir(QString::fromStdString(Path(trash))).removeRecursively());
             WriteText("other/Valve.xml", "other/Valve.xml");
             ASSERT_TRUE(CFileSystem::MoveToTrash(Path("other/Valve.xml").c_str()));
         }},
        {"the file in the trash replaced by another of that name",
         [&] {
             ASSERT_TRUE(QFile::remove(QString::fromStdString(Path(trash + "files/Valve.xml"))));
             WriteText(trash + "files/Valve.xml", "other/Valve.xml");
         }},
        {"the trash's record of it naming another place",
         [&] {
             QByteArray record = ReadText(trash + "info/Valve.xml.trashinfo");
             // Makes sure that the replacement below changes something. If the record were written
             // differently, the case would pass a correct record on unnoticed.
             ASSERT_TRUE(record.contains("/lib/Valve.xml"));
             WriteText(trash + "info/Valve.xml.trashinfo",
                       record.replace("/lib/Valve.xml", "/other/Valve.xml"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        // What earlier rounds left would occupy the name. The newly deleted file would then be
        // stored under a different one, and the check for "files/Valve.xml" would look at the
        // wrong file.
        QDir(QString::fromStdString(Path(trash))).removeRecursively();
        m_modal->boxAnswers.push_back(QMessageBox::Yes);
        ASSERT_EQ(m_tree->DoDelete(Listed("Valve")), 1);
        ASSERT_TRUE(FileExists(trash + "files/Valve.xml"));
        c.meanwhile();
        // Taken after the interference, so it is the foreign file that must be found unchanged
        // after the refusal.
        const QByteArray inTrash = ReadText(trash + "files/Valve.xml");

        EXPECT_EQ(m_tree->Undo(), 0);
        EXPECT_FALSE(FileExists("lib/Valve.xml"));
        EXPECT_EQ(ReadText(trash + "files/Valve.xml"), inTrash) << "what the trash holds stays there";
        // Box 0 is the question of the delete, box 1 the refusal.
        ASSERT_EQ(m_modal->boxes.size(), 2u);
        EXPECT_TRUE(m_modal->boxes[1].text.contains("the file \"Valve.xml\" is no longer in the trash"))
            << m_modal->boxes[1].text.toStdString();
    }
}

TEST_F(TreeUndo, WithoutATrashDeleteErasesTheFileAndItsUndoSaysSo) {
    // No data folder (so no trash of the user's) on the library's own file
    // system: nothing may land in the folder the host was started in.
    MakeFolder("bare");
    // Home and data folder both point into an empty folder, in which the data folder does not
    // exist. Setting just one of them would leave the other as a way to a trash.
    qputenv("HOME", QFile::encodeName(QString::fromStdString(Path("bare"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(Path("bare/.local/share"))));
    EnterFolder("started");
    m_modal->boxAnswers.push_back(QMessageBox::Yes);
    ASSERT_EQ(m_tree->DoDelete(Listed("Valve")), 1);
    EXPECT_FALSE(FileExists("lib/Valve.xml"));
    // Hidden entries count too, since a trash folder's name may start with a dot.
    for (const char* folder : {"started", "bare"})
        EXPECT_TRUE(QDir(QString::fromStdString(Path(folder)))
                        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << folder;

    // The file is gone, so the undo has to refuse, and the message gives the reason instead of
    // speaking of a trash that was not there.
    EXPECT_EQ(m_tree->Undo(), 0);
    ASSERT_EQ(m_modal->boxes.size(), 2u);
    EXPECT_TRUE(m_modal->boxes[1].text.contains("was deleted for good (there was no trash to take it)"))
        << m_modal->boxes[1].text.toStdString();
}

// Removing the category destroys its item and with it the open state, so the step itself must
// remember that and set it on the new item. The category brought back also becomes the current
// item.
TEST_F(TreeUndo, ARemovedCategoryComesBackOpenAsItWas) {
    Item("PID Library/Valves/Sub")->setExpanded(false);
    ASSERT_EQ(m_tree->DoRemove(Item("PID Library/Valves")), 1);
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_TRUE(Item("PID Library/Valves")->isExpanded());
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Valves"));
}

TEST_F(TreeUndo, UndoingAPasteMovesItsCopiesToTheTrash) {
    m_tree->DoCopy(Item("PID Library/Pumps/Pump"), 0);
    ASSERT_EQ(m_tree->DoPaste(Item("PID Library/Valves")), 1);
    EXPECT_TRUE(FileExists("lib/# (2) of Pump.xml"));
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_FALSE(FileExists("lib/# (2) of Pump.xml"));
    // The undo does not erase the copy but puts it in the trash, from where the redo fetches it.
    // Its content is "lib/Pump.xml", because it was copied from that file.
    EXPECT_EQ(ReadText(kTrash + "# (2) of Pump.xml"), "lib/Pump.xml");
    ASSERT_EQ(m_tree->Redo(), 1);
    EXPECT_EQ(ReadText("lib/# (2) of Pump.xml"), "lib/Pump.xml");
}

// Ctrl+Z undoes, and both Ctrl+Shift+Z and Ctrl+Y redo.
TEST_F(TreeUndo, KeysUndoAndRedo) {
    ASSERT_EQ(m_tree->DoRemove(Item("PID Library/Pumps")), 1);
    // The window handles the keys itself, with no menu or action around it, so it is given the
    // focus first.
    m_tree->setFocus();
    QTest::keyClick(m_tree.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Item("PID Library/Pumps"), nullptr);
    QTest::keyClick(m_tree.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Item("PID Library/Pumps"), nullptr);
    QTest::keyClick(m_tree.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_tree.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Item("PID Library/Pumps"), nullptr);
    // The index went 1, 0, 1, 0, 1: both ways to redo moved the same single step and added no new
    // one.
    EXPECT_EQ(m_stack.index(), 1);
}

// Two steps are on the list. The other window spoils the later one alone, which shows that
// dropping it leaves the earlier one usable.
TEST_F(TreeUndo, AStepWhoseItemsChangedElsewhereIsRefusedAndDropped) {
    ConfirmNextDialog({{kName, "Tanks"}});
    ASSERT_EQ(m_tree->DoNewCategory(Item("PID Library")), 1);
    ConfirmNextDialog({{kName, "Valves and fittings"}});
    ASSERT_EQ(m_tree->DoRename(Item("PID Library/Valves")), 1);

    // Another window renames the category again.
    std::unique_ptr<CHalvoCtrl> other = LoadAnother();
    ConfirmNextDialog({{kName, "Fittings"}});
    ASSERT_EQ(other->DoRename(ItemOf(*other, "PID Library/Valves and fittings")), 1);
    // Taken after the other window's save: the refused undo must keep that window's name, not
    // bring back the one from before.
    const std::vector<std::string> saved = SavedTree();

    EXPECT_EQ(m_tree->Undo(), 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_EQ(m_modal->boxes[0].caption, "Warning");
    EXPECT_EQ(m_modal->boxes[0].text.toStdString(),
              "\"Rename 'Valves' to 'Valves and fittings'\" cannot be undone: \"Valves and fittings\" is no "
              "longer as this step left it; the library was changed in another window or by another program "
              "since.\n\nNothing was changed, and the step is taken off the undo list.");
    EXPECT_EQ(SavedTree(), saved);
    EXPECT_NE(Item("PID Library/Fittings"), nullptr) << "the window shows what the file holds";
    // The step before it is still there and still works.
    EXPECT_EQ(m_stack.count(), 1);
    EXPECT_EQ(m_stack.undoText(), "New Category 'Tanks'");
    // Works although the library has changed since, because the other window did not touch this
    // step's own item.
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_EQ(Item("PID Library/Tanks"), nullptr);
    EXPECT_NE(Item("PID Library/Fittings"), nullptr);
}

TEST_F(TreeUndo, AStepWhoseFilesChangedMeanwhileIsRefused) {
    const struct {
        const char* name;
        std::function<void(TreeUndo&)> edit;
        std::function<void(TreeUndo&)> meanwhile;
        // Part of the message, enough to tell which of the checks refused the step.
        const char* why;
    } cases[] = {
        {"a pasted copy edited since",
         [](TreeUndo& t) {
             t.m_tree->DoCopy(t.Item("PID Library/Pumps/Pump"), 0);
             t.m_tree->DoPaste(t.Item("PID Library/Valves"));
         },
         [](TreeUndo& t) { t.WriteText("lib/# (2) of Pump.xml", "drawn on since the paste"); },
         "the file \"# (2) of Pump.xml\" was changed after this step made it"},
        {"a deleted file taken out of the trash",
         [](TreeUndo& t) {
             t.m_modal->boxAnswers.push_back(QMessageBox::Yes);
             t.m_tree->DoDelete(t.Listed("Valve"));
         },
         [](TreeUndo& t) { QFile::remove(QString::fromStdString(t.Path(kTrash + "Valve.xml"))); },
         "the file \"Valve.xml\" is no longer in the trash"},
        {"another file where the deleted one was",
         [](TreeUndo& t) {
             t.m_modal->boxAnswers.push_back(QMessageBox::Yes);
             t.m_tree->DoDelete(t.Listed("Valve"));
         },
         [](TreeUndo& t) { t.WriteText("lib/valve.XML", "a new drawing"); },
         "there is another file \"Valve.xml\" in the library folder now"},
        {"a renamed file renamed again by hand",
         [](TreeUndo& t) {
             t.ConfirmNextDialog({{kName, "Gate"}});
             t.m_tree->DoRename(t.Item("PID Library/Pumps/Valve"));
         },
         [](TreeUndo& t) {
             // Renamed behind the window's back. The tree still says "Gate.xml", so only a look at
             // the folder can show that the step no longer fits.
             QFile::rename(QString::fromStdString(t.Path("lib/Gate.xml")),
                           QString::fromStdString(t.Path("lib/Moved.xml")));
         },
         "the file \"Gate.xml\" is no longer in the library folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        c.edit(*this);
        ASSERT_EQ(m_stack.count(), 1);
        c.meanwhile(*this);
        const std::vector<std::string> saved = SavedTree();
        // Taken after the interference, together with the saved tree. A refused undo must leave
        // both exactly as they are, with no half of the step done.
        QStringList files = QDir(QString::fromStdString(Path("lib"))).entryList(QDir::Files);

        EXPECT_EQ(m_tree->Undo(), 0);
        // Two of the cases delete a file and so have a question among the boxes. Without it, the
        // refusal is box 0 in each case.
        m_modal->boxes.erase(std::remove_if(m_modal->boxes.begin(), m_modal->boxes.end(),
                                            [](const CRecordedBox& b) { return b.caption == "Question"; }),
                             m_modal->boxes.end());
        ASSERT_EQ(m_modal->boxes.size(), 1u);
        EXPECT_TRUE(m_modal->boxes[0].text.contains(QString::fromUtf8(c.why)))
            << m_modal->boxes[0].text.toStdString();
        EXPECT_EQ(SavedTree(), saved);
        EXPECT_EQ(QDir(QString::fromStdString(Path("lib"))).entryList(QDir::Files), files);
        EXPECT_EQ(m_stack.count(), 0) << "a refused step leaves the list";
    }
}

// Two steps on one file: a change, then a delete with no trash. The delete cannot be undone and
// leaves the list, but the file stays deleted. The change below it then finds its file gone, and
// the reason is the dropped step and not another window.
TEST_F(TreeUndo, AStepRefusedBecauseALaterStepWasDroppedSaysSo) {
    ConfirmNextDialog({{kDescription, "Pump, end suction"}});
    ASSERT_EQ(m_tree->DoRename(Item("PID Library/Pumps/Pump")), 1);
    // A fatal failure inside the helper ends the helper alone. The macro turns it into an end of
    // the test, and the check after it does the same for a skip.
    ASSERT_NO_FATAL_FAILURE(DeleteWithoutTrash("Pump"));
    if (IsSkipped())
        return;
    ASSERT_EQ(m_stack.count(), 2);
    m_modal->boxes.clear();

    EXPECT_EQ(m_tree->Undo(), 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_TRUE(m_modal->boxes[0].text.contains("deleted for good")) << m_modal->boxes[0].text.toStdString();
    // The first undo dropped the delete and stopped there. It did not go on to the step below by
    // itself.
    EXPECT_EQ(m_stack.count(), 1);

    EXPECT_EQ(m_tree->Undo(), 0);
    ASSERT_EQ(m_modal->boxes.size(), 2u);
    // The whole text is compared, because it has to name three things: the refused step, the
    // dropped one and the file they share.
    EXPECT_EQ(
        m_modal->boxes[1].text.toStdString(),
        "\"Change 'Pump'\" cannot be undone: the later step \"Delete 'Pump.xml'\" changed \"Pump.xml\" "
        "and could not be undone, so it was taken off the list and what it changed stays.\n\nNothing was "
        "changed, and the step is taken off the undo list.");
    EXPECT_EQ(m_stack.count(), 0);
}

// The counterpart to the test before. A step was dropped here too, but it concerned "Spare", while
// the category was renamed by another window. The message must blame the window.
TEST_F(TreeUndo, AStepChangedElsewhereAfterAnotherStepWasDroppedStillSaysSo) {
    // The dropped step touched other items: it is not named.
    ConfirmNextDialog({{kName, "Fittings"}});
    ASSERT_EQ(m_tree->DoRename(Item("PID Library/Valves")), 1);
    ASSERT_NO_FATAL_FAILURE(DeleteWithoutTrash("Spare"));
    if (IsSkipped())
        return;
    std::unique_ptr<CHalvoCtrl> other = LoadAnother();
    ConfirmNextDialog({{kName, "Other fittings"}});
    ASSERT_EQ(other->DoRename(ItemOf(*other, "PID Library/Fittings")), 1);
    m_modal->boxes.clear();

    // The first undo meets the delete of "Spare" and drops it. The second reaches the rename,
    // whose category has another name by now.
    EXPECT_EQ(m_tree->Undo(), 0);
    EXPECT_EQ(m_tree->Undo(), 0);
    ASSERT_EQ(m_modal->boxes.size(), 2u);
    EXPECT_TRUE(m_modal->boxes[1].text.contains("another window or by another program"))
        << m_modal->boxes[1].text.toStdString();
    EXPECT_FALSE(m_modal->boxes[1].text.contains("Delete")) << m_modal->boxes[1].text.toStdString();
}

// A folder that cannot be written to may be writable again later, unlike a file that has changed.
// So the step is kept here, where the refusals in the tests above drop theirs.
TEST_F(TreeUndo, AFileThatCannotComeBackNowLeavesTheStepForLater) {
    m_modal->boxAnswers.push_back(QMessageBox::Yes);
    ASSERT_EQ(m_tree->DoDelete(Listed("Valve")), 1);
    const std::vector<std::string> saved = SavedTree();
    m_modal->boxes.clear();
    {
        // The folder is read-only for the length of this block, and the second undo comes after
        // it.
        CReadOnlyFolder readOnly(Path("lib"));
        if (!readOnly.IsReadOnly())
            GTEST_SKIP() << "no read-only folder here";
        EXPECT_EQ(m_tree->Undo(), 0);
    }
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    // "Error" for a failure that may pass, where a step that no longer fits gives "Warning".
    EXPECT_EQ(m_modal->boxes[0].caption, "Error");
    EXPECT_TRUE(m_modal->boxes[0].text.contains("the file \"Valve.xml\" could not be moved"))
        << m_modal->boxes[0].text.toStdString();
    EXPECT_EQ(SavedTree(), saved);
    // The view does not show the file either. An undo that filled in the list first and then
    // failed at the disk would leave it there.
    EXPECT_EQ(Listed("Valve"), nullptr);
    EXPECT_EQ(m_stack.undoText(), "Delete 'Valve.xml'") << "the step stays";
    // Once the folder takes it, the step is made.
    ASSERT_EQ(m_tree->Undo(), 1);
    EXPECT_EQ(ReadText("lib/Valve.xml"), "lib/Valve.xml");
}

// After the undo the entry is back and could be removed again, but the other window then removes
// the whole category. The redo needs the entry where the undo left it and finds nothing.
TEST_F(TreeUndo, ARedoWhoseItemsChangedIsRefusedToo) {
    ASSERT_EQ(m_tree->DoRemove(Item("PID Library/Pumps/Pump")), 1);
    ASSERT_EQ(m_tree->Undo(), 1);
    std::unique_ptr<CHalvoCtrl> other = LoadAnother();
    ASSERT_EQ(other->DoRemove(ItemOf(*other, "PID Library/Pumps")), 1);
    EXPECT_EQ(m_tree->Redo(), 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_TRUE(m_modal->boxes[0].text.startsWith("\"Remove 'Pump'\" cannot be redone: \"Pump.xml\""));
    // A redo that no longer fits leaves the list, just as a refused undo does.
    EXPECT_FALSE(m_stack.canRedo());
    EXPECT_EQ(Item("PID Library/Pumps"), nullptr);
}

TEST_F(TreeUndo, AMoveBetweenLibrariesIsUndoneInBoth) {
    // A second library with its own folder, in its own window.
    SaveTree(Category("Other library", {Category("Vessels")}), "lib2/MASTER.tbl");
    auto target = std::make_unique<CHalvoCtrl>();
    QUndoStack targetStack;
    // Each window has a stack of its own, which lets the test see on which of them the move is
    // recorded.
    target->SetUndoStack(&targetStack);
    target->CreateTree(WinPath("lib2/MASTER.tbl").c_str(), WinPath("lib2").c_str(), "", 0, nullptr, 0);
    target->expandAll();
    // The first save may write a key in another spelling than the file had. Saving now keeps that
    // from looking like an effect of the move.
    m_tree->Save();
    const CLibraryState sourceBefore = State(*m_tree);
    const CLibraryState targetBefore = State(*target, "lib2");

    m_tree->DoCut(Item("PID Library/Pumps"));
    ASSERT_EQ(target->DoPaste(ItemOf(*target, "Other library/Vessels")), 1);
    EXPECT_EQ(Item("PID Library/Pumps"), nullptr);
    EXPECT_TRUE(FileExists("lib2/Pump.xml"));
    // The paste completes the move, so the step belongs to the window pasted into, although both
    // libraries changed. Recording it twice would let it be undone twice.
    EXPECT_EQ(m_stack.count(), 0) << "the step is the target window's";
    EXPECT_EQ(targetStack.undoText(), "Move 'Pumps' to 'Vessels'");
    const CLibraryState sourceAfter = State(*m_tree);
    const CLibraryState targetAfter = State(*target, "lib2");

    ASSERT_EQ(target->Undo(), 1);
    // The source window shows the old state with no events processed: the undo in the target
    // changes both windows and both files directly.
    EXPECT_EQ(State(*m_tree), sourceBefore);
    EXPECT_EQ(State(*target, "lib2"), targetBefore);
    ASSERT_EQ(target->Redo(), 1);
    EXPECT_EQ(State(*m_tree), sourceAfter);
    EXPECT_EQ(State(*target, "lib2"), targetAfter);

    // With the source's window closed the step cannot be made.
    m_tree.reset();
    EXPECT_EQ(target->Undo(), 0);
    ASSERT_EQ(m_modal->boxes.size(), 1u);
    EXPECT_TRUE(m_modal->boxes[0].text.contains("the library window it was made in is closed"));
    EXPECT_EQ(State(*target, "lib2"), targetAfter);
}

// Here both windows share one tree file, so the step has a single file to put back, and the window
// the entry came from learns of it by catching up.
TEST_F(TreeUndo, AMoveBetweenTwoWindowsOfOneLibraryIsUndoneInBoth) {
    std::unique_ptr<CHalvoCtrl> other = LoadAnother();
    QUndoStack otherStack;
    other->SetUndoStack(&otherStack);
    m_tree->Save();
    const std::vector<std::string> before = SavedTree();

    m_tree->DoCut(Item("PID Library/Pumps/Pump"));
    ASSERT_EQ(other->DoPaste(ItemOf(*other, "PID Library/Valves/Sub")), 1);
    // Lets the window that was cut from catch up with the save. After a move between two libraries
    // this is not needed.
    QCoreApplication::processEvents();
    const std::vector<std::string> after = SavedTree();
    ASSERT_NE(after, before);
    EXPECT_EQ(otherStack.undoText(), "Move 'Pump' to 'Sub'");

    ASSERT_EQ(other->Undo(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(SavedTree(), before);
    EXPECT_NE(Item("PID Library/Pumps/Pump"), nullptr) << "the window it came from shows it back";
    // Gone again from the target as well: an undo that just put the entry back would leave it in
    // two places.
    EXPECT_EQ(ItemOf(*other, "PID Library/Valves/Sub/Pump"), nullptr);
    ASSERT_EQ(other->Redo(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(SavedTree(), after);
    EXPECT_TRUE(m_modal->boxes.empty());
}

TEST_F(TreeUndo, NothingIsKeptWithoutAStackNorForRefusedOrCancelledEdits) {
    CancelNextDialog();
    // A cancelled dialog still returns 1, so the return value does not tell whether anything
    // changed. The empty stack does.
    ASSERT_EQ(m_tree->DoRename(Item("PID Library/Valves")), 1);
    m_modal->boxAnswers.push_back(QMessageBox::No);
    m_tree->DoDelete(Listed("Valve"));
    m_tree->DoCopy(Item("PID Library/Pumps"), 0);
    // A file cannot take a paste, so the command fails and must not leave a step behind.
    EXPECT_EQ(m_tree->DoPaste(Item("PID Library/Pumps/Pump")), 0);
    EXPECT_EQ(m_stack.count(), 0);

    m_tree->SetUndoStack(nullptr);
    // The edit itself works the same without a stack. It is merely not recorded, and Undo then has
    // nothing to do and returns 0.
    ASSERT_EQ(m_tree->DoRemove(Item("PID Library/Pumps")), 1);
    EXPECT_EQ(m_stack.count(), 0);
    EXPECT_EQ(m_tree->Undo(), 0);
}

namespace {

using Edit = std::function<void(TreeUndo&, CHalvoCtrl&)>;

// Captured by value, because the edit runs long after the arguments are gone. The path is looked
// up when the edit runs, so it may name an item that an earlier edit of the same sequence makes.
Edit Rename(const std::string& item, const QString& name) {
    return [=](TreeUndo& t, CHalvoCtrl& tree) {
        t.ConfirmNextDialog({{kName, name}});
        tree.DoRename(t.Item(item));
    };
}

// Copy (or cut) and paste.
Edit Paste(const std::string& item, const std::string& target, bool cut = false) {
    // A cut is a copy with operation 1. Source and target are both looked up at this moment, in
    // that order.
    return [=](TreeUndo& t, CHalvoCtrl& tree) {
        tree.DoCopy(t.Item(item), cut ? 1 : 0);
        tree.DoPaste(t.Item(target));
    };
}

Edit Remove(const std::string& item) {
    return [=](TreeUndo& t, CHalvoCtrl& tree) { tree.DoRemove(t.Item(item)); };
}

// Queues the answer when the edit runs and not when it is built, so the answers of a sequence stay
// in the order of its questions.
Edit Delete(const std::string& listed) {
    return [=](TreeUndo& t, CHalvoCtrl& tree) {
        t.m_modal->boxAnswers.push_back(QMessageBox::Yes);
        tree.DoDelete(t.Listed(listed));
    };
}

} // namespace

TEST_F(TreeUndo, UndoingBackThroughLaterStepsGivesEveryStateBack) {
    // Each sequence is undone to its start and redone to its end, twice: a
    // step must find what the later steps' undos gave back, files moved
    // away and back by the module included.
    const std::vector<std::pair<const char*, std::vector<Edit>>> sequences = {
        {"paste a copy then rename it",
         {Paste("PID Library/Pumps/Pump", "PID Library/Valves/Sub"),
          Rename("PID Library/Valves/Sub/# (2) of Pump", "Pump 2")}},
        {"rename file then remove its category",
         {Rename("PID Library/Pumps/Valve", "Gate"), Remove("PID Library/Pumps")}},
        {"duplicate then move the copy then delete it",
         {[](TreeUndo& t, CHalvoCtrl& tree) {
              // Written out because the dialog belongs to a duplicate, for which there is no
              // helper above. The edits after it use the name given here.
              t.ConfirmNextDialog({{kName, "Pump copy"}});
              tree.DoDuplicate(t.Item("PID Library/Pumps/Pump"));
          },
          Paste("PID Library/Pumps/Pump copy", "PID Library/Valves/Sub", true), Delete("Pump copy")}},
        {"case rename then rename back by hand",
         {Rename("PID Library/Pumps/Pump", "pump"), Rename("PID Library/Pumps/pump", "PUMP")}},
        {"new category, paste into it, rename it, remove it",
         {[](TreeUndo& t, CHalvoCtrl& tree) {
              t.ConfirmNextDialog({{kName, "Tanks"}});
              tree.DoNewCategory(t.Item("PID Library/Valves/Sub"));
          },
          Paste("PID Library/Pumps", "PID Library/Valves/Sub/Tanks"),
          Rename("PID Library/Valves/Sub/Tanks", "Vessels"), Remove("PID Library/Valves")}},
        {"delete a file, new file of the same name",
         {Delete("Spare"),
          [](TreeUndo& t, CHalvoCtrl& tree) {
              // The new file takes the name of the one in the trash. Going back, the new one has
              // to go to the trash first and the old one come out, so two files called Spare.xml
              // must be kept apart there.
              t.ConfirmNextDialog(
                  {{kName, "Spare"}, {kDescription, "New spare"}, {kSymbol, "S"}, {kType, "X"}});
              tree.DoNewFile(t.Item("PID Library/Pumps"));
          }}},
        {"move a category into its sibling then out to the root",
         {Paste("PID Library/Pumps", "PID Library/Valves", true),
          Paste("PID Library/Valves/Pumps", "PID Library", true)}},
    };
    for (const auto& [name, edits] : sequences) {
        SCOPED_TRACE(name);
        MakeStandardLibrary();
        CHalvoCtrl* tree = Load();
        tree->SetUndoStack(&m_stack);
        m_stack.clear();
        tree->Save();
        // The first entry is the start, and entry i + 1 is the state after edit i. Three edits
        // give four states.
        std::vector<CLibraryState> states{State(*tree)};
        for (const Edit& edit : edits) {
            edit(*this, *tree);
            states.push_back(State(*tree));
        }
        // One step for each edit. If an edit made none or two, the states and the steps would no
        // longer run in parallel.
        ASSERT_EQ(m_stack.count(), static_cast<int>(edits.size()));
        for (int round = 0; round < 2; ++round) {
            // Counts an unsigned number down without going below 0: three edits give 2, 1, 0.
            // Undoing step i must lead back to the state before it, states[i].
            for (std::size_t i = edits.size(); i-- > 0;) {
                ASSERT_EQ(tree->Undo(), 1)
                    << i << ": " << (m_modal->boxes.empty() ? "" : m_modal->boxes.back().text.toStdString());
                EXPECT_EQ(State(*tree), states[i]) << i;
            }
            for (std::size_t i = 0; i < edits.size(); ++i) {
                ASSERT_EQ(tree->Redo(), 1) << i;
                // Redoing step i leads to the state after it, one further on.
                EXPECT_EQ(State(*tree), states[i + 1]) << i;
            }
        }
        // Questions are part of deleting. Another box means that a step complained, even if its
        // result looked right.
        for (const auto& box : m_modal->boxes)
            if (box.caption != "Question")
                ADD_FAILURE() << box.text.toStdString();
        m_modal->boxes.clear();
    }
}

// Counts how often the current item changes during one undo. The number must not grow with the
// number of files pasted.
TEST_F(TreeUndo, UndoingAPasteOfManyFilesMovesTheCurrentItemOnce) {
    // When the step takes out the current item, the view hands the current
    // row to its neighbour, which the step may take out next: every pasted
    // file would become the current item in turn, each time redrawing the
    // window's properties.
    constexpr int kFiles = 40;
    const std::vector<CNodeSpec> files = ManyFiles("Z", kFiles);
    SaveTree(Category("PID Library", {Category("Many", files), Category("list of all p&id library files")}));
    Load();
    // Another library, whose files sort before the pasted ones.
    WriteText("lib2/A.xml", "drawing");
    SaveTree(Category("Other library",
                      {Category("A", {File("A.xml")}), Category("list of all p&id library files")}),
             "lib2/MASTER.tbl");
    CHalvoCtrl target;
    target.SetUndoStack(&m_stack);
    target.CreateTree(WinPath("lib2/MASTER.tbl").c_str(), WinPath("lib2").c_str(), "", 0, nullptr, 0);
    target.expandAll();
    // Finds a file in the target's list by its shown name. It gives null if the name is not there
    // or the window has no such folder.
    const auto listed = [&target](const QString& title) -> QTreeWidgetItem* {
        QTreeWidgetItem* folder = target.GetFilesFolder();
        for (int i = 0; folder && i < folder->childCount(); ++i)
            if (folder->child(i)->text(0) == title)
                return folder->child(i);
        return nullptr;
    };
    m_tree->DoCopy(Item("PID Library/Many"), 0);
    ASSERT_EQ(target.DoPaste(ItemOf(target, "Other library")), 1);
    // Undone and redone once, so the undo measured below works on a step whose files have already
    // been to the trash and back.
    ASSERT_EQ(target.Undo(), 1);
    ASSERT_EQ(target.Redo(), 1);
    // The last pasted file, the folder's last row.
    target.setCurrentItem(listed(QStringLiteral("Z%1").arg(100 + kFiles - 1)));
    ASSERT_NE(target.currentItem(), nullptr);
    // Counting starts after the item was made current, so that change is not included.
    int changes = 0;
    QObject::connect(&target, &QTreeWidget::currentItemChanged, [&changes] { ++changes; });
    ASSERT_EQ(target.Undo(), 1);
    EXPECT_EQ(listed(QStringLiteral("Z100")), nullptr);
    // Handing on the current item row by row would give about 40 changes. A few are allowed for
    // leaving the item and selecting the place of the step.
    EXPECT_LE(changes, 3);
}

TEST_F(TreeUndo, RedoingAPasteSelectsThePastedCategoryAndLeavesTheFileListClosed) {
    QTreeWidgetItem* files = m_tree->GetFilesFolder();
    // Closed before the paste. Selecting one of the new files in this folder would open it, which
    // the checks below would notice.
    files->setExpanded(false);
    QTreeWidgetItem* valves = Item("PID Library/Valves");
    // The children before the paste. The pasted category is then found as the one text that is
    // new, without assuming what name the paste gives it.
    const std::vector<std::string> before = ChildTexts(valves);
    m_tree->setCurrentItem(valves);
    ASSERT_EQ(m_tree->DoCopy(Item("PID Library/Pumps"), 0), 1);
    ASSERT_EQ(m_tree->DoPaste(valves), 1);
    std::string pasted;
    for (const std::string& text : ChildTexts(valves))
        if (std::find(before.begin(), before.end(), text) == before.end())
            pasted = text;
    ASSERT_FALSE(pasted.empty());
    ASSERT_FALSE(files->isExpanded());
    ASSERT_EQ(m_tree->Undo(), 1);
    // The undo goes to the place it changed: the pasted category is gone, so the one it was pasted
    // into is selected.
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Valves"));
    ASSERT_EQ(m_tree->Redo(), 1);
    // Selected is the category itself, not one of the files that came with it.
    EXPECT_EQ(m_tree->currentItem(), Item("PID Library/Valves/" + pasted));
    EXPECT_FALSE(m_tree->GetFilesFolder()->isExpanded());
}

TEST_F(TreeUndo, ALongUndoShowsItsProgressAndStoppedThereChangesNothing) {
    const std::vector<CNodeSpec> files = ManyFiles("M", 30);
    SaveTree(Category("PID Library", {Category("Many", files), Category("Target"),
                                      Category("list of all p&id library files")}));
    Load()->SetUndoStack(&m_stack);
    const CLibraryState before = State(*m_tree);
    ASSERT_EQ(m_tree->DoCopy(Item("PID Library/Many"), 0), 1);
    ASSERT_EQ(m_tree->DoPaste(Item("PID Library/Target")), 1);

    // A tenth of a second a file: the dialog comes half a second in. cancelAt
    // 0 never cancels.
    std::uint32_t now = 1000;
    int shownSteps = 0, cancelAt = 0;
    bool busy = false, offeredCancel = false;
    QString title;
    // Replaces the clock: each reading moves it on by 100 ms, so time passes with the work done
    // and not with the speed of the machine. The readings also serve as a look inside the running
    // undo, from where the dialog, the cursor and the buttons can be seen.
    ZaSetTickSource([&]() {
        now += 100;
        const QCursor* cursor = QApplication::overrideCursor();
        // Once seen, it stays true. The override cursor is null while none is set, so that is
        // asked first.
        busy = busy || (cursor && cursor->shape() == Qt::WaitCursor);
        auto* dialog = m_tree->findChild<QProgressDialog*>();
        if (dialog && dialog->isVisible()) {
            title = dialog->windowTitle();
            // Looks at buttons that are visible, since a dialog may own a Cancel button it does
            // not show.
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                offeredCancel = offeredCancel || button->isVisible();
            // Counts the readings made while the dialog is visible. With cancelAt 3 the first two
            // pass and the third cancels; with 0 the comparison cannot hold, because the counter
            // is at least 1 here.
            if (++shownSteps == cancelAt)
                dialog->cancel();
        }
        return now;
    });

    // The copies leave once the saved tree no longer names them: from there
    // the undo runs to its end, and offers no Cancel.
    EXPECT_EQ(m_tree->Undo(), 1);
    // More than a brief appearance, and more than the third reading at which the redo below is
    // stopped.
    EXPECT_GT(shownSteps, 3);
    EXPECT_EQ(title, "Undo");
    EXPECT_TRUE(busy);
    EXPECT_FALSE(offeredCancel);
    EXPECT_FALSE(FileExists("lib/# (2) of M100.xml"));
    const CLibraryState undone = State(*m_tree);
    EXPECT_EQ(undone.saved, before.saved);

    // The redo brings the copies back first: stopped there, what came goes
    // back, and the library stays as the undo left it.
    shownSteps = 0;
    // The same clock function serves the redo. It refers to these variables, so setting them is
    // enough to make it cancel.
    cancelAt = 3;
    busy = false;
    // Stopped by the user, the redo returns 0 as for a failure, but the checks below show the
    // difference: no message, and the step stays.
    EXPECT_EQ(m_tree->Redo(), 0);
    // Puts the real clock back while the variables the function refers to are still alive. The
    // last redo then runs without being watched.
    ZaSetTickSource(nullptr);
    // Exactly 3: after the cancel the dialog was not seen again, so putting the files back showed
    // no further progress.
    EXPECT_EQ(shownSteps, 3);
    EXPECT_EQ(title, "Redo");
    EXPECT_TRUE(busy);
    const CLibraryState stopped = State(*m_tree);
    EXPECT_EQ(stopped.saved, undone.saved);
    // The copies that had already come back are gone from the folder again, so no file is left
    // that the tree does not name.
    EXPECT_EQ(stopped.files, undone.files);
    EXPECT_EQ(m_stack.index(), 0) << "still to be redone";
    EXPECT_TRUE(m_modal->boxes.empty());

    // The step is whole after being stopped: the files it needs went back to where it looks for
    // them.
    ASSERT_EQ(m_tree->Redo(), 1);
    EXPECT_TRUE(FileExists("lib/# (2) of M100.xml"));
    // The one child is the pasted category, which holds the copies.
    EXPECT_EQ(Item("PID Library/Target")->childCount(), 1);
}
