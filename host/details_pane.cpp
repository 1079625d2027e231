/*
 * Builds a title and one pair of labels per row once, then shows an item by setting texts and
 * hiding the rows left empty. Show clears every row before filling those that suit the item's
 * kind, so SetSheet has to be called after it. The labels themselves hold the state: Title,
 * RowText and Text read back from them what is on display.
 */
#include "details_pane.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// The order here is the order on screen and in Text, whatever the order of the enum. Each Row
// value needs an entry, since the constructor fills m_rows from this table and the look-ups with
// at() throw for a missing row.
const struct {
    CDetailsPane::Row row;
    const char* label;
} kRows[] = {
    {CDetailsPane::Name, "File"},
    {CDetailsPane::Symbol, "Symbol"},
    {CDetailsPane::Type, "Type"},
    {CDetailsPane::EquipCode, "Equipment code"},
    {CDetailsPane::Level, "Level"},
    {CDetailsPane::Files, "Files"},
    {CDetailsPane::Categories, "Filed under"},
    {CDetailsPane::Size, "Size"},
    {CDetailsPane::Modified, "Modified"},
    {CDetailsPane::Sheet, "Sheet"},
    {CDetailsPane::Path, "Path"},
};

// Only 1 takes the singular, so 0 gives "0 files". The number is written in the default locale's
// way, which may group its digits.
QString Count(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(QLocale().toString(n), QString::fromLatin1(n == 1 ? one : many));
}

} // namespace

CDetailsPane::CDetailsPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ItemDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("DetailsTitle"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long name without spaces must not widen the pane past its edge.
    m_title->setMinimumWidth(1);
    QFont big = m_title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.25);
    m_title->setFont(big);
    layout->addWidget(m_title);
    // A grid rather than a form: the form reckons the height of wrapped
    // values short and squeezes a row to nothing.
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(1, 1);
    layout->addLayout(m_grid);
    for (const auto& r : kRows) {
        auto* label = new QLabel(QString::fromLatin1(r.label) + QLatin1Char(':'), this);
        label->setStyleSheet(QStringLiteral("color: palette(dark);"));
        auto* value = new QLabel(this);
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Long paths break anywhere rather than widen the pane.
        value->setMinimumWidth(1);
        // Read once for both labels: adding the first one raises the count, and the value would
        // land a row lower.
        const int at = m_grid->rowCount();
        m_grid->addWidget(label, at, 0, Qt::AlignLeft | Qt::AlignTop);
        m_grid->addWidget(value, at, 1);
        m_rows[r.row] = {label, value};
    }
    // Comes after the loop because SetRow needs the row's labels in m_rows.
    Show(CItemDetails());
}

void CDetailsPane::SetRow(Row row, const QString& text) {
    auto& [label, value] = m_rows.at(row);
    value->setText(text);
    label->setVisible(!text.isEmpty());
    value->setVisible(!text.isEmpty());
}

// Clearing first keeps a category from showing the size or symbol of the file selected before it.
// The sheet row is cleared here too and not filled again.
void CDetailsPane::Show(const CItemDetails& d) {
    for (auto& [row, labels] : m_rows)
        SetRow(row, QString());
    m_title->setText(d.title);
    m_title->setVisible(d.kind != CItemDetails::None);
    if (d.kind == CItemDetails::None)
        return;
    SetRow(Level, d.level);
    if (d.kind == CItemDetails::Category) {
        SetRow(Files, d.filesFolder
                          ? Count(d.fileCount, "file in the library folder", "files in the library folder")
                          : Count(d.fileCount, "file", "files"));
        SetRow(Path, d.nativePath);
        return;
    }
    SetRow(Name, d.fileName);
    SetRow(Symbol, d.symbol);
    SetRow(Type, d.type);
    SetRow(EquipCode, d.equipCode);
    // A file without categories gets a sentence instead of an empty text, which would hide the
    // row. Several categories stand one to a line.
    SetRow(Categories, d.categories.isEmpty() ? QStringLiteral("No category (only listed)")
                                              : d.categories.join(QLatin1Char('\n')));
    SetRow(Path, d.nativePath);
    const QLocale locale;
    if (d.exists) {
        // The traditional format divides by 1024 and keeps one decimal here, so 1536 bytes shows
        // as 1.5 in the kilobyte unit.
        SetRow(Size, locale.formattedDataSize(d.size, 1, QLocale::DataSizeTraditionalFormat));
        SetRow(Modified, locale.toString(d.modified, QLocale::ShortFormat));
    } else {
        // Modified stays hidden for a missing file, as it was cleared above.
        SetRow(Size, QStringLiteral("The file is missing from the library folder."));
    }
}

void CDetailsPane::SetSheet(const QString& sheet) {
    SetRow(Sheet, sheet);
}

QString CDetailsPane::Title() const {
    // isVisibleTo(this) ignores whether the pane itself is on screen, so the answer is right
    // before the window is shown; isVisible() would be false until then.
    return m_title->isVisibleTo(this) ? m_title->text() : QString();
}

QString CDetailsPane::RowText(Row row) const {
    const QLabel* value = m_rows.at(row).second;
    return value->isVisibleTo(this) ? value->text() : QString();
}

// Built from Title and RowText, so hidden rows drop out. A value with line breaks, such as two
// categories, spreads over lines of which only the first has the label.
QString CDetailsPane::Text() const {
    QStringList lines;
    if (!Title().isEmpty())
        lines << Title();
    for (const auto& r : kRows)
        if (!RowText(r.row).isEmpty())
            lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(r.label), RowText(r.row));
    return lines.join(QLatin1Char('\n'));
}
