// Drag-and-drop of the library trees and their drop target.
#include <halvo/tree.h>

#include "platform/file_system.h"
#include "platform/tick_count.h"
#include "tree/clipboard_block.h"
#include "tree/clipboard_registry.h"
#include "tree/clipboard_source.h"
#include "tree/drop_drag_loop.h"
#include "tree/drop_highlight.h"
#include "tree/library_kind.h"
#include "tree/outside_files.h"
#include "tree/status_line.h"
#include "tree/tree_change.h"
#include "tree/tree_menu.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

namespace {

constexpr int MK_LBUTTON = 1;
constexpr int MK_RBUTTON = 2;
constexpr int MK_CONTROL = 8;

// Packs modifiers and buttons into one bit mask, which the handlers below test: Control with the
// left button gives 8 | 1 = 9.
int KeyState(const QDropEvent* event) {
    int state = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (event->buttons() & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        state |= MK_RBUTTON;
    return state;
}

// Move is tested first, so an effect carrying both bits becomes a move. Bits other than these two
// end as IgnoreAction.
Qt::DropAction ToAction(int effect) {
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    return Qt::IgnoreAction;
}

// Answers a drag event with an effect; none refuses the drop here while
// the control still receives the drag's further moves.
void Answer(QDropEvent* event, int effect) {
    if (effect == DROPEFFECT_NONE) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(ToAction(effect));
    event->accept();
}

// The files of the drag under way from outside, read once per drag.
struct COutsideDrag {
    const CHalvoCtrl* control = nullptr;
    QList<QUrl> urls;
    COutsideFiles files;
};
COutsideDrag g_outsideDrag;

// Returns a reference into the shared record, which the next call for another control or other
// URLs overwrites, so a caller that needs the files for longer must copy them. With fresh set, the
// files are read again even if control and URLs are unchanged.
const COutsideFiles& OutsideFilesOf(const CHalvoCtrl* control, const QMimeData* data, bool fresh = false) {
    const QList<QUrl> urls = data->urls();
    if (fresh || g_outsideDrag.control != control || g_outsideDrag.urls != urls) {
        g_outsideDrag.control = control;
        g_outsideDrag.urls = urls;
        g_outsideDrag.files = ReadOutsideFiles(data, control->GetLibraryKind());
    }
    return g_outsideDrag.files;
}

} // namespace

// ---------------------------------------------------------------- drop target

CPIDOleDropTarget::CPIDOleDropTarget() = default;

CPIDOleDropTarget::~CPIDOleDropTarget() = default;

int CPIDOleDropTarget::Register(QWidget* window) {
    if (!window)
        return 0;
    window->setAcceptDrops(true);
    // An item view receives its mouse and drag events through its viewport, so accepting drops on
    // the outer widget alone is not enough.
    if (auto* view = qobject_cast<QAbstractItemView*>(window)) {
        view->viewport()->setAcceptDrops(true);
        view->setDragEnabled(true);
    }
    return 1;
}

// This and the three methods below only forward to the control. The window must be the CHalvoCtrl
// itself, not its viewport: for any other widget the cast gives null and the drag is refused.
int CPIDOleDropTarget::OnDragEnter(QWidget* window, const QMimeData* data, int keyState,
                                   const QPoint& point) {
    auto* control = qobject_cast<CHalvoCtrl*>(window);
    return control ? control->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

int CPIDOleDropTarget::OnDragOver(QWidget* window, const QMimeData* data, int keyState, const QPoint& point) {
    auto* control = qobject_cast<CHalvoCtrl*>(window);
    return control ? control->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

void CPIDOleDropTarget::OnDragLeave(QWidget* window) {
    if (auto* control = qobject_cast<CHalvoCtrl*>(window))
        control->OnDragLeave();
}

int CPIDOleDropTarget::OnDrop(QWidget* window, const QMimeData* data, int dropEffect, const QPoint& point) {
    auto* control = qobject_cast<CHalvoCtrl*>(window);
    return control ? control->OnDrop(data, dropEffect, point) : 0;
}

// ---------------------------------------------------------------- the control's side

int CHalvoCtrl::OnDragEnter(const QMimeData* data, int keyState, const QPoint&) {
    if (m_bReadOnly)
        return DROPEFFECT_NONE;
    // Entering forces a fresh read, because the record may still hold an earlier drag of the same
    // URLs. The moves that follow reuse it instead of reading the files at every mouse step.
    if (IsOutsideDrop(data)) {
        // Files from a file manager are copied; the user hears at once why some cannot come.
        const COutsideFiles& files = OutsideFilesOf(this, data, true);
        if (!files.refused.isEmpty())
            ShowOnStatusLine(this, RefusedDropText(files, m_nLibraryKind));
        return files.IsAcceptable() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    // The item under the pointer plays no part yet; OnDragOver decides that for each move. Shift
    // asks for a move, but without CanMoveOnDrag it still gives a copy.
    return (keyState & MK_SHIFT) && CanMoveOnDrag() ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

int CHalvoCtrl::OnDragOver(const QMimeData* data, int keyState, const QPoint& point) {
    // Scrolling comes before the checks, so the tree also scrolls while the pointer is over an
    // item that refuses the drop, and the user can reach one further off.
    DoScrollOnDragOver(point);
    // Only an item that would take the drop is highlighted: over any other
    // the highlight goes.
    if (m_bReadOnly) {
        SetDropHighlight(this, nullptr);
        return DROPEFFECT_NONE;
    }
    QTreeWidgetItem* item = itemAt(point);
    if (!IsValidDropTarget(item, data)) {
        SetDropHighlight(this, nullptr);
        return DROPEFFECT_NONE;
    }
    int effect = DROPEFFECT_COPY;
    // Files from outside stay a copy even with Shift held.
    if ((keyState & MK_SHIFT) && CanMoveOnDrag() && !IsOutsideDrop(data))
        effect = DROPEFFECT_MOVE;
    SetDropHighlight(this, item);
    return effect;
}

void CHalvoCtrl::OnDragLeave() {
    SetDropHighlight(this, nullptr);
}

// Takes the effect that OnDragOver returned, not a key state. Only outside files are checked again
// here; items from a tree are pasted as they come, so the caller must have had a valid answer from
// OnDragOver for the same point, as dropEvent does. Returns 1 when the drop was carried out and 0
// when it was not.
int CHalvoCtrl::OnDrop(const QMimeData* data, int dropEffect, const QPoint& point) {
    SetDropHighlight(this, nullptr);
    QTreeWidgetItem* item = itemAt(point);
    if (!item)
        return 0;
    if (IsOutsideDrop(data)) {
        // Held by value, because the next line clears the shared record and IsValidDropTarget may
        // fill it again. A reference would change before DoDropFiles uses it.
        const COutsideFiles files = OutsideFilesOf(this, data);
        g_outsideDrag = COutsideDrag();
        return files.IsAcceptable() && IsValidDropTarget(item, data) && DoDropFiles(item, files.files) ? 1
                                                                                                       : 0;
    }
    // Must come before either DoPaste call below, which is given only the target item and not the
    // effect.
    SetOperation(dropEffect == DROPEFFECT_MOVE ? 1 : 0);
    // Several dragged from here are still selected: a selection kept while
    // the rows go in would be brought up to date at every one of them, so it
    // is let go and the dropped items are selected after, the first of them
    // current.
    if (GetSelectedCount() <= 1) {
        DoPaste(item);
        return 1;
    }
    clearSelection();
    DoPaste(item);
    SelectAll(m_pastedItems);
    return 1;
}

// Decides for both hovering and dropping. The tests run from general to specific: the target must
// be a category, then outside files need only be acceptable, while tree items must also suit their
// source control and the kind of folder.
int CHalvoCtrl::IsValidDropTarget(QTreeWidgetItem* item, const QMimeData* data) {
    if (!item || !data || m_bReadOnly)
        return 0;
    const bool outside = IsOutsideDrop(data);
    if (!outside && !data->hasFormat(HalvoClipboardFormat()))
        return 0;
    CDroskTreeNode node;
    if (!GetNodeItem(item, node) || node.GetNodeType() != DroskNodeCategory)
        return 0;
    if (outside)
        return OutsideFilesOf(this, data).IsAcceptable() ? 1 : 0;
    const std::optional<CClipboardSource> source = ReadClipboardSource(data);
    if (!source)
        return 0;
    // Has to precede the test for the same control, which returns at once and would otherwise let
    // an item be dropped into itself.
    if (PastesIntoItself(*source, *this, item))
        return 0;
    // Within one control, any category takes the items except a files folder.
    if (source->control == this)
        return !IsFilesFolder(item) ? 1 : 0;
    if (!AcceptsFilesOf(*this, *source))
        return 0;
    if (!IsFilesFolder(item))
        return 1;
    // Another control's files may join this folder's listing when they exist.
    for (QTreeWidgetItem* from : source->items) {
        // All or nothing: a single item that is not a file, or whose file is missing, refuses the
        // whole drop.
        CDroskTreeNode sourceNode;
        if (!source->control->GetNodeItem(from, sourceNode) || sourceNode.GetNodeType() != DroskNodeFile)
            return 0;
        const char* key = sourceNode.GetKey();
        // The key is checked before a path is built from it; the short circuit keeps GetFilePath
        // from being called with a key that failed.
        if (!CFileSystem::IsSafeKey(key) || !CFileSystem::Exists(source->control->GetFilePath(key).c_str()))
            return 0;
    }
    return 1;
}

// Scrolls one step when the pointer is within m_nScrollZone of the top or bottom edge, at most
// once per m_nScrollDelay. With a height of 300 and a zone of 20, y from 0 to 20 scrolls up and y
// from 280 to 300 scrolls down. If the two zones overlap in a low view, up wins.
void CHalvoCtrl::DoScrollOnDragOver(const QPoint& point) {
    const std::uint32_t now = ZaGetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
    // 32.
    const std::uint32_t elapsed = now - m_dwLastScroll;
    const int height = viewport()->height();
    const int y = point.y();
    const bool due = elapsed >= static_cast<std::uint32_t>(m_nScrollDelay);
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    if (y >= 0 && y <= m_nScrollZone)
        action = QAbstractSlider::SliderSingleStepSub;
    else if (y >= height - m_nScrollZone && y <= height)
        action = QAbstractSlider::SliderSingleStepAdd;
    if (action == QAbstractSlider::SliderNoAction || !due)
        return;
    // Stamped only when a step is made, so a pointer that enters the zone after a longer pause
    // scrolls at once.
    m_dwLastScroll = now;
    verticalScrollBar()->triggerAction(action);
}

// Copies the dragged items into the control's data source, runs the drag, then empties the source
// again. The result is only ever set to 0.
void CHalvoCtrl::OnBegindrag(QTreeWidgetItem* item, long* result) {
    if (result)
        *result = 0;
    // Several selected go together, when every one of them may be copied.
    std::vector<QTreeWidgetItem*> items{item};
    if (GetSelectedCount() > 1) {
        if (!CanRunOnSelection(ID_TREE_COPY)) {
            ReportNotOnSelection(ID_TREE_COPY, QStringLiteral("Drag and drop"));
            return;
        }
        items = SelectedTops();
    }
    CTreeBusy busy(this);
    // A null item has already been put in the list, so this test is what keeps it from reaching
    // DoCopyItems. With several selected, the item itself must still be copyable.
    if (item && CanCopy(item) && DoCopyItems(items, HALVO_CLIP_COPY)) {
        // Both reads must succeed before a drag starts; if either gives nothing, control falls
        // through to the cleanup below.
        const std::optional<CClipboardBlock> block = ClipboardRead(m_pOleDataSource);
        const std::optional<std::vector<std::uint64_t>> more = ClipboardReadMore(m_pOleDataSource);
        if (block && more) {
            // The drag owns its data object; drops paste the shared one.
            auto* drag = new QDrag(this);
            drag->setMimeData(ClipboardCopyData(*block, *more));
            RunDragLoop(drag, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
            drag->deleteLater();
        }
    }
    // Comes after the drag loop, because drops paste from this source while it runs. It is also
    // reached when the copy or a read failed.
    ClipboardEmpty(m_pOleDataSource);
    CClipboardRegistry::Instance().RepaintControls();
}

// ---------------------------------------------------------------- Qt's drag events

void CHalvoCtrl::dragEnterEvent(QDragEnterEvent* event) {
    const int effect =
        m_dropTarget.OnDragEnter(this, event->mimeData(), KeyState(event), event->position().toPoint());
    // On refusal this leaves the drop action at IgnoreAction; the accept that follows changes only
    // the accepted flag.
    Answer(event, effect);
    // Taken in any case, so that the moves arrive: they scroll and decide.
    event->accept();
}

void CHalvoCtrl::dragMoveEvent(QDragMoveEvent* event) {
    Answer(event,
           m_dropTarget.OnDragOver(this, event->mimeData(), KeyState(event), event->position().toPoint()));
}

void CHalvoCtrl::dragLeaveEvent(QDragLeaveEvent* event) {
    m_dropTarget.OnDragLeave(this);
    event->accept();
}

void CHalvoCtrl::dropEvent(QDropEvent* event) {
    const QPoint point = event->position().toPoint();
    // The target is judged afresh with the keys and position at release, so pressing or letting go
    // of Shift just before the drop still counts.
    const int effect = m_dropTarget.OnDragOver(this, event->mimeData(), KeyState(event), point);
    if (effect == DROPEFFECT_NONE) {
        m_dropTarget.OnDragLeave(this);
        Answer(event, DROPEFFECT_NONE);
        return;
    }
    m_dropTarget.OnDrop(this, event->mimeData(), effect, point);
    Answer(event, effect);
}

// Replaces the item view's own drag. The supported actions passed in are not used; OnBegindrag
// offers its own set.
void CHalvoCtrl::startDrag(Qt::DropActions) {
    long result = 0;
    OnBegindrag(currentItem(), &result);
}
