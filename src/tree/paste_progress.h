// Progress of a paste that copies files: a dialog appears once the paste has
// run for half a second (by the module's tick count) and lets the user stop
// between two files. The dialog and the rest of the window are looked after
// a few times a second, however many files there are, and the tree's layout
// waits for the end of the paste: its speed does not depend on how much of
// the tree is open.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class CHalvoCtrl;
class CLayoutHold;
class QProgressDialog;
class QWidget;

class CPasteProgress {
public:
    static constexpr std::uint32_t kShowAfter = 500; // milliseconds
    static constexpr std::uint32_t kLookEvery = 100; // milliseconds

    // tree: the control the files go to, whose layout is held meanwhile;
    // the dialog's title and text say what runs (a paste by default).
    CPasteProgress(QWidget* parent, int total, CHalvoCtrl* tree = nullptr,
                   const QString& title = QStringLiteral("Paste"),
                   const QString& label = QStringLiteral("Copying files..."));
    ~CPasteProgress();
    CPasteProgress(const CPasteProgress&) = delete;
    CPasteProgress& operator=(const CPasteProgress&) = delete;

    // Reports that done of the total files are copied. False once the user
    // has cancelled: the caller stops before the next file.
    bool Step(int done);
    bool WasShown() const { return m_dialog != nullptr; }
    // From here on the work cannot be stopped whole: the dialog offers no Cancel.
    void RunsToItsEnd();

private:
    QWidget* m_parent;
    int m_total;
    QString m_title, m_label;
    std::uint32_t m_start;
    std::uint32_t m_lastLook = 0;
    bool m_cancelled = false;
    bool m_canCancel = true;
    std::unique_ptr<CLayoutHold> m_hold;
    std::unique_ptr<QProgressDialog> m_dialog;
};
