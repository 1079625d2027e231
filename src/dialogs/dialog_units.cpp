#include "dialogs/dialog_units.h"

#include <QFontMetricsF>
#include <QVariant>
#include <QWidget>

#include <cmath>

CDialogUnits::CDialogUnits(const QWidget* widget) {
    const QFontMetricsF metrics(widget->font());
    // The average width of the Latin letters, as dialog templates measure it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseX = metrics.horizontalAdvance(letters) / letters.size();
    m_baseY = metrics.height();
}

int CDialogUnits::X(int units) const {
    return static_cast<int>(std::lround(units * m_baseX / 4.0));
}

int CDialogUnits::Y(int units) const {
    return static_cast<int>(std::lround(units * m_baseY / 8.0));
}

void SetControlId(QWidget* control, int id) {
    control->setProperty("controlId", id);
}

int GetControlId(const QWidget* control) {
    const QVariant id = control->property("controlId");
    return id.isValid() ? id.toInt() : 0;
}

QWidget* FindControl(const QWidget* parent, int id) {
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        const QVariant value = child->property("controlId");
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}
