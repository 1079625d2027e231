// The items of a library tree keep their node handle, image index and text
// as plain values instead of item data entries: a large library loads and
// empties several times faster. Through data() they read as the documented
// roles (Qt::UserRole the handle, Qt::UserRole + 1 the image index, the
// decoration the image's icon pair, and the text as display and edit role).
#pragma once

#include <QIcon>
#include <QTreeWidgetItem>

#include <cstdint>
#include <unordered_map>
#include <vector>

class CTreeItem : public QTreeWidgetItem {
public:
    enum { Type = QTreeWidgetItem::UserType + 1 };

    // icons: the control's pairs, one per two image indices; they outlive the
    // item. A derived item passes its own type.
    CTreeItem(unsigned long long node, int image, const std::vector<QIcon>* icons, int type = Type)
        : QTreeWidgetItem(type), m_node(node), m_image(image), m_icons(icons) {}

    QVariant data(int column, int role) const override;
    // The handle and the image index are stored here; an icon set from
    // outside is ignored, as the image index decides the picture.
    void setData(int column, int role, const QVariant& value) override;
    QTreeWidgetItem* clone() const override;
    // While a view sort runs, items compare by their places in ranks.
    bool operator<(const QTreeWidgetItem& other) const override;
    using CSortRanks = std::unordered_map<const QTreeWidgetItem*, uint32_t>;
    static void SetSortRanks(const CSortRanks* ranks) { s_pSortRanks = ranks; }

    unsigned long long GetNode() const { return m_node; }
    int GetImage() const { return m_image; }
    void SetImage(int image);
    // The text, as setText(0, text) sets it, without the detour through a QVariant.
    void SetText(QString text);
    const QString& GetText() const { return m_text; }

private:
    static const CSortRanks* s_pSortRanks;
    QString m_text;
    unsigned long long m_node;
    int m_image;
    const std::vector<QIcon>* m_icons;
};
