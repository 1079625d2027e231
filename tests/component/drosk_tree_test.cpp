#include "common/test_env.h"
#include "component_test_util.h"

#include "common/read_only_folder.h"
#include "platform/file_system.h"

#include <halvo/component.h>

#include <QFile>

#include <array>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class DroskTreeTest : public CTestEnv {};

// Root "Lib" with categories A (two files) and B (one sub-category with a file).
struct SampleTree {
    unsigned long long root, a, a1, a2, b, b1, b1x;
};

SampleTree Build(CDroskTree& tree) {
    SampleTree s{};
    s.root = tree.Insert(MakeNode(DroskNodeCategory, "Lib", "Lib"), 0, 0);
    s.a = tree.Insert(MakeNode(DroskNodeCategory, "A", "A"), s.root, 0);
    s.a1 = tree.Insert(MakeNode(DroskNodeFile, "Pump one", "a1.xml", "P_CENTRIF"), s.a, 0);
    s.a2 = tree.Insert(MakeNode(DroskNodeFile, "Pump two", "a2.xml", "P_"), s.a, 0);
    s.b = tree.Insert(MakeNode(DroskNodeCategory, "B", "B"), s.root, 0);
    s.b1 = tree.Insert(MakeNode(DroskNodeCategory, "B1", "B1"), s.b, 0);
    s.b1x = tree.Insert(MakeNode(DroskNodeFile, "x", "x.xml"), s.b1, 0);
    return s;
}

const char* const kSampleDescription = "1|Lib|Lib|\n"
                                       "  1|A|A|\n"
                                       "    2|Pump one|a1.xml|P_CENTRIF\n"
                                       "    2|Pump two|a2.xml|P_\n"
                                       "  1|B|B|\n"
                                       "    1|B1|B1|\n"
                                       "      2|x|x.xml|\n";

TEST_F(DroskTreeTest, WalkParentsAndTopLevel) {
    CDroskTree tree;
    EXPECT_EQ(tree.GetRoot(), 0u);
    const SampleTree s = Build(tree);
    EXPECT_EQ(tree.GetRoot(), s.root);
    EXPECT_EQ(DescribeTree(tree), kSampleDescription);
    EXPECT_EQ(tree.GetParent(s.b1x), s.b1);
    EXPECT_EQ(tree.GetParent(s.b1), s.b);
    EXPECT_EQ(tree.GetParent(s.root), 0u);

    // Another top-level node goes after the root; the root stays the root.
    const unsigned long long files = tree.Insert(MakeNode(DroskNodeCategory, "All files", "All files"), 0, 0);
    EXPECT_EQ(tree.GetRoot(), s.root);
    EXPECT_EQ(tree.GetFirstChild(0), s.root);
    EXPECT_EQ(tree.GetNextSibling(s.root), files);
    EXPECT_EQ(tree.GetParent(files), 0u);
    const unsigned long long listed = tree.Insert(MakeNode(DroskNodeFile, "a1.xml", "a1.xml"), files, 0);
    EXPECT_EQ(tree.GetParent(listed), files);

    // A parent that is no node of this tree takes nothing.
    EXPECT_EQ(tree.Insert(MakeNode(DroskNodeFile, "y"), 987654321, 0), 0u);

    // `after` places the node behind a sibling.
    const unsigned long long mid = tree.Insert(MakeNode(DroskNodeFile, "mid", "mid.xml"), s.a, s.a1);
    EXPECT_EQ(tree.GetNextSibling(s.a1), mid);
    EXPECT_EQ(tree.GetNextSibling(mid), s.a2);
    // ... but only a sibling: otherwise it is appended.
    const unsigned long long last = tree.Insert(MakeNode(DroskNodeFile, "last", "last.xml"), s.a, s.b1x);
    EXPECT_EQ(tree.GetNextSibling(s.a2), last);

    // In front of the first child, and as the only child of an empty category.
    const unsigned long long front =
        tree.Insert(MakeNode(DroskNodeFile, "front", "front.xml"), s.a, DROSK_TREE_INSERT_FIRST);
    EXPECT_EQ(tree.GetFirstChild(s.a), front);
    EXPECT_EQ(tree.GetNextSibling(front), s.a1);
    const unsigned long long empty = tree.Insert(MakeNode(DroskNodeCategory, "E", "E"), s.root, 0);
    const unsigned long long only =
        tree.Insert(MakeNode(DroskNodeFile, "only", "only.xml"), empty, DROSK_TREE_INSERT_FIRST);
    EXPECT_EQ(tree.GetFirstChild(empty), only);
    EXPECT_EQ(tree.GetNextSibling(only), 0u);
    const unsigned long long after = tree.Insert(MakeNode(DroskNodeFile, "next", "next.xml"), empty, 0);
    EXPECT_EQ(tree.GetNextSibling(only), after);
}

