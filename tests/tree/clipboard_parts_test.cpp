// The window-free pieces of the library trees' clipboard: the block, the
// shared data object, the registry of live controls and items, free names.
#include "common/test_env.h"
#include "tree/clipboard_block.h"
#include "tree/clipboard_registry.h"
#include "tree/paste_namer.h"

#include <QMimeData>
#include <QTreeWidget>

#include <memory>

// The expected hex can be traced by hand: 0x0102030405060708 goes out lowest byte first as 08 07
// up to 01, the item the same way, and -2 as a 32-bit two's complement number is fe ff ff ff. Four
// zero bytes then fill the block up, 8 + 8 + 4 + 4 = 24.
TEST(ClipboardBlock, LaysOutTwentyFourLittleEndianBytes) {
    CClipboardBlock block;
    block.m_sourceControl = 0x0102030405060708ull;
    block.m_sourceItem = 0x1112131415161718ull;
    block.m_nOperation = -2;
    const QByteArray bytes = block.Encode();
    ASSERT_EQ(bytes.size(), 24);
    const QByteArray expected = QByteArray::fromHex("0807060504030201"
                                                    "1817161514131211"
                                                    "feffffff"
                                                    "00000000");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    const auto back = CClipboardBlock::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_sourceControl, block.m_sourceControl);
    EXPECT_EQ(back->m_sourceItem, block.m_sourceItem);
    EXPECT_EQ(back->m_nOperation, -2);
}

TEST(ClipboardBlock, AnythingElseIsNoBlock) {
    QByteArray tail(24, '\0');
    // Offset 20 is the first byte behind the two handles and the operation (8 + 8 + 4). The length
    // is right here, so only the non-zero filler can make Decode refuse it; 23 and 25 miss the
    // length by one on either side.
    tail[20] = 1;
    for (const QByteArray& bytes : {QByteArray(), QByteArray(23, '\0'), QByteArray(25, '\0'), tail})
        EXPECT_FALSE(CClipboardBlock::Decode(bytes)) << bytes.toHex().constData();
}

TEST(ClipboardBlock, SharedObjectHoldsOneBlockUntilDeleted) {
    // The pointer starts out null: reading through it must find no block, and the first store must
    // create the object and set the pointer.
    QMimeData* shared = nullptr;
    EXPECT_FALSE(ClipboardRead(shared));

    ClipboardStore(shared, CClipboardBlock{1, 2, HALVO_CLIP_COPY});
    QMimeData* const first = shared;
    ASSERT_NE(first, nullptr);
    ClipboardStore(shared, CClipboardBlock{3, 4, HALVO_CLIP_CUT});
    EXPECT_EQ(shared, first) << "the object is emptied and reused, not replaced";
    EXPECT_EQ(shared->formats(), QStringList{QStringLiteral("HalvoClipboardFormat")});
    auto block = ClipboardRead(shared);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->m_sourceItem, 4u);
    EXPECT_EQ(block->m_nOperation, HALVO_CLIP_CUT);

    // The caller owns the returned copy, hence the unique_ptr. It carries the block stored last,
    // {3, 4, cut}, so its control reads 3.
    std::unique_ptr<QMimeData> drag(ClipboardCopyData(*block));
    EXPECT_EQ(ClipboardRead(drag.get())->m_sourceControl, 3u);

    // Emptying takes the block away, while deleting also sets the caller's pointer back to null so
    // that it cannot dangle.
    ClipboardEmpty(shared);
    EXPECT_FALSE(ClipboardRead(shared));
    ClipboardDelete(shared);
    EXPECT_EQ(shared, nullptr);

    QMimeData other;
    // A payload of a block's length is still no block when it comes under another format name.
    other.setData(QStringLiteral("application/x-other"), QByteArray(24, '\0'));
    EXPECT_FALSE(ClipboardRead(&other));
}

class ClipboardRegistryTest : public ::testing::Test {
protected:
    // One registry serves the whole process, so its state outlives a single test. The tests
    // therefore compare handles with each other and never with fixed numbers.
    CClipboardRegistry& registry = CClipboardRegistry::Instance();
};

