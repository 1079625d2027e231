// Geometry and control ids of the module's dialog templates: template sizes
// are given in dialog units of the template font, turned here into pixels of
// the dialog's own font so that layouts keep the templates' proportions.
#pragma once

#include <QSize>
#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

class CDialogUnits {
public:
    explicit CDialogUnits(const QWidget* widget);
    int X(int units) const;
    int Y(int units) const;
    QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }

private:
    double m_baseX; // pixels per 4 horizontal units
    double m_baseY; // pixels per 8 vertical units
};

// The resource id of a control, read by tests and tools. Labels carry -1.
void SetControlId(QWidget* control, int id);
int GetControlId(const QWidget* control);
// The first child of parent carrying the id, or null.
QWidget* FindControl(const QWidget* parent, int id);

// Controls of a template: a label (id -1) and a push button of the given
// width in dialog units.
QLabel* MakeLabel(const QString& text, QWidget* parent);
QPushButton* MakePushButton(const QString& text, int id, int widthUnits, const CDialogUnits& du,
                            QWidget* parent);
// A single-line edit of a fixed width in pixels.
QLineEdit* MakeLineEdit(int id, int width, QWidget* parent);
// The small "..." button beside a field (22 units wide), which Enter never
// presses.
QPushButton* MakeBrowseButton(int id, const CDialogUnits& du, QWidget* parent);
// A list view in report form: rows of columns, one whole row selected at a
// time, headers left-aligned and fixed in place.
QTreeWidget* MakeReportView(int id, QWidget* parent);
// Every column fits its header and its texts; the last one also takes what
// the list has to spare, as a report view's last column does.
void FitReportColumns(QTreeWidget* list);
// Buttons side by side, centred, as the templates place OK and Cancel.
QHBoxLayout* MakeCenteredButtonRow(const CDialogUnits& du, std::initializer_list<QPushButton*> buttons);
// Buttons one below the other at the top, as the templates place OK and
// Cancel beside the fields.
QVBoxLayout* MakeButtonColumn(const CDialogUnits& du, std::initializer_list<QPushButton*> buttons);
// The controls take the focus one after the other in this order, as a
// template's tab order runs.
void SetTabChain(std::initializer_list<QWidget*> controls);
