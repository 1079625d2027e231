// Progress of a paste that copies files: a dialog appears once the paste has
// run for half a second (by the module's tick count) and lets the user stop
// between two files.
#pragma once

#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

class CPasteProgress {
public:
    static constexpr std::uint32_t kShowAfter = 500; // milliseconds

    CPasteProgress(QWidget* parent, int total);
    ~CPasteProgress();
    CPasteProgress(const CPasteProgress&) = delete;
    CPasteProgress& operator=(const CPasteProgress&) = delete;

    // Reports that done of the total files are copied. False once the user
    // has cancelled: the caller stops before the next file.
    bool Step(int done);
    bool WasShown() const { return m_dialog != nullptr; }

private:
    QWidget* m_parent;
    int m_total;
    std::uint32_t m_start;
    bool m_cancelled = false;
    std::unique_ptr<QProgressDialog> m_dialog;
};