TEST_F(DroskTreeTest, NodeContentAndStaleHandles) {
    CDroskTree tree;
    const SampleTree s = Build(tree);
    CDroskTreeNode n = tree.GetNodeItem(s.a1);
    EXPECT_STREQ(n.GetEquipCode(), "P_CENTRIF");
    n.SetDisplayName("Renamed");
    EXPECT_STREQ(tree.GetNodeItem(s.a1).GetDisplayName(), "Pump one"); // a copy
    EXPECT_EQ(tree.SetNodeItem(s.a1, n), 1);
    EXPECT_STREQ(tree.GetNodeItem(s.a1).GetDisplayName(), "Renamed");

    // Deleting a category takes its subtree; its handles go stale.
    EXPECT_EQ(tree.Delete(s.b), 1);
    for (unsigned long long h : {s.b, s.b1, s.b1x}) {
        EXPECT_FALSE(tree.IsValid(h));
        EXPECT_EQ(tree.GetFirstChild(h), 0u);
        EXPECT_EQ(tree.GetNextSibling(h), 0u);
        EXPECT_EQ(tree.GetParent(h), 0u);
        EXPECT_EQ(tree.GetNodeItem(h).GetNodeType(), DroskNodeNone);
        EXPECT_EQ(tree.SetNodeItem(h, n), 0);
        EXPECT_EQ(tree.Delete(h), 0);
        EXPECT_EQ(tree.Insert(n, h, 0), 0u);
    }
    EXPECT_EQ(tree.GetNextSibling(s.a), 0u);
    EXPECT_EQ(tree.Delete(s.a1), 1);
    EXPECT_EQ(tree.GetFirstChild(s.a), s.a2);
    EXPECT_FALSE(tree.IsValid(0));

    // Handles are never reused, neither after a delete nor after emptying.
    std::set<unsigned long long> seen{s.root, s.a, s.a1, s.a2, s.b, s.b1, s.b1x};
    for (int i = 0; i < 50; ++i) {
        const unsigned long long h = tree.Insert(n, s.a, 0);
        EXPECT_TRUE(seen.insert(h).second);
        if (i % 2)
            tree.Delete(h);
    }
    tree.DeleteTree();
    EXPECT_EQ(tree.GetRoot(), 0u);
    EXPECT_FALSE(tree.IsValid(s.root));
    const SampleTree again = Build(tree);
    for (unsigned long long h : {again.root, again.a, again.a1, again.a2, again.b, again.b1, again.b1x})
        EXPECT_TRUE(seen.insert(h).second);
    EXPECT_EQ(DescribeTree(tree), kSampleDescription);
}

// A node keeps its three texts whatever their lengths and the order they
// are set in, also when one is set from another of the same node.
TEST_F(DroskTreeTest, NodeTextsWhateverTheirLengthsAndOrder) {
    const std::string longText(70, 'L');
    const std::vector<std::array<std::string, 3>> texts = {
        {"Drawing 12345", "Drawing-12345.xml", "P_CENT"},
        {"", "", ""},
        {longText, "k.xml", ""},
        {"n", longText + "2", "e"},
        {"Drawing 12345 of a longer name", "Drawing-12345.xml", "P_CENTRIFUGAL"},
        // Around the room the node keeps its texts in: 41, 43 and 44 bytes with their ends.
        {"Drawing 123456", "Drawing-123456.xml", "P_CENT"},
        {"Drawing 1234567", "Drawing-1234567.xml", "P_CENT"},
        {"Drawing 12345678", "Drawing-1234567.xml", "P_CENT"},
    };
    const std::array<int, 3> orders[] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
    for (const auto& before : texts) {
        for (const auto& after : texts) {
            for (const auto& order : orders) {
                CDroskTreeNode node;
                node.SetNodeType(DroskNodeFile);
                for (const auto* values : {&before, &after}) {
                    for (const int which : order) {
                        const char* text = (*values)[static_cast<size_t>(which)].c_str();
                        if (which == 0)
                            node.SetDisplayName(text);
                        else if (which == 1)
                            node.SetKey(text);
                        else
                            node.SetEquipCode(text);
                    }
                }
                EXPECT_EQ(node.GetDisplayName(), after[0]);
                EXPECT_EQ(node.GetKey(), after[1]);
                EXPECT_EQ(node.GetEquipCode(), after[2]);
                EXPECT_EQ(node.GetNodeType(), DroskNodeFile);
                CDroskTreeNode copy(node);
                CDroskTreeNode moved(std::move(node));
                node = copy;
                node = std::move(moved);
                copy = copy;
                for (const CDroskTreeNode* n : {&node, &copy}) {
                    EXPECT_EQ(n->GetDisplayName(), after[0]);
                    EXPECT_EQ(n->GetKey(), after[1]);
                    EXPECT_EQ(n->GetEquipCode(), after[2]);
                }
                // From its own texts.
                node.SetKey(node.GetDisplayName());
                node.SetEquipCode(node.GetKey() + (after[0].empty() ? 0 : 1));
                EXPECT_EQ(node.GetKey(), after[0]);
                EXPECT_EQ(node.GetEquipCode(), after[0].empty() ? "" : after[0].substr(1));
                node.SetDisplayName(nullptr);
                EXPECT_STREQ(node.GetDisplayName(), "");
                EXPECT_EQ(node.GetKey(), after[0]);
                // All three at once, also from its own texts.
                node.SetTexts(before[0].c_str(), before[1].c_str(), before[2].c_str());
                node.SetTexts(node.GetEquipCode(), node.GetDisplayName(), nullptr);
                EXPECT_EQ(node.GetDisplayName(), before[2]);
                EXPECT_EQ(node.GetKey(), before[0]);
                EXPECT_STREQ(node.GetEquipCode(), "");
            }
        }
    }
}

