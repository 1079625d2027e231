// The splitter of a library window's two panes. The left pane keeps the
// width the user gave it (or the saved one) whenever there is room for it,
// coming back to it when a window that was made small grows again; neither
// pane is ever narrower than a readable minimum, and neither collapses.
#pragma once

#include <QList>
#include <QSplitter>

// The widths of the two panes for a splitter of total width (handle not
// counted) when the left pane wants a width; each keeps its minimum while
// the total allows, the left pane giving way first.
QList<int> FitPaneWidths(int total, int wantedLeft, int leftMinimum, int rightMinimum);

class CPaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit CPaneSplitter(QWidget* parent = nullptr);

    // The left pane's width as the user (or the owner, by setSizes) chose
    // it, which it takes whenever there is room.
    int WantedLeftWidth() const;
    void SetWantedLeftWidth(int width);
    // The narrowest a pane may get: about a dozen characters beside an icon.
    int PaneMinimum() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();
    int m_wantedLeft = -1;
    // The left width the last fit gave: any other was chosen since.
    int m_fittedLeft = -1;
};
