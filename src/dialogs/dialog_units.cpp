/*
 * Builds the controls and layouts of the dialogs, with sizes converted from dialog units to
 * pixels. A dialog first makes a CDialogUnits from itself, passes it to the Make functions, then
 * puts the returned controls into layouts and chains their tab order. Control ids are kept as a
 * dynamic property on the widget, which FindControl searches. Report lists also get an event
 * filter that handles the first key press on a marked but unselected row.
 */
#include "dialogs/dialog_units.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <cmath>

// The font is measured once, here: a later font change of the widget does not reach this object.
// If the 52 letters are 364 pixels wide together, m_baseX is 7.
CDialogUnits::CDialogUnits(const QWidget* widget) {
    const QFontMetricsF metrics(widget->font());
    // The average width of the Latin letters, as dialog templates measure it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = metrics.horizontalAdvance(letters) / letters.size();
    m_baseY = metrics.height();
}

// Rounds to the nearest pixel, halves away from zero: with m_baseX 7, 50 units give 87.5 and so 88
// pixels.
int CDialogUnits::X(int units) const {
    return static_cast<int>(std::lround(units * m_baseX / 4.0));
}

int CDialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * m_baseY / 8.0));
}

void SetControlId(QWidget* control, int id) {
    control->setProperty("controlId", id);
}

// Returns 0 for a widget without an id. FindControl tests the property itself instead, so a search
// for 0 does not match such widgets.
int GetControlId(const QWidget* control) {
    const QVariant id = control->property("controlId");
    return id.isValid() ? id.toInt() : 0;
}

namespace {

// A list that takes the focus marks its first row without selecting it. Up,
// Down and Enter take that row first, so that the keys neither skip the row
// the user sees marked nor meet a button that stays disabled.
class CMarkedRowKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // Runs before the list handles the event. Returning true swallows the key; returning false
    // lets the list process it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* list = qobject_cast<QTreeWidget*>(watched);
        if (!list || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* marked = list->currentItem();
        // Steps in only while a current row exists and nothing is selected. The keypad modifier is
        // masked out because keypad keys carry it, while Shift, Ctrl or Alt leave the key to the
        // list.
        if (!marked || marked->isSelected() || !list->selectedItems().isEmpty() ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            marked->setSelected(true);
            // Swallowed, as the list would otherwise move on to the neighbouring row.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Selected, the row's buttons apply; the key goes on to them.
            marked->setSelected(true);
            return false;
        default:
            return false;
        }
    }
};

} // namespace

// The search covers nested children too. Labels share the id -1, so looking for -1 yields only the
// first one found.
QWidget* FindControl(const QWidget* parent, int id) {
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        const QVariant value = child->property("controlId");
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    SetControlId(label, -1);
    return label;
}

QPushButton* MakePushButton(const QString& text, int id, int widthUnits, const CDialogUnits& du,
                            QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    SetControlId(button, id);
    button->setMinimumWidth(du.X(widthUnits));
    return button;
}

QLineEdit* MakeLineEdit(int id, int width, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    SetControlId(edit, id);
    edit->setFixedWidth(width);
    return edit;
}

QPushButton* MakeBrowseButton(int id, const CDialogUnits& du, QWidget* parent) {
    QPushButton* button = MakePushButton(QStringLiteral("..."), id, 22, du, parent);
    button->setFixedWidth(du.X(22));
    // Push buttons in a QDialog are auto-default unless told otherwise, and would then take over
    // Enter when focused.
    button->setAutoDefault(false);
    return button;
}

QTreeWidget* MakeReportView(int id, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    SetControlId(list, id);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Off because FitReportColumns widens the last column itself, from the width its contents
    // need.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The list is the filter's parent and deletes it along with itself.
    list->installEventFilter(new CMarkedRowKeys(list));
    return list;
}

// The pending layout is applied first, since the viewport width read below would otherwise be out
// of date. With a viewport of 300 pixels and columns of 80 and 120, the spare 100 makes the last
// column 220. Columns wider than the viewport together keep their content widths.
void FitReportColumns(QTreeWidget* list) {
    if (QWidget* window = list->window(); window && window->layout())
        window->layout()->activate();
    const int count = list->header()->count();
    int used = 0;
    for (int c = 0; c < count; ++c) {
        list->resizeColumnToContents(c);
        used += list->columnWidth(c);
    }
    const int spare = list->viewport()->width() - used;
    if (count > 0 && spare > 0)
        list->setColumnWidth(count - 1, list->columnWidth(count - 1) + spare);
}

// Equal stretches on both sides keep the buttons centred. The row has no parent yet; the layout it
// is added to takes it over.
QHBoxLayout* MakeCenteredButtonRow(const CDialogUnits& du, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(du.X(16));
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch(1);
    return row;
}

QVBoxLayout* MakeButtonColumn(const CDialogUnits& du, std::initializer_list<QPushButton*> buttons) {
    auto* column = new QVBoxLayout;
    column->setSpacing(du.Y(5));
    for (QPushButton* button : buttons)
        column->addWidget(button);
    column->addStretch(1);
    return column;
}

// Links neighbours pairwise, from front to back: {a, b, c} sets a before b, then b before c. Fewer
// than two controls change nothing.
void SetTabChain(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}