// Trees far larger than a few nodes keep their order and handles.
TEST_F(DroskTreeTest, LargeTreesKeepOrderAndHandles) {
    CDroskTree tree;
    const unsigned long long root = tree.Insert(MakeNode(DroskNodeCategory, "Lib"), 0, 0);
    std::vector<unsigned long long> categories;
    std::vector<unsigned long long> files;
    for (int c = 0; c < 30; ++c)
        categories.push_back(
            tree.Insert(MakeNode(DroskNodeCategory, ("C" + std::to_string(c)).c_str()), root, 0));
    for (int f = 0; f < 3000; ++f) {
        const std::string key = "file " + std::to_string(f) + ".xml";
        files.push_back(tree.Insert(MakeNode(DroskNodeFile, key.c_str(), key.c_str(), "P_X"),
                                    categories[static_cast<size_t>(f % 30)], 0));
    }
    for (int f = 0; f < 3000; f += 7)
        ASSERT_EQ(tree.Delete(files[static_cast<size_t>(f)]), 1);
    int count = 0;
    for (size_t c = 0; c < categories.size(); ++c) {
        int expected = static_cast<int>(c);
        for (unsigned long long h = tree.GetFirstChild(categories[c]); h; h = tree.GetNextSibling(h)) {
            while (expected % 7 == 0)
                expected += 30;
            EXPECT_EQ(h, files[static_cast<size_t>(expected)]);
            EXPECT_EQ(tree.GetParent(h), categories[c]);
            EXPECT_EQ(std::string(tree.GetNodeItem(h).GetKey()), "file " + std::to_string(expected) + ".xml");
            expected += 30;
            ++count;
        }
    }
    EXPECT_EQ(count, 3000 - 429);
    const std::string path = Path("large.tbl");
    ASSERT_EQ(tree.SaveTree(path.c_str()), 1);
    CDroskTree loaded;
    ASSERT_EQ(loaded.CreateTree(path.c_str()), 1);
    EXPECT_EQ(DescribeTree(loaded), DescribeTree(tree));
}

TEST_F(DroskTreeTest, DeletingTheRootLeavesNoRoot) {
    CDroskTree tree;
    const SampleTree s = Build(tree);
    const unsigned long long files = tree.Insert(MakeNode(DroskNodeCategory, "All files"), 0, 0);
    EXPECT_EQ(tree.Delete(s.root), 1);
    EXPECT_EQ(tree.GetRoot(), 0u);
    EXPECT_EQ(tree.GetFirstChild(0), files);
    EXPECT_EQ(tree.SaveTree(Path("t.tbl").c_str()), 0);
    EXPECT_FALSE(FileExists("t.tbl"));
}

