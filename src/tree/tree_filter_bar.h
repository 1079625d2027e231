// The filter field above a library tree: Ctrl+F opens it, typing filters
// the tree once the keys pause, Down goes into the tree, and Esc clears the
// filter, gives the tree back its view and closes the field.
#pragma once

#include <QLineEdit>

#include <memory>

class CHalvoCtrl;
class CTreeFilter;
class QTimer;

class CTreeFilterBar : public QLineEdit {
    Q_OBJECT

public:
    CTreeFilterBar(CHalvoCtrl* tree, QWidget* parent);
    ~CTreeFilterBar() override;

    // Shows the field with the keyboard focus in it.
    void Open();
    // Clears the filter and hides the field; the tree takes the keys.
    void Close();
    // Filters by the field's text now instead of after the pause.
    void ApplyNow();
    // The files the filter shows (0 when it is not filtering).
    int GetMatches() const { return m_matches; }
    CTreeFilter& GetFilter() { return *m_filter; }

signals:
    // The field was opened or closed: the owner lays out again.
    void Toggled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl+F in the tree opens the field; Esc there clears the filter too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CHalvoCtrl* m_tree;
    std::unique_ptr<CTreeFilter> m_filter;
    QTimer* m_pause;
    QTimer* m_prepare;
    int m_matches = 0;
};
