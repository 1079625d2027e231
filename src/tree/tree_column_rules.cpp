/*
 * Turns a file node and its disk facts into the texts of the detail columns, and works out the row
 * order for a sort by one of them. The functions keep no state between calls: the caller gathers
 * the CFileFacts and CSortEntry values and passes them in. ViewOrder returns indices and leaves
 * the entries where they are; it compares texts through CompareNatural, and dates and sizes as
 * plain numbers.
 */
#include "tree/tree_column_rules.h"

#include <halvo/component.h>

#include <QLocale>

#include <algorithm>
#include <numeric>

QString TreeColumnTitle(int column) {
    switch (column) {
    case TREE_COLUMN_NAME:
        return QStringLiteral("Name");
    case TREE_COLUMN_DESCRIPTION:
        return QStringLiteral("Description");
    case TREE_COLUMN_SYMBOL:
        return QStringLiteral("Symbol");
    case TREE_COLUMN_TYPE:
        return QStringLiteral("Type");
    case TREE_COLUMN_EQUIP_CODE:
        return QStringLiteral("Equipment Code");
    case TREE_COLUMN_MODIFIED:
        return QStringLiteral("Modified");
    case TREE_COLUMN_SIZE:
        return QStringLiteral("Size");
    default:
        return QString();
    }
}

// Counts 1024 bytes to the kB, so 1536 gives "1.5 kB". The C locale keeps the decimal point the
// same whatever the user's settings.
QString SizeText(qint64 bytes) {
    // As the properties pane writes sizes.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString DetailText(const CDroskTreeNode& node, int column, const CFileFacts& facts) {
    if (node.GetNodeType() != DroskNodeFile)
        return QString();
    const QString code = QString::fromUtf8(node.GetEquipCode());
    // Only the first underscore splits: "P_101_A" gives the symbol "P" and the type "101_A".
    // Without one both stay empty, while the equipment code column still shows the text.
    const qsizetype underscore = code.indexOf(QLatin1Char('_'));
    switch (column) {
    case TREE_COLUMN_DESCRIPTION:
        return QString::fromUtf8(node.GetDisplayName());
    case TREE_COLUMN_SYMBOL:
        return underscore < 0 ? QString() : code.left(underscore);
    case TREE_COLUMN_TYPE:
        return underscore < 0 ? QString() : code.mid(underscore + 1);
    case TREE_COLUMN_EQUIP_CODE:
        return code;
    case TREE_COLUMN_MODIFIED:
        return facts.exists ? QLocale::c().toString(facts.modified, QStringLiteral("yyyy-MM-dd HH:mm"))
                            : QString();
    case TREE_COLUMN_SIZE:
        return facts.exists ? SizeText(facts.size) : QString();
    default:
        return QString();
    }
}

// Case counts here, so ViewOrder folds the texts first. Different texts can compare equal: "a007"
// and "a7" give 0.
int CompareNatural(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Runs of digits compare by value: leading zeros aside, the longer run is larger.
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            qsizetype si = i;
            qsizetype sj = j;
            // Stops before the last digit, so "000" still leaves a "0" to compare.
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            // Both runs are now equally long, so comparing them as text is comparing by value, and
            // no number can overflow.
            const int c = a.mid(si, ei - si).compare(b.mid(sj, ej - sj));
            if (c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up; the one with characters left is the larger, so "Pump" comes before
    // "Pump-2".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::vector<uint32_t> ViewOrder(const std::vector<CSortEntry>& entries, int column, bool descending) {
    std::vector<uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    if (column == TREE_SORT_STORED || column < 0 || column >= TREE_COLUMN_COUNT)
        return order;
    const bool numeric = column == TREE_COLUMN_MODIFIED || column == TREE_COLUMN_SIZE;
    // Folded once per entry, not in each comparison. It stays empty for a numeric column, so the
    // comparison must not index it there.
    std::vector<QString> folded;
    if (!numeric) {
        folded.reserve(entries.size());
        for (const CSortEntry& entry : entries)
            folded.push_back(entry.text.toCaseFolded());
    }
    // Categories are ordered among themselves only by their names.
    const bool categoriesByName = column == TREE_COLUMN_NAME;
    const auto compare = [&](uint32_t a, uint32_t b) {
        const CSortEntry& x = entries[a];
        const CSortEntry& y = entries[b];
        if (x.category != y.category)
            return x.category;
        if (x.category && !categoriesByName)
            return false;
        int c = 0;
        if (numeric)
            c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
        else
            c = CompareNatural(folded[a], folded[b]);
        // Turning the test round, not the finished order, makes equal entries give false in both
        // directions, so the stable sort leaves them as stored.
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(order.begin(), order.end(), compare);
    return order;
}
