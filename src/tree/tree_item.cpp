/*
 * Keeps the text, node number and image number of column 0 in the item's own members and answers
 * Qt's data calls from them; other columns and roles go to the base class. A setter signals a
 * change only when the value differs, so writing the same value again does not wake the model's
 * listeners. While a rank table is set, all items sort by it instead of by the base class's order.
 */
#include "tree/tree_item.h"

const CTreeItem::CSortRanks* CTreeItem::s_pSortRanks = nullptr;

bool CTreeItem::operator<(const QTreeWidgetItem& other) const {
    if (!s_pSortRanks)
        return QTreeWidgetItem::operator<(other);
    const auto a = s_pSortRanks->find(this);
    const auto b = s_pSortRanks->find(&other);
    // An item without a rank sorts after the ranked ones; two such items count as equal, since
    // neither is less.
    const uint32_t none = UINT32_MAX;
    return (a == s_pSortRanks->end() ? none : a->second) < (b == s_pSortRanks->end() ? none : b->second);
}

QVariant CTreeItem::data(int column, int role) const {
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_text;
        case Qt::UserRole:
            return QVariant::fromValue<qulonglong>(m_node);
        case Qt::UserRole + 1:
            return m_image;
        case Qt::DecorationRole: {
            // Two neighbouring image numbers share one icon: 4 and 5 both give entry 2. A negative
            // number, or one past the list, gives no icon.
            const std::size_t pair = static_cast<std::size_t>(m_image) / 2;
            return m_icons && m_image >= 0 && pair < m_icons->size() ? QVariant((*m_icons)[pair])
                                                                     : QVariant();
        }
        default:
            break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void CTreeItem::setData(int column, int role, const QVariant& value) {
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Mostly a text already: taken without a conversion.
            SetText(qvariant_cast<QString>(value));
            return;
        case Qt::UserRole: {
            const unsigned long long node = value.toULongLong();
            if (node != m_node) {
                m_node = node;
                emitDataChanged();
            }
            return;
        }
        case Qt::UserRole + 1:
            SetImage(value.toInt());
            return;
        // The icon is derived from the image number, so one set directly is dropped.
        case Qt::DecorationRole:
            return;
        default:
            break;
        }
    }
    QTreeWidgetItem::setData(column, role, value);
}

void CTreeItem::SetText(QString text) {
    // Often the very text the item holds (the items of one file share it).
    const bool same = text.constData() == m_text.constData() && text.size() == m_text.size();
    if (same || text == m_text)
        return;
    m_text = std::move(text);
    emitDataChanged();
}

void CTreeItem::SetImage(int image) {
    if (image == m_image)
        return;
    m_image = image;
    emitDataChanged();
}

// Copies the item with its whole subtree, since each child clones its own children in turn.
QTreeWidgetItem* CTreeItem::clone() const {
    auto* copy = new CTreeItem(m_node, m_image, m_icons);
    copy->setText(0, text(0));
    for (int i = 0; i < childCount(); ++i)
        copy->addChild(child(i)->clone());
    return copy;
}