TEST_F(DroskTreeTest, SavesOnlyTheRootSubtreeAndLoadsItBack) {
    CDroskTree tree;
    const SampleTree s = Build(tree);
    const unsigned long long files = tree.Insert(MakeNode(DroskNodeCategory, "All files", "All files"), 0, 0);
    tree.Insert(MakeNode(DroskNodeFile, "a1.xml", "a1.xml"), files, 0);
    ASSERT_EQ(tree.SaveTree(WinPath("MASTER.tbl").c_str()), 1);

    CDroskTree loaded;
    ASSERT_EQ(loaded.CreateTree(WinPath("master.TBL").c_str()), 1);
    EXPECT_EQ(DescribeTree(loaded), kSampleDescription);
    EXPECT_EQ(loaded.GetNextSibling(loaded.GetRoot()), 0u);
    EXPECT_NE(loaded.GetRoot(), 0u);
    (void)s;

    // One node a line, so that a change shows as a change of its line.
    const QByteArray bytes = ReadText("MASTER.tbl");
    EXPECT_EQ(bytes.count('\n'), 1 + 7 + 4 + 1); // header, 7 nodes, 4 categories closed, the end
    EXPECT_TRUE(bytes.startsWith("{\"format\":\"halvo-tree\",\"version\":1,\"root\":\n"));

    // Reloading replaces the tree; a later failed load leaves it empty.
    EXPECT_EQ(loaded.CreateTree(WinPath("MASTER.tbl").c_str()), 1);
    EXPECT_EQ(DescribeTree(loaded), kSampleDescription);
    EXPECT_EQ(loaded.CreateTree(WinPath("missing.tbl").c_str()), 0);
    EXPECT_EQ(loaded.GetRoot(), 0u);
    EXPECT_EQ(loaded.GetFirstChild(0), 0u);
}

TEST_F(DroskTreeTest, TextsSurviveSavingWhateverTheyHold) {
    const std::string odd[] = {
        "quote \" backslash \\ slash /",
        "line\nfeed\ttab\r\x01\x1f",
        "UTF-8 \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
        std::string(5000, 'x'),
        "",
        "{\"name\":\"trick\"},",
    };
    CDroskTree tree;
    const unsigned long long root = tree.Insert(MakeNode(DroskNodeCategory, "root"), 0, 0);
    for (const std::string& text : odd)
        tree.Insert(MakeNode(DroskNodeFile, text.c_str(), text.c_str(), text.c_str()), root, 0);
    ASSERT_EQ(tree.SaveTree(Path("t.tbl").c_str()), 1);
    CDroskTree loaded;
    ASSERT_EQ(loaded.CreateTree(Path("t.tbl").c_str()), 1);
    EXPECT_EQ(DescribeTree(loaded), DescribeTree(tree));

    // 8-bit text that is not UTF-8 is kept as Latin-1; the file stays readable.
    CDroskTree latin;
    latin.Insert(MakeNode(DroskNodeCategory, "caf\xe9"), 0, 0);
    ASSERT_EQ(latin.SaveTree(Path("l.tbl").c_str()), 1);
    ASSERT_EQ(loaded.CreateTree(Path("l.tbl").c_str()), 1);
    EXPECT_STREQ(loaded.GetNodeItem(loaded.GetRoot()).GetDisplayName(), "caf\xc3\xa9");
}

TEST_F(DroskTreeTest, HandWrittenFilesLoad) {
    // Other white space, fields in other order, children omitted or empty,
    // unknown fields and node types.
    WriteText("hand.tbl", "{ \"version\" : 1, \"format\" : \"halvo-tree\",\n"
                          "  \"root\" : { \"name\" : \"R\", \"type\" : 1, \"children\" : [\n"
                          "     { \"type\": 2, \"key\": \"k.xml\", \"name\": \"K\", \"note\": [1, {}] },\n"
                          "     { \"type\": 1, \"name\": \"Empty\", \"children\": [] },\n"
                          "     { \"type\": 7, \"name\": \"Odd\" } ] } }");
    CDroskTree tree;
    ASSERT_EQ(tree.CreateTree(Path("hand.tbl").c_str()), 1);
    EXPECT_EQ(DescribeTree(tree), "1|R||\n  2|K|k.xml|\n  1|Empty||\n  0|Odd||\n");
}

TEST_F(DroskTreeTest, DeepTreesSaveWhenTheyCanBeReadBack) {
    CDroskTree tree;
    unsigned long long node = tree.Insert(MakeNode(DroskNodeCategory, "0"), 0, 0);
    for (int i = 1; i < 1000; ++i)
        node = tree.Insert(MakeNode(DroskNodeCategory, std::to_string(i).c_str()), node, 0);
    ASSERT_EQ(tree.SaveTree(Path("deep.tbl").c_str()), 1);
    CDroskTree loaded;
    ASSERT_EQ(loaded.CreateTree(Path("deep.tbl").c_str()), 1);
    EXPECT_EQ(CountNodes(loaded), 1000);

    // Far deeper than any library: refused, the old file stays.
    const QByteArray before = ReadText("deep.tbl");
    for (int i = 1000; i < 100000; ++i)
        node = tree.Insert(MakeNode(DroskNodeCategory, "d"), node, 0);
    EXPECT_EQ(tree.SaveTree(Path("deep.tbl").c_str()), 0);
    EXPECT_EQ(ReadText("deep.tbl"), before);
    // Deleting the deep chain needs no deep recursion either.
    EXPECT_EQ(tree.Delete(tree.GetRoot()), 1);
    EXPECT_EQ(tree.GetFirstChild(0), 0u);
}

} // namespace

