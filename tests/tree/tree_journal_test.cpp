// The journal a killed paste, undo or redo leaves beside the tree file: the
// next change of that tree brings the files it noted in line with the tree
// file, and the journal goes.
#include "tree/tree_fixture.h"

#include "tree/tree_journal.h"

#include <QDir>

namespace {

class TreeJournal : public CTreeTest {
protected:
    // A journal line for a file of the library folder, as the module names it.
    QByteArray Line(const char* kind, const std::string& name, const std::string& from = std::string()) {
        QByteArray line =
            QByteArray(kind) + ' ' + QByteArray::fromStdString(WinPath("lib/" + name)).toPercentEncoding();
        if (!from.empty())
            line += ' ' + QByteArray::fromStdString(WinPath("lib/" + from)).toPercentEncoding();
        return line + '\n';
    }

    QStringList Trash() const {
        return QDir(QString::fromStdString(Path("home/.local/share/Trash/files"))).entryList(QDir::Files);
    }
};

} // namespace

TEST_F(TreeJournal, TheNextChangeFinishesOrTakesBackWhatAKilledOperationNoted) {
    // The standard tree names Pump.xml, Valve.xml and Lost.xml.
    MakeStandardLibrary();
    WriteText("lib/# (2) of Pump.xml", "a copy no tree names");
    WriteText("lib/Coming.xml", "back from the trash, no tree names it");
    WriteText("lib/Gate.xml", "renamed from Valve.xml, which the tree still names");
    QFile::remove(QString::fromStdString(Path("lib/Valve.xml")));
    WriteText("lib/Cut.xml", "noted on a line cut short");
    WriteText("lib/MASTER.jnl", "halvo-journal 1\n" + Line("made", "# (2) of Pump.xml") +
                                    Line("made", "Pump.xml") + Line("leaving", "Spare.xml") +
                                    Line("coming", "Coming.xml") + Line("renamed", "Gate.xml", "Valve.xml") +
                                    Line("made", "Cut.xml").chopped(1));
    CHalvoCtrl* tree = Load();
    // Hidden from the listing, like a lock.
    EXPECT_EQ(Listed("MASTER"), nullptr);
    ASSERT_NE(Listed("# (2) of Pump"), nullptr);

    ASSERT_EQ(tree->DoRemove(Item("PID Library/Valves/Sub")), 1);
    EXPECT_FALSE(FileExists("lib/MASTER.jnl"));
    EXPECT_FALSE(FileExists("lib/# (2) of Pump.xml")) << "an orphan copy is removed";
    EXPECT_EQ(ReadText("lib/Pump.xml"), "lib/Pump.xml") << "a copy the tree names stays";
    EXPECT_FALSE(FileExists("lib/Spare.xml"));
    EXPECT_FALSE(FileExists("lib/Coming.xml"));
    EXPECT_EQ(Trash(), (QStringList{"Coming.xml", "Spare.xml"}))
        << "files that were the user's go to the trash";
    EXPECT_FALSE(FileExists("lib/Gate.xml"));
    EXPECT_EQ(ReadText("lib/Valve.xml"), "renamed from Valve.xml, which the tree still names");
    EXPECT_TRUE(FileExists("lib/Cut.xml"));
    // The window shows the folder as it is now.
    EXPECT_EQ(Listed("# (2) of Pump"), nullptr);
    EXPECT_EQ(Listed("Spare"), nullptr);
    EXPECT_NE(Listed("Valve"), nullptr);
    EXPECT_EQ(Item("PID Library/Valves/Sub"), nullptr);
}

TEST_F(TreeJournal, AJournalOfThisProcessStillAtWorkIsLeftAlone) {
    MakeStandardLibrary();
    WriteText("lib/# (2) of Pump.xml", "a copy being made");
    CHalvoCtrl* tree = Load();
    {
        // Another window's paste, with its first copy noted.
        CTreeJournal journal(WinPath("lib/MASTER.tbl"));
        journal.Note(CJournalKind::Made, WinPath("lib/# (2) of Pump.xml"));
        ASSERT_TRUE(FileExists("lib/MASTER.jnl"));
        ASSERT_EQ(tree->DoRemove(Item("PID Library/Valves/Sub")), 1);
        EXPECT_TRUE(FileExists("lib/# (2) of Pump.xml"));
        EXPECT_TRUE(FileExists("lib/MASTER.jnl"));
    }
    EXPECT_FALSE(FileExists("lib/MASTER.jnl")) << "the operation ended";
}

TEST_F(TreeJournal, TwoOperationsOfThisProcessShareTheJournal) {
    MakeStandardLibrary();
    const std::string tree = WinPath("lib/MASTER.tbl");
    auto first = std::make_unique<CTreeJournal>(tree);
    first->Note(CJournalKind::Made, WinPath("lib/a.xml"));
    {
        CTreeJournal second(tree);
        second.Note(CJournalKind::Leaving, WinPath("lib/b.xml"));
        first->Note(CJournalKind::Made, WinPath("lib/c.xml"));
    }
    bool found = false;
    const std::vector<CJournalEntry> entries = CTreeJournal::Read(tree, &found);
    ASSERT_TRUE(found) << "the first operation is still at work";
    std::vector<std::string> paths;
    for (const CJournalEntry& entry : entries)
        paths.push_back(entry.path);
    EXPECT_EQ(paths,
              (std::vector<std::string>{WinPath("lib/a.xml"), WinPath("lib/b.xml"), WinPath("lib/c.xml")}));
    first.reset();
    EXPECT_FALSE(FileExists("lib/MASTER.jnl"));
}
