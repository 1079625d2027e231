// Shows the preview of one drawing, fitted to the widget and sharp at its
// device pixel ratio. Rendering runs on a worker thread and results are
// kept in CPreviewCache::Shared(), so that a large file never holds up the
// window and a file seen before shows at once. Panes embed it and call
// SetFile with a native path.
#pragma once

#include "preview/pid_preview.h"
#include "preview/preview_cache.h"

#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

class CPreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit CPreviewWidget(QWidget* parent = nullptr);
    ~CPreviewWidget() override;

    // The drawing to show; an empty path shows the placeholder.
    void SetFile(const QString& path);
    void SetPlaceholder(const QString& text);
    QString File() const { return m_path; }

    // What is shown: the picture (null while there is none), the message in
    // its place, and a line about the drawing ("420 x 297 mm, 64 symbols").
    QImage Image() const { return m_shown.m_image; }
    QString Message() const;
    QString Summary() const { return m_shown.Summary(); }
    bool IsRendering() const { return m_rendering; }

    // Waits for the rendering in flight and shows it (tests, screenshots).
    void WaitForRender();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A new picture or message is shown.
    void PreviewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize Box() const;
    // Shows the cached picture for the current box, or starts rendering it.
    void Request();
    void Show(const CPreviewImage& preview);
    void OnRendered();

    QString m_path;
    QString m_placeholder;
    CPreviewImage m_shown;
    bool m_stale = false; // m_shown is of the file but another size
    bool m_rendering = false;
    CPreviewKey m_pendingKey;
    QFutureWatcher<CPreviewImage> m_watcher;
    // Renders that are no longer wanted skip their work.
    std::shared_ptr<std::atomic<int>> m_ticket;
    QTimer m_resizeTimer;
};
