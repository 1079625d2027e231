/*
 * Turns tree items into paths of steps that outlive a reload, finds items again from such paths,
 * and packs a whole view into bytes. Save gathers the paths of the open branches, the current item
 * and the top one through StepOf; Restore looks them up with FindItemByPlace and must scroll last,
 * after opening and closing have settled the rows. Encode and Decode have to name the same fields
 * in the same order. The bytes leave out each step's sibling count, so a decoded path is matched
 * by content alone and never by place.
 */
#include "tree/tree_view_state.h"

#include <halvo/tree.h>

#include "tree/key_index.h"

#include <QDataStream>
#include <QIODevice>
#include <QScrollBar>

#include <cstdlib>
#include <functional>
#include <unordered_set>

namespace {

const CDroskTreeNode* ContentOf(const CHalvoCtrl& control, QTreeWidgetItem* item) {
    return control.GetLibraryTree().FindNodeItem(control.GetNode(item));
}

int ChildCount(const CHalvoCtrl& control, QTreeWidgetItem* parent);

// An item without a node keeps type 0 and an empty name and key, the one form that Matches accepts
// for such an item.
CItemStep StepOf(const CHalvoCtrl& control, QTreeWidgetItem* item, int index) {
    CItemStep step;
    if (const CDroskTreeNode* node = ContentOf(control, item))
        step = StepOfNode(*node, index);
    else
        step.index = index;
    step.siblings = ChildCount(control, item->parent());
    return step;
}

// A file item is the file it shows, whatever its description says now; a
// category is its name.
bool Matches(const CHalvoCtrl& control, QTreeWidgetItem* item, const CItemStep& step) {
    const CDroskTreeNode* node = ContentOf(control, item);
    if (!node)
        return step.type == 0 && step.name.empty() && step.key.empty();
    if (node->GetNodeType() != step.type)
        return false;
    if (step.type == DroskNodeFile)
        return step.key == node->GetKey();
    // Both must agree, so a renamed category does not match here; only the search by place can
    // still find it.
    return step.name == node->GetDisplayName() && step.key == node->GetKey();
}

int ChildCount(const CHalvoCtrl& control, QTreeWidgetItem* parent) {
    return parent ? parent->childCount() : control.topLevelItemCount();
}

QTreeWidgetItem* ChildAt(const CHalvoCtrl& control, QTreeWidgetItem* parent, int index) {
    return parent ? parent->child(index) : control.topLevelItem(index);
}

int IndexIn(const CHalvoCtrl& control, QTreeWidgetItem* item) {
    QTreeWidgetItem* parent = item->parent();
    return parent ? parent->indexOfChild(item) : control.indexOfTopLevelItem(item);
}

} // namespace

CItemStep StepOfNode(const CDroskTreeNode& node, int index) {
    CItemStep step;
    step.index = index;
    step.type = node.GetNodeType();
    step.name = node.GetDisplayName();
    step.key = node.GetKey();
    return step;
}

CItemPath PathOfItem(const CHalvoCtrl& control, QTreeWidgetItem* item) {
    CItemPath path;
    // Climbing gives the steps from the item upwards, hence the reversed copy. For the second
    // child B of the first top-level item A it gathers B at 1, then A at 0, and returns A, B.
    for (QTreeWidgetItem* at = item; at; at = at->parent())
        path.push_back(StepOf(control, at, IndexIn(control, at)));
    return CItemPath(path.rbegin(), path.rend());
}

