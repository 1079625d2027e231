// Drag-and-drop between library trees, driven by the drag events a drag
// delivers, and scrolling while a drag rests at a tree's edges.
#include "platform/tick_count.h"
#include "tree/clipboard_block.h"
#include "tree/clipboard_fixture.h"
#include "tree/drop_drag_loop.h"
#include "tree/drop_highlight.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollBar>

// The drags share one tree, so each result builds on the last: B gets the copy of pump first, then
// valve beside it. The copy is called "# (2) of pump" because libA already holds pump.xml.
TEST_F(CClipboardTest, DragWithinOneControlCopiesOrMovesWithShift) {
    CDragOutcome copy =
        Drag(*a, Find(*a, {"Drawings", "A", "pump"}), *a, Find(*a, {"Drawings", "B"}), Qt::NoModifier);
    EXPECT_TRUE(copy.accepted);
    EXPECT_EQ(copy.action, Qt::CopyAction);
    EXPECT_EQ(copy.highlighted, Find(*a, {"Drawings", "B"}));
    EXPECT_EQ(Children(Find(*a, {"Drawings", "B"})), QStringList{"# (2) of pump"});
    EXPECT_EQ(Children(Find(*a, {"Drawings", "A"})), (QStringList{"pump", "valve"}));
    EXPECT_FALSE(GetDropHighlight(a.get()));
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty()) << "every drag ends with the clipboard empty";

    CDragOutcome move =
        Drag(*a, Find(*a, {"Drawings", "A", "valve"}), *a, Find(*a, {"Drawings", "B"}), Qt::ShiftModifier);
    EXPECT_EQ(move.action, Qt::MoveAction);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "B"})), (QStringList{"# (2) of pump", "valve"}));
    EXPECT_EQ(Children(Find(*a, {"Drawings", "A"})), QStringList{"pump"});
    // A move takes the entry to B without duplicating its file; a second file here would mean that
    // Shift had copied.
    EXPECT_FALSE(FileExists("libA/# (2) of valve.xml"));
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty());

    // A listed file cannot leave its folder: Shift still copies.
    CDragOutcome listed = Drag(*a, Listed(*a, "orphan"), *a, Find(*a, {"Drawings", "B"}), Qt::ShiftModifier);
    EXPECT_EQ(listed.action, Qt::CopyAction);
    EXPECT_TRUE(FileExists("libA/# (2) of orphan.xml"));
    EXPECT_TRUE(Listed(*a, "orphan"));
}

// Both passes paste into the same folder. The first brings pump.xml into libB under its own name,
// which is free there; the second finds it taken and makes "# (2) of pump.xml". Shift changes only
// the effect shown, since pump is still in A after both passes.
TEST_F(CClipboardTest, DragIntoAnotherControlAlwaysCopies) {
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        CDragOutcome outcome =
            Drag(*a, Find(*a, {"Drawings", "A", "pump"}), *b, Find(*b, {"Other", "X"}), modifiers);
        EXPECT_TRUE(outcome.accepted);
        EXPECT_EQ(outcome.action, modifiers ? Qt::MoveAction : Qt::CopyAction) << "the effect shown";
    }
    EXPECT_EQ(Files("libB"), (std::vector<std::string>{"# (2) of pump.xml", "other.xml", "pump.xml"}));
    EXPECT_EQ(Children(Find(*b, {"Other", "X"})), (QStringList{"pump", "# (2) of pump"}));
    EXPECT_EQ(Children(Find(*a, {"Drawings", "A"})), (QStringList{"pump", "valve"})) << "the source stays";
    EXPECT_TRUE(a->GetGlobalCopyData().isEmpty());
}