TEST_F(DroskTreeTest, KnowsWhetherTheFileIsStillTheOneItReadOrWrote) {
    CDroskTree mine;
    // A file that is not there yet stays current until someone makes it.
    EXPECT_EQ(mine.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 0);
    EXPECT_EQ(mine.CreateTree(Path("MASTER.tbl").c_str()), 0);
    EXPECT_EQ(mine.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 1);
    EXPECT_EQ(mine.IsTreeFileCurrent(Path("OTHER.tbl").c_str()), 0);

    CDroskTree theirs;
    Build(theirs);
    ASSERT_EQ(theirs.SaveTree(Path("MASTER.tbl").c_str()), 1);
    EXPECT_EQ(mine.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 0);
    EXPECT_EQ(theirs.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 1);

    ASSERT_EQ(mine.CreateTree(Path("MASTER.tbl").c_str()), 1);
    EXPECT_EQ(mine.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 1);
    mine.Insert(MakeNode(DroskNodeCategory, "C"), mine.GetRoot(), 0);
    ASSERT_EQ(mine.SaveTree(Path("MASTER.tbl").c_str()), 1);
    // Its own save keeps it current; the other tree now reads an old file.
    EXPECT_EQ(mine.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 1);
    EXPECT_EQ(theirs.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 0);
    mine.DeleteTree();
    EXPECT_EQ(mine.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 0);
}

