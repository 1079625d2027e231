/*
 * Answers the item's image, level and icon roles, with the missing-file test run on demand. data()
 * asks IsMissing(), which looks on disk at most once after each TestFileIn() and keeps the answer
 * in mutable members. The folder string is read through its pointer at that moment, so it must
 * still be alive then.
 */
#include "selection/sel_tree_item.h"

#include "platform/file_system.h"
#include "selection/sel_images.h"

bool CSelTreeItem::IsMissing() const {
    if (!m_bTested) {
        m_bTested = true;
        const char* key = m_data ? m_data->node.GetKey() : "";
        // With no folder set the item is never missing. A key that fails IsSafeKey counts as
        // missing without a look at the disk.
        m_bMissing = m_pFolder && (!CFileSystem::IsSafeKey(key) ||
                                   !CFileSystem::Exists((*m_pFolder + "\\" + key).c_str()));
    }
    return m_bMissing;
}

QVariant CSelTreeItem::data(int column, int role) const {
    if (column == 0) {
        switch (role) {
        case Qt::UserRole + 1:
            if (IsMissing())
                return int(SEL_IMAGE_MISSING);
            break;
        case Qt::UserRole + 2:
            // Returns in both cases, so the base class is never asked for this role in column 0.
            return m_data ? QVariant(m_data->bSystem) : QVariant();
        case Qt::DecorationRole:
            // The icon list is indexed by half the image number. A null or too short list falls
            // through to the base class's icon.
            if (IsMissing() && m_pIcons && m_pIcons->size() > SEL_IMAGE_MISSING / 2)
                return (*m_pIcons)[SEL_IMAGE_MISSING / 2];
            break;
        default:
            break;
        }
    }
    return CTreeItem::data(column, role);
}