namespace {

// A file step's one item under the parent, found through the key index: a
// reload lists the all-files folder in its own order, so places taken
// before it are no hint, and a walk of the listing for each item of a large
// step would take minutes. Null when there is none, or more than one.
QTreeWidgetItem* OnlyFileUnder(const CHalvoCtrl& control, QTreeWidgetItem* parent, const CItemStep& step) {
    if (step.type != DroskNodeFile || step.key.empty() || !parent)
        return nullptr;
    // Finding an entry changes nothing of the control's.
    CKeyEntry* entry = const_cast<CHalvoCtrl&>(control).FindKeyNode(step.key.c_str());
    if (!entry)
        return nullptr;
    QTreeWidgetItem* only = nullptr;
    for (QTreeWidgetItem* item : entry->items) {
        if (item->parent() != parent || !Matches(control, item, step))
            continue;
        // A second match leaves no single answer; null lets FindItem choose by distance from the
        // old position.
        if (only)
            return nullptr;
        only = item;
    }
    return only;
}

// Goes down one level per step, trying the old position, then the key index, then a scan of the
// siblings, and with byPlace the old position again by type alone. An empty path gives null, and
// so does one lost step: a partly found path is never returned.
QTreeWidgetItem* FindItem(const CHalvoCtrl& control, const CItemPath& path, bool byPlace) {
    QTreeWidgetItem* at = nullptr;
    for (const CItemStep& step : path) {
        const int count = ChildCount(control, at);
        QTreeWidgetItem* found = nullptr;
        if (step.index >= 0 && step.index < count &&
            Matches(control, ChildAt(control, at, step.index), step)) {
            found = ChildAt(control, at, step.index);
        } else if (QTreeWidgetItem* only = OnlyFileUnder(control, at, step)) {
            found = only;
        } else {
            // The nearest sibling with the same content: items before it may
            // have come or gone.
            int best = -1;
            for (int i = 0; i < count; ++i) {
                if (!Matches(control, ChildAt(control, at, i), step))
                    continue;
                // With the old position 5 and matches at 3 and 8, 3 is kept, being 2 away against
                // 3. At equal distance, as with 3 and 7, the earlier one stays because the
                // comparison is strict.
                if (best < 0 || std::abs(i - step.index) < std::abs(best - step.index))
                    best = i;
                if (i > step.index)
                    break;
            }
            if (best >= 0)
                found = ChildAt(control, at, best);
        }
        // Tried last, so matching content elsewhere wins over mere position. With 4 siblings then,
        // position 1 is taken only if there are 4 now and its type is the same; an unknown count
        // of -1 never equals a real one.
        if (!found && byPlace && step.siblings == count && step.index >= 0 && step.index < count) {
            const CDroskTreeNode* node = ContentOf(control, ChildAt(control, at, step.index));
            if (node && node->GetNodeType() == step.type)
                found = ChildAt(control, at, step.index);
        }
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

} // namespace

QTreeWidgetItem* FindItemByPath(const CHalvoCtrl& control, const CItemPath& path) {
    return FindItem(control, path, false);
}

QTreeWidgetItem* FindItemByPlace(const CHalvoCtrl& control, const CItemPath& path) {
    return FindItem(control, path, true);
}

CTreeViewState CTreeViewState::Save(const CHalvoCtrl& control) {
    CTreeViewState state;
    CItemPath path;
    // One walk gives every expanded item's path without asking each item
    // for its position.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int index) {
        // The one path is shared by all levels of the walk, so each push needs the pop at the end.
        path.push_back(StepOf(control, item, index));
        // Nothing below a closed item is recorded, even if open itself, so Restore closes it.
        if (item->isExpanded()) {
            state.m_expanded.push_back(path);
            for (int i = 0; i < item->childCount(); ++i)
                if (item->child(i)->childCount())
                    walk(item->child(i), i);
        }
        path.pop_back();
    };
    for (int i = 0; i < control.topLevelItemCount(); ++i)
        walk(control.topLevelItem(i), i);
    if (QTreeWidgetItem* current = control.currentItem())
        state.m_current = PathOfItem(control, current);
    // An empty view has no item here; m_top then stays unset and Restore uses the plain scroll
    // value.
    if (QTreeWidgetItem* top = control.itemAt(0, 0))
        state.m_top = PathOfItem(control, top);
    state.m_vertical = control.verticalScrollBar()->value();
    state.m_horizontal = control.horizontalScrollBar()->value();
    return state;
}

void CTreeViewState::Restore(CHalvoCtrl& control) const {
    // What is open now but was not: opened by a fresh load, or by a state
    // given before this one.
    std::unordered_set<QTreeWidgetItem*> wanted;
    for (const CItemPath& expanded : m_expanded)
        if (QTreeWidgetItem* item = FindItemByPlace(control, expanded))
            wanted.insert(item);
    std::vector<QTreeWidgetItem*> closing;
    // Closed ones too: an item open inside a closed one shows open later.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (item->isExpanded() && !wanted.count(item))
            closing.push_back(item);
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->childCount())
                walk(item->child(i));
    };
    for (int i = 0; i < control.topLevelItemCount(); ++i)
        walk(control.topLevelItem(i));
    for (QTreeWidgetItem* item : closing)
        item->setExpanded(false);
    for (QTreeWidgetItem* item : wanted)
        item->setExpanded(true);
    // Making an item current can scroll to it, so this comes before the saved scroll is put back.
    if (m_current) {
        if (QTreeWidgetItem* item = FindItemByPlace(control, *m_current))
            control.setCurrentItem(item);
    }
    // The top item is preferred to the saved number, which points at other rows once items above
    // have come or gone.
    QTreeWidgetItem* top = m_top ? FindItemByPlace(control, *m_top) : nullptr;
    if (top)
        control.scrollToItem(top, QAbstractItemView::PositionAtTop);
    else
        control.verticalScrollBar()->setValue(m_vertical);
    // Set after scrollToItem, which may move the view sideways too.
    control.horizontalScrollBar()->setValue(m_horizontal);
}

