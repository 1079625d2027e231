#include "document/pane_splitter.h"

#include <QFontMetrics>

#include <algorithm>

QList<int> FitPaneWidths(int total, int wantedLeft, int leftMinimum, int rightMinimum) {
    total = std::max(0, total);
    int left = std::max(wantedLeft, leftMinimum);
    // The right pane keeps its minimum as long as the left one can give way.
    left = std::min(left, std::max(leftMinimum, total - rightMinimum));
    left = std::min(left, total);
    return {left, total - left};
}

CPaneSplitter::CPaneSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setChildrenCollapsible(false);
}

int CPaneSplitter::WantedLeftWidth() const {
    const int now = sizes().value(0);
    return now != m_fittedLeft || m_wantedLeft < 0 ? now : m_wantedLeft;
}

int CPaneSplitter::PaneMinimum() const {
    const QFontMetrics metrics(font());
    return std::max(120, 16 * metrics.averageCharWidth() + 40);
}

void CPaneSplitter::SetWantedLeftWidth(int width) {
    m_wantedLeft = std::max(0, width);
    Fit();
}

void CPaneSplitter::resizeEvent(QResizeEvent* event) {
    // A width set since the last fit (a drag, setSizes) is the one wanted now.
    if (m_fittedLeft >= 0)
        m_wantedLeft = WantedLeftWidth();
    QSplitter::resizeEvent(event);
    Fit();
}

void CPaneSplitter::Fit() {
    if (count() != 2 || m_wantedLeft < 0)
        return;
    const int total = width() - handleWidth();
    if (total <= 0)
        return;
    const QList<int> fitted =
        FitPaneWidths(total, m_wantedLeft, widget(0)->minimumWidth(), widget(1)->minimumWidth());
    if (fitted != sizes())
        setSizes(fitted);
    m_fittedLeft = sizes().value(0);
}