TEST_F(ClipboardRegistryTest, ResolvesOnlyLiveItemsOfLiveControls) {
    // On the heap, so that the test can destroy the control halfway through and go on asking about
    // its handle.
    auto tree = std::make_unique<QTreeWidget>();
    QTreeWidget other;
    auto* top = new QTreeWidgetItem(tree.get(), {"top"});
    auto* child = new QTreeWidgetItem(top, {"child"});
    auto* grandChild = new QTreeWidgetItem(child, {"grand"});
    auto* kept = new QTreeWidgetItem(tree.get(), {"kept"});
    auto* foreign = new QTreeWidgetItem(&other, {"foreign"});

    const std::uint64_t control = registry.ControlHandle(tree.get());
    // Asking again for something already registered must give the same handle, or blocks written
    // earlier would stop matching. The same holds for items below.
    EXPECT_EQ(registry.ControlHandle(tree.get()), control);
    const std::uint64_t hChild = registry.ItemHandle(tree.get(), child);
    const std::uint64_t hGrand = registry.ItemHandle(tree.get(), grandChild);
    const std::uint64_t hKept = registry.ItemHandle(tree.get(), kept);
    EXPECT_EQ(registry.ItemHandle(tree.get(), child), hChild);
    EXPECT_EQ(registry.ItemHandle(tree.get(), foreign), 0u) << "an item of another control";
    EXPECT_EQ(registry.ItemHandle(tree.get(), nullptr), 0u);

    auto resolved = registry.Resolve(control, hGrand);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->control, tree.get());
    EXPECT_EQ(resolved->item, grandChild);
    EXPECT_FALSE(registry.Resolve(control + 1, hGrand)) << "a control this process never made";
    EXPECT_FALSE(registry.Resolve(control, 0));
    EXPECT_FALSE(registry.Resolve(0, hGrand));

    // Qt deletes the children with their parent, so the grandchild's handle must die too although
    // nothing names that item directly. The sibling at the top level keeps its handle.
    delete child; // takes its subtree along
    EXPECT_FALSE(registry.Resolve(control, hChild));
    EXPECT_FALSE(registry.Resolve(control, hGrand));
    EXPECT_TRUE(registry.Resolve(control, hKept));

    // A new item, even at a reused address, never answers to an old handle.
    auto* fresh = new QTreeWidgetItem(top, {"fresh"});
    const std::uint64_t hFresh = registry.ItemHandle(tree.get(), fresh);
    EXPECT_NE(hFresh, hChild);
    EXPECT_NE(hFresh, hGrand);

    // Taken out of the control: no longer one of its items.
    QTreeWidgetItem* taken = tree->takeTopLevelItem(tree->indexOfTopLevelItem(kept));
    // The item is still alive at this point and only out of the tree, so the refusal cannot wait
    // for its destructor. Taking it also hands ownership to the caller, who has to delete it.
    EXPECT_FALSE(registry.Resolve(control, hKept));
    delete taken;

    tree->clear();
    EXPECT_FALSE(registry.Resolve(control, hFresh));

    auto* last = new QTreeWidgetItem(tree.get(), {"last"});
    const std::uint64_t hLast = registry.ItemHandle(tree.get(), last);
    tree.reset();
    EXPECT_FALSE(registry.Resolve(control, hLast)) << "a destroyed control";
}

TEST_F(ClipboardRegistryTest, UnregisteredControlsNameNothing) {
    QTreeWidget tree;
    auto* item = new QTreeWidgetItem(&tree, {"a"});
    const std::uint64_t control = registry.ControlHandle(&tree);
    const std::uint64_t hItem = registry.ItemHandle(&tree, item);
    ASSERT_TRUE(registry.Resolve(control, hItem));
    // Control and item both live on; only the registration ends, and that alone must make the old
    // pair of handles useless.
    registry.Unregister(&tree);
    EXPECT_FALSE(registry.IsRegistered(&tree));
    EXPECT_FALSE(registry.Resolve(control, hItem));
    // Asking for the handle registers the control once more, which is why a second Unregister
    // follows.
    EXPECT_NE(registry.ControlHandle(&tree), control) << "a new registration gets a new handle";
    registry.Unregister(&tree);
}

using PasteNamerTest = CTestEnv;

TEST_F(PasteNamerTest, WalksTheSeriesIgnoringCase) {
    WriteText("lib/Pump.xml", "p");
    // Differs in letter case from both the series text and the key, yet it still occupies number
    // 2. For "pump.xml" the plain name and number 2 are thus taken, and 3 is the first free one.
    WriteText("lib/# (2) OF pump.XML", "p2");
    WriteText("lib/Valve.xml", "v");
    CPasteNamer namer(WinPath("lib"));
    struct Case {
        const char* key;
        const char* name;
    } cases[] = {
        {"pump.xml", "# (3) of pump.xml"},
        {"Valve.xml", "# (2) of Valve.xml"},
        {"Tank.xml", "Tank.xml"},
        {"noext", "noext"},
    };
    // Asking for a free name does not reserve it: "Tank.xml" stays free until MarkTaken is called,
    // and only then moves on to number 2.
    for (const Case& c : cases)
        EXPECT_EQ(namer.FreeName(c.key), c.name) << c.key;
    namer.MarkTaken("TANK.XML");
    EXPECT_EQ(namer.FreeName("Tank.xml"), "# (2) of Tank.xml");
    EXPECT_EQ(namer.PathOf("a.xml"), WinPath("lib") + "\\a.xml");
    EXPECT_EQ(CPasteNamer::Candidate("a.xml", 7), "# (7) of a.xml");
}

TEST_F(PasteNamerTest, CopiesNeverReplaceAFileThatAppearedAfterListing) {
    WriteText("src/Pump.xml", "source");
    MakeFolder("lib");
    CPasteNamer namer(WinPath("lib"));
    WriteText("lib/Pump.xml", "theirs"); // arrives after the listing

    bool copied = false;
    // The namer's listing does not know the new file, so the clash shows only when copying. The
    // copy must then move on to number 2 instead of overwriting, and the next call finds both
    // names taken and ends at 3.
    EXPECT_EQ(namer.CopyUnderFreeName(WinPath("src\\Pump.xml"), "Pump.xml", &copied), "# (2) of Pump.xml");
    EXPECT_TRUE(copied);
    EXPECT_EQ(ReadText("lib/Pump.xml"), "theirs");
    EXPECT_EQ(ReadText("lib/# (2) of Pump.xml"), "source");
    EXPECT_EQ(namer.CopyUnderFreeName(WinPath("src\\Pump.xml"), "Pump.xml", &copied), "# (3) of Pump.xml");

    // A source that cannot be read leaves the free name free.
    EXPECT_EQ(namer.CopyUnderFreeName(WinPath("src\\Gone.xml"), "Gone.xml", &copied), "Gone.xml");
    // The flag still held true from the copies above, so a failed copy has to write false and not
    // merely leave it untouched.
    EXPECT_FALSE(copied);
    EXPECT_FALSE(FileExists("lib/Gone.xml"));
    EXPECT_EQ(namer.FreeName("Gone.xml"), "Gone.xml");
}