// Each case pairs a source item with a target row that must refuse it. readOnly opens libB a
// second time, so the file list of libB covers that case too. Both extra controls must outlive the
// table, which keeps plain pointers to them.
TEST_F(CClipboardTest, RefusedDropTargetsPasteNothing) {
    auto readOnly = MakeControl("libB", 1);
    auto models = MakeModelLibrary();
    struct Case {
        const char* name;
        CHalvoCtrl* source;
        std::initializer_list<const char*> item;
        CHalvoCtrl* target;
        std::initializer_list<const char*> onto;
    } cases[] = {
        {"own all-files folder", a.get(), {"Drawings", "A", "pump"}, a.get(), {kFilesFolder}},
        {"a file", a.get(), {"Drawings", "A", "pump"}, a.get(), {"Drawings", "A", "valve"}},
        {"its own descendant", a.get(), {"Drawings", "C"}, a.get(), {"Drawings", "C", "C1"}},
        {"itself", a.get(), {"Drawings", "C"}, a.get(), {"Drawings", "C"}},
        {"a category to another all-files folder", a.get(), {"Drawings", "A"}, b.get(), {kFilesFolder}},
        {"a read-only control", a.get(), {"Drawings", "A", "pump"}, readOnly.get(), {"Other", "X"}},
        {"a drawing among models", a.get(), {"Drawings", "A", "pump"}, models.get(), {"Models", "N"}},
        {"drawings among models", a.get(), {"Drawings", "C"}, models.get(), {"Models", "N"}},
        {"a model among drawings", models.get(), {"Models", "M", "pump"}, a.get(), {"Drawings", "B"}},
        {"a model to the drawings' list", models.get(), {"Models", "M", "pump"}, a.get(), {kFilesFolder}},
    };
    const std::vector<std::string> filesA = Files("libA");
    const std::vector<std::string> filesB = Files("libB");
    for (const Case& c : cases) {
        QTreeWidgetItem* onto = Find(*c.target, c.onto);
        const QStringList before = Children(onto);
        CDragOutcome outcome = Drag(*c.source, Find(*c.source, c.item), *c.target, onto, Qt::NoModifier);
        // A drag that never began would also change no rows or files, so this check shows that the
        // refusal came from the target.
        EXPECT_TRUE(outcome.started) << c.name;
        EXPECT_FALSE(outcome.accepted) << c.name;
        EXPECT_FALSE(outcome.highlighted) << c.name;
        EXPECT_EQ(Children(onto), before) << c.name;
        EXPECT_TRUE(a->GetGlobalCopyData().isEmpty()) << c.name;
    }
    EXPECT_EQ(Files("libA"), filesA);
    EXPECT_EQ(Files("libB"), filesB);

    // The root cannot be dragged at all.
    EXPECT_FALSE(Drag(*a, Find(*a, {"Drawings"}), *a, Find(*a, {"Drawings", "B"}), Qt::NoModifier).started);
}

// Calls the drop target directly, without Qt drag events. The same data and point go first to a
// plain tree widget, which must get no effect, then to a library tree.
TEST_F(CClipboardTest, DropTargetForwardsOnlyToLibraryTrees) {
    ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "A", "pump"}), 0), 1);
    std::unique_ptr<QMimeData> data(ClipboardCopyData(*CClipboardBlock::Decode(a->GetGlobalCopyData())));
    CPIDOleDropTarget target;
    QTreeWidget plain;
    plain.resize(200, 200);
    new QTreeWidgetItem(&plain, {"B"});
    const QPoint onB = a->visualItemRect(Find(*a, {"Drawings", "B"})).center();
    EXPECT_EQ(target.OnDragEnter(&plain, data.get(), 0, onB), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDragOver(&plain, data.get(), 0, onB), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDrop(&plain, data.get(), DROPEFFECT_COPY, onB), 0);
    target.OnDragLeave(&plain);
    EXPECT_EQ(target.OnDragEnter(a.get(), data.get(), 0, onB), DROPEFFECT_COPY);
    // With the same data and point, the key state decides the effect: 0 gave a copy above,
    // MK_SHIFT gives a move.
    EXPECT_EQ(target.OnDragOver(a.get(), data.get(), MK_SHIFT, onB), DROPEFFECT_MOVE);
    EXPECT_EQ(GetDropHighlight(a.get()), Find(*a, {"Drawings", "B"}));
    target.OnDragLeave(a.get());
    EXPECT_FALSE(GetDropHighlight(a.get()));
    // The drop succeeds although the leave has just ended the hover, so it needs no fresh enter
    // before it.
    EXPECT_EQ(target.OnDrop(a.get(), data.get(), DROPEFFECT_COPY, onB), 1);
    EXPECT_EQ(Children(Find(*a, {"Drawings", "B"})), QStringList{"# (2) of pump"});
}