TEST_F(DroskTreeTest, AChangeInTheSameClockTickIsSeen) {
    CDroskTree tree;
    Build(tree);
    ASSERT_EQ(tree.SaveTree(Path("MASTER.tbl").c_str()), 1);
    ASSERT_EQ(tree.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 1);
    // Another editor writes the file in place at once, as long as before:
    // its write moves the time the save set.
    QByteArray bytes = ReadText("MASTER.tbl");
    const int at = bytes.indexOf("Pump one");
    ASSERT_GE(at, 0);
    bytes.replace(at, 8, "Pump 1st");
    {
        QFile file(QString::fromStdString(Path("MASTER.tbl")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    EXPECT_EQ(tree.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 0);

    // A file read right after another editor wrote it, rewritten in place
    // as long as before with its time put back: only the content tells.
    ASSERT_EQ(tree.CreateTree(Path("MASTER.tbl").c_str()), 1);
    ASSERT_EQ(tree.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 1);
    RewriteKeepingSizeAndTime("MASTER.tbl", "Pump 1st", "Pump one");
    EXPECT_EQ(tree.IsTreeFileCurrent(Path("MASTER.tbl").c_str()), 0);
}

TEST_F(DroskTreeTest, LockIsTheLockFileBesideTheTreeFile) {
    CDroskTree tree;
    EXPECT_EQ(tree.LockTree(Path("MASTER.tbl").c_str()), 1);
    EXPECT_TRUE(FileExists("MASTER.lck"));
    EXPECT_EQ(tree.LockTree(Path("MASTER.tbl").c_str()), 1);
    tree.UnlockTree();
    EXPECT_FALSE(FileExists("MASTER.lck"));
    EXPECT_EQ(tree.LockTree(nullptr), 0);

    MakeFolder("ro");
    CReadOnlyFolder readOnly(Path("ro"));
    if (!readOnly.IsReadOnly())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    EXPECT_EQ(tree.LockTree(Path("ro/MASTER.tbl").c_str()), 0);
}

namespace {

// The root's subtree of one tree copied into another.
void CopyInto(const CDroskTree& from, unsigned long long node, CDroskTree& to, unsigned long long parent) {
    const unsigned long long copy = to.Insert(from.GetNodeItem(node), parent, 0);
    for (unsigned long long child = from.GetFirstChild(node); child; child = from.GetNextSibling(child))
        CopyInto(from, child, to, copy);
}

// The file a fresh tree with the same nodes writes, whole.
QByteArray WrittenWhole(const CDroskTree& tree, const std::string& path) {
    CDroskTree fresh;
    CopyInto(tree, tree.GetRoot(), fresh, 0);
    EXPECT_EQ(fresh.SaveTree(path.c_str()), 1);
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(DroskTreeTest, EverySaveAfterChangesWritesWhatTheWholeTreeWrites) {
    // Saves take the text of what did not change from the version saved
    // before; whatever changed in between, the file is the one a save of the
    // whole tree makes.
    CDroskTree tree;
    std::vector<unsigned long long> nodes{tree.Insert(MakeNode(DroskNodeCategory, "Lib", "Lib"), 0, 0)};
    for (int c = 0; c < 12; ++c) {
        const auto category =
            tree.Insert(MakeNode(DroskNodeCategory, ("C" + std::to_string(c)).c_str()), nodes[0], 0);
        nodes.push_back(category);
        for (int f = 0; f < 4; ++f)
            nodes.push_back(tree.Insert(MakeNode(DroskNodeFile, "Pump \"x\"",
                                                 ("f" + std::to_string(c * 10 + f) + ".xml").c_str(), "P_C"),
                                        category, 0));
    }
    const std::string path = Path("MASTER.tbl");
    ASSERT_EQ(tree.SaveTree(path.c_str()), 1);
    std::mt19937 random(15);
    const auto pick = [&]() -> unsigned long long {
        for (;;) {
            const unsigned long long node = nodes[random() % nodes.size()];
            if (tree.IsValid(node))
                return node;
        }
    };
    for (int step = 0; step < 300; ++step) {
        const int what = static_cast<int>(random() % 6);
        const unsigned long long node = pick();
        if (what == 0) {
            CDroskTreeNode changed = tree.GetNodeItem(node);
            changed.SetDisplayName(("renamed " + std::to_string(step)).c_str());
            tree.SetNodeItem(node, changed);
        } else if (what == 1 || what == 2) {
            // Under a file too (hand-made trees have such): last, first or after a child.
            const unsigned long long after = what == 2       ? tree.GetFirstChild(node)
                                             : step % 2 == 0 ? DROSK_TREE_INSERT_FIRST
                                                             : 0;
            nodes.push_back(tree.Insert(MakeNode(DroskNodeFile, "new", ("n" + std::to_string(step)).c_str()),
                                        node, after));
        } else if (what == 3 && node != tree.GetRoot()) {
            tree.Delete(node);
        } else if (what == 4 && node != tree.GetRoot()) {
            // A last child goes: its parent's text closes differently.
            const unsigned long long parent = tree.GetParent(node);
            unsigned long long last = tree.GetFirstChild(parent);
            while (tree.GetNextSibling(last))
                last = tree.GetNextSibling(last);
            tree.Delete(last);
        }
        // Some steps make several changes before the next save; what 5 saves unchanged.
        if (random() % 3 == 0)
            continue;
        ASSERT_EQ(tree.SaveTree(path.c_str()), 1) << step;
        ASSERT_EQ(ReadText("MASTER.tbl"), WrittenWhole(tree, Path("whole.tbl"))) << step;
    }
    // Loaded back, it is the tree.
    CDroskTree loaded;
    ASSERT_EQ(loaded.CreateTree(path.c_str()), 1);
    EXPECT_EQ(DescribeTree(loaded), DescribeTree(tree));
}

TEST_F(DroskTreeTest, TheFirstSaveAfterALoadTakesTheTextOfWhatDidNotChange) {
    // A file laid out by hand: the first save after its load keeps the text
    // of every node that did not change (an unknown field of a sibling shows
    // it), where the walk can map the file. A file it cannot map (a key
    // spelled with an escape, a second "children") is written whole. Either
    // way the file read back is the tree.
    struct Case {
        const char* name;
        const char* text;
        bool keepsText;
    };
    const Case cases[] = {
        {"laid out by hand",
         "{ \"version\" : 1, \"format\" : \"halvo-tree\",\r\n"
         "  \"root\" : { \"name\" : \"R\", \"type\" : 1, \"children\" : [\r\n"
         "     { \"type\": 2, \"key\": \"k.xml\", \"name\": \"K\", \"note\": [1, {\"x\": \"}]\"}] } ,\n"
         "     { \"type\": 1, \"name\": \"Sub\", \"children\": [ "
         "{\"type\":2,\"name\":\"L\",\"key\":\"l.xml\"} ] },\n"
         "     { \"type\": 1, \"name\": \"Empty\", \"children\": [] }, {\"type\":7,\"name\":\"Odd\"} ] } }",
         true},
        {"a key spelled with an escape",
         "{\"format\":\"halvo-tree\",\"version\":1,\"root\":{\"type\":1,\"name\":\"R\",\"children\":[\n"
         "{\"type\":2,\"name\":\"K\",\"key\":\"k.xml\",\"note\":[1,{\"x\":\"}]\"}]},\n"
         "{\"type\":1,\"name\":\"Sub\",\"childr\\u0065n\":[{\"type\":2,\"name\":\"L\",\"key\":\"l.xml\"}]},\n"
         "{\"type\":1,\"name\":\"Empty\"},{\"type\":7,\"name\":\"Odd\"}]}}",
         false},
        {"a second root",
         "{\"format\":\"halvo-tree\",\"version\":1,\"root\":{\"type\":1,\"name\":\"R\",\"children\":[\n"
         "{\"type\":2,\"name\":\"K\",\"key\":\"k.xml\",\"note\":[1,{\"x\":\"}]\"}]},\n"
         "{\"type\":1,\"name\":\"Sub\",\"children\":[{\"type\":2,\"name\":\"L\",\"key\":\"l.xml\"}]},\n"
         "{\"type\":1,\"name\":\"Empty\"},{\"type\":7,\"name\":\"Odd\"}]},\n"
         "\"root\":{\"type\":1,\"name\":\"Other\"}}",
         false},
        {"a second children",
         "{\"format\":\"halvo-tree\",\"version\":1,\"root\":{\"type\":1,\"name\":\"R\",\"children\":[\n"
         "{\"type\":2,\"name\":\"K\",\"key\":\"k.xml\",\"note\":[1,{\"x\":\"}]\"}]},\n"
         "{\"type\":1,\"name\":\"Sub\",\"children\":[{\"type\":2,\"name\":\"Gone\"}],"
         "\"children\":[{\"type\":2,\"name\":\"L\",\"key\":\"l.xml\"}]},\n"
         "{\"type\":1,\"name\":\"Empty\"},{\"type\":7,\"name\":\"Odd\"}]}}",
         false},
    };
    const std::string path = Path("MASTER.tbl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText("MASTER.tbl", c.text);
        WaitUntilSettled(path);
        CDroskTree tree;
        ASSERT_EQ(tree.CreateTree(path.c_str()), 1);
        ASSERT_EQ(DescribeTree(tree),
                  "1|R||\n  2|K|k.xml|\n  1|Sub||\n    2|L|l.xml|\n  1|Empty||\n  0|Odd||\n");
        // Every node given its own content again (as a control does while
        // it loads), then one file renamed.
        unsigned long long leaf = 0;
        for (const unsigned long long node : AllNodes(tree)) {
            tree.SetNodeItem(node, tree.GetNodeItem(node));
            if (std::string(tree.GetNodeItem(node).GetDisplayName()) == "L")
                leaf = node;
        }
        ASSERT_NE(leaf, 0u);
        CDroskTreeNode renamed = tree.GetNodeItem(leaf);
        renamed.SetDisplayName("L2");
        tree.SetNodeItem(leaf, renamed);
        ASSERT_EQ(tree.SaveTree(path.c_str()), 1);

        const QByteArray saved = ReadText("MASTER.tbl");
        EXPECT_EQ(saved.contains("\"note\": [1, {\"x\": \"}]\"}]") ||
                      saved.contains("\"note\":[1,{\"x\":\"}]\"}]"),
                  c.keepsText);
        if (!c.keepsText) {
            EXPECT_EQ(saved, WrittenWhole(tree, Path("whole.tbl")));
        }
        CDroskTree loaded;
        ASSERT_EQ(loaded.CreateTree(path.c_str()), 1);
        EXPECT_EQ(DescribeTree(loaded), DescribeTree(tree));
        EXPECT_EQ(DescribeTree(loaded),
                  "1|R||\n  2|K|k.xml|\n  1|Sub||\n    2|L2|l.xml|\n  1|Empty||\n  0|Odd||\n");
    }
}

TEST_F(DroskTreeTest, AFileTheTreeWroteSavesAfterItsLoadAsTheWholeTreeWrites) {
    // Loaded afresh, then changed (or not): the first save is the file a
    // save of the whole tree makes.
    const std::string path = Path("MASTER.tbl");
    const std::vector<std::pair<const char*, std::function<void(CDroskTree&)>>> edits = {
        {"nothing", [](CDroskTree&) {}},
        {"a rename deep down",
         [](CDroskTree& t) {
             const unsigned long long b1 = t.GetFirstChild(t.GetNextSibling(t.GetFirstChild(t.GetRoot())));
             CDroskTreeNode node = t.GetNodeItem(t.GetFirstChild(b1));
             node.SetDisplayName("renamed \"x\"");
             t.SetNodeItem(t.GetFirstChild(b1), node);
         }},
        {"a new first and last child",
         [](CDroskTree& t) {
             t.Insert(MakeNode(DroskNodeCategory, "First"), t.GetRoot(), DROSK_TREE_INSERT_FIRST);
             t.Insert(MakeNode(DroskNodeFile, "Last", "last.xml"), t.GetRoot(), 0);
         }},
        {"a category's last file and another category gone",
         [](CDroskTree& t) {
             const unsigned long long a = t.GetFirstChild(t.GetRoot());
             t.Delete(t.GetNextSibling(t.GetFirstChild(a)));
             t.Delete(t.GetNextSibling(a));
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        CDroskTree written;
        Build(written);
        ASSERT_EQ(written.SaveTree(path.c_str()), 1);
        WaitUntilSettled(path);
        CDroskTree tree;
        ASSERT_EQ(tree.CreateTree(path.c_str()), 1);
        edit(tree);
        ASSERT_EQ(tree.SaveTree(path.c_str()), 1);
        EXPECT_EQ(ReadText("MASTER.tbl"), WrittenWhole(tree, Path("whole.tbl")));
    }
}

TEST_F(DroskTreeTest, ASaveAfterTheFileWasWrittenBehindItsBackTakesNothingOfIt) {
    // The file as the tree wrote it, or as it read it.
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "after its load" : "after its save");
        CDroskTree written;
        Build(written);
        ASSERT_EQ(written.SaveTree(Path("MASTER.tbl").c_str()), 1);
        CDroskTree read;
        if (loaded) {
            WaitUntilSettled(Path("MASTER.tbl"));
            ASSERT_EQ(read.CreateTree(Path("MASTER.tbl").c_str()), 1);
        }
        CDroskTree& tree = loaded ? read : written;
        // Another editor rewrites the file in place, keeping its size.
        RewriteKeepingSizeAndTime("MASTER.tbl", "Pump two", "Pump 2nd");
        // The last node, x, in either tree.
        unsigned long long x = tree.GetRoot();
        for (unsigned long long next = x; next;) {
            x = next;
            next = tree.GetFirstChild(x);
            while (next && tree.GetNextSibling(next))
                next = tree.GetNextSibling(next);
        }
        CDroskTreeNode changed = tree.GetNodeItem(x);
        ASSERT_STREQ(changed.GetDisplayName(), "x");
        changed.SetDisplayName("y");
        tree.SetNodeItem(x, changed);
        ASSERT_EQ(tree.SaveTree(Path("MASTER.tbl").c_str()), 1);
        const QByteArray saved = ReadText("MASTER.tbl");
        EXPECT_EQ(saved, WrittenWhole(tree, Path("whole.tbl")));
        EXPECT_TRUE(saved.contains("Pump two"));
    }
}

TEST_F(DroskTreeTest, AWriteByAnotherProgramRightAfterASaveIsNeverTakenForThatSave) {
    // The moment a save's new version has its name, another program rewrites
    // the file in place, as long as before but laid out otherwise (its time
    // moving, or put back). A later save takes no text of that version.
    const std::string path = Path("MASTER.tbl");
    for (const bool keepTime : {false, true}) {
        SCOPED_TRACE(keepTime ? "its time put back" : "its time moving");
        CDroskTree tree;
        const SampleTree s = Build(tree);
        ASSERT_EQ(tree.SaveTree(path.c_str()), 1);
        CDroskTreeNode changed = tree.GetNodeItem(s.a1);
        changed.SetDisplayName("Pump 1st");
        tree.SetNodeItem(s.a1, changed);
        bool written = false;
        CFileSystem::SetNamingHook([&](const QByteArray&) {
            if (written)
                return;
            written = true;
            QByteArray theirs = ReadText("MASTER.tbl");
            theirs.replace("\"key\":\"A\"", "\"key\":\"AA\"").replace("\"key\":\"B1\"", "\"key\":\"B\"");
            OverwriteInPlace("MASTER.tbl", theirs, keepTime);
        });
        const int saved = tree.SaveTree(path.c_str());
        CFileSystem::SetNamingHook(nullptr);
        ASSERT_EQ(saved, 1);
        ASSERT_TRUE(written);
        ASSERT_TRUE(ReadText("MASTER.tbl").contains("\"key\":\"AA\""));
        // Past the clock tick of their write, the next change is saved.
        WaitUntilSettled(path);
        changed = tree.GetNodeItem(s.b1x);
        changed.SetDisplayName("y");
        tree.SetNodeItem(s.b1x, changed);
        ASSERT_EQ(tree.SaveTree(path.c_str()), 1);
        CDroskTree loaded;
        EXPECT_EQ(loaded.CreateTree(path.c_str()), 1);
        EXPECT_EQ(ReadText("MASTER.tbl"), WrittenWhole(tree, Path("whole.tbl")));
    }
}