namespace {

// The first bytes of an encoded state; a later layout gets another one.
constexpr quint32 kStateMagic = 0x48565331; // "HVS1"

void WritePath(QDataStream& out, const CItemPath& path) {
    out << static_cast<quint32>(path.size());
    for (const CItemStep& step : path)
        out << static_cast<qint32>(step.type) << QByteArray::fromStdString(step.name)
            << QByteArray::fromStdString(step.key) << static_cast<qint32>(step.index);
}

bool ReadPath(QDataStream& in, CItemPath& path) {
    quint32 count = 0;
    in >> count;
    // A path is as deep as a tree file may be; anything longer is no state.
    if (in.status() != QDataStream::Ok || count > 4096)
        return false;
    // Done only after the limit check, so that a damaged count cannot ask for a huge allocation.
    path.resize(count);
    for (CItemStep& step : path) {
        qint32 type = 0, index = 0;
        QByteArray name, key;
        in >> type >> name >> key >> index;
        step.type = type;
        step.name = name.toStdString();
        step.key = key.toStdString();
        step.index = index;
    }
    // A failed stream keeps its error status, so this one check covers every step of the loop.
    return in.status() == QDataStream::Ok;
}

void WriteOptionalPath(QDataStream& out, const std::optional<CItemPath>& path) {
    out << path.has_value();
    if (path)
        WritePath(out, *path);
}

bool ReadOptionalPath(QDataStream& in, std::optional<CItemPath>& path) {
    bool present = false;
    in >> present;
    // A failed read leaves the flag false as well; the status tells an absent path from bytes that
    // ended early.
    if (!present) {
        path.reset();
        return in.status() == QDataStream::Ok;
    }
    path.emplace();
    return ReadPath(in, *path);
}

} // namespace

QByteArray CTreeViewState::Encode() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed here and in Decode, so that bytes kept from one session read the same under a later
    // Qt.
    out.setVersion(QDataStream::Qt_6_0);
    out << kStateMagic << static_cast<quint32>(m_expanded.size());
    for (const CItemPath& path : m_expanded)
        WritePath(out, path);
    WriteOptionalPath(out, m_current);
    WriteOptionalPath(out, m_top);
    out << static_cast<qint32>(m_vertical) << static_cast<qint32>(m_horizontal);
    return bytes;
}

std::optional<CTreeViewState> CTreeViewState::Decode(const QByteArray& bytes) {
    CTreeViewState state;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, count = 0;
    in >> magic >> count;
    if (in.status() != QDataStream::Ok || magic != kStateMagic)
        return std::nullopt;
    // A count larger than the bytes hold ends the loop at the first path that cannot be read, so
    // the list grows only by paths really present.
    for (quint32 i = 0; i < count; ++i) {
        CItemPath path;
        if (!ReadPath(in, path))
            return std::nullopt;
        state.m_expanded.push_back(std::move(path));
    }
    qint32 vertical = 0, horizontal = 0;
    if (!ReadOptionalPath(in, state.m_current) || !ReadOptionalPath(in, state.m_top))
        return std::nullopt;
    in >> vertical >> horizontal;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    state.m_vertical = vertical;
    state.m_horizontal = horizontal;
    return state;
}

QByteArray CHalvoCtrl::SaveViewState() const {
    return CTreeViewState::Save(*this).Encode();
}

int CHalvoCtrl::RestoreViewState(const QByteArray& state) {
    // Decoded in full before the control is touched: bytes that are no state return 0 and leave
    // the view as it was.
    const std::optional<CTreeViewState> decoded = CTreeViewState::Decode(state);
    if (!decoded)
        return 0;
    decoded->Restore(*this);
    return 1;
}