class CDragScrollTest : public CClipboardTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        // The tick source refers to a local variable of the test body, which is gone by now, so it
        // is removed before the base class destroys its controls.
        ZaSetTickSource(nullptr);
        CClipboardTest::TearDown();
    }
};

TEST_P(CDragScrollTest, ScrollsOneLineAtMostEveryQuarterSecond) {
    const int readOnly = GetParam();
    // Enough rows to scroll: many copies of one category.
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(a->DoCopy(Find(*a, {"Drawings", "C"}), 0), 1);
        ASSERT_EQ(a->DoPaste(Find(*a, {"Drawings", "B"})), 1);
    }
    // A new control is opened after the pastes so that it loads the added rows, and because the
    // read-only flag is given on creation.
    auto control = MakeControl("libA", readOnly);
    control->resize(300, 240);
    QScrollBar* bar = control->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    // Starting at 5 leaves room both ways, so a bar that stays put has not merely reached its end.
    bar->setValue(5);

    std::uint32_t now = 0;
    // The lambda reads now by reference, so assigning now in the loop below moves the clock.
    ZaSetTickSource([&] { return now; });
    const int height = control->viewport()->height();
    QMimeData data;
    data.setData(HalvoClipboardFormat(), QByteArray(24, '\0'));
    // value is the bar's position after the move. The wait counts from the last scroll, not the
    // last event: after the scroll at 10000, tick 10249 is 249 ms on and does nothing, while 10250
    // scrolls from 4 to 3. From 0xFFFFFF80 to 0x70 is 240 ms across the wrap, too soon, and to
    // 0x80 is 256 ms, which scrolls. That needs elapsed time taken as an unsigned 32-bit
    // difference.
    struct Step {
        std::uint32_t tick;
        int y;
        int value;
    } steps[] = {
        {10000, 1, 4}, // top zone: up
        {10100, 1, 4},
        {10249, 2, 4},          // too soon
        {10250, 0, 3},          // a quarter second later
        {10600, height / 2, 3}, // the middle never scrolls
        {10700, height - 1, 4}, // bottom zone: down
        {10800, height, 4},
        {10950, height - 2, 5},
        {11500, -1, 5},
        {11500, height + 1, 5}, // outside the control
        // across the tick count's wrap
        {0xFFFFFF80u, 1, 4},
        {0x00000070u, 1, 4},
        {0x00000080u, 1, 3},
    };
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // The enter comes at tick 0 in the middle of the control, so it opens the drag without using
    // up a scroll.
    QDragEnterEvent enter(QPoint(20, height / 2), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control->viewport(), &enter);
    for (const Step& s : steps) {
        now = s.tick;
        QDragMoveEvent move(QPoint(20, s.y), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control->viewport(), &move);
        EXPECT_EQ(bar->value(), s.value) << "at " << s.tick << " y " << s.y;
        // A read-only control refuses the drop at each step, yet its bar must move just as the
        // writable one's does.
        if (readOnly) {
            EXPECT_FALSE(move.isAccepted());
        }
    }
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(control->viewport(), &leave);
}

INSTANTIATE_TEST_SUITE_P(WritableAndReadOnly, CDragScrollTest, ::testing::Values(0, 1));
