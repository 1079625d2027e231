// The properties pane's details of the selected library item, one labelled
// row per fact (rows without a value are left out), texts selectable.
#pragma once

#include "item_details.h"

#include <QWidget>

#include <map>

class QGridLayout;
class QLabel;

class CDetailsPane : public QWidget {
    Q_OBJECT
public:
    enum Row { Name, Symbol, Type, EquipCode, Level, Path, Size, Modified, Categories, Files, Sheet };

    explicit CDetailsPane(QWidget* parent = nullptr);

    void Show(const CItemDetails& details);
    // An extra line under the file's facts (a drawing's sheet); empty hides it.
    void SetSheet(const QString& sheet);

    // What the pane shows: the title and the text of a row (empty when hidden).
    QString Title() const;
    QString RowText(Row row) const;
    // Everything shown, as lines of "label: text".
    QString Text() const;

private:
    void SetRow(Row row, const QString& text);

    QLabel* m_title = nullptr;
    QGridLayout* m_grid = nullptr;
    std::map<Row, std::pair<QLabel*, QLabel*>> m_rows;
};
