/*
 * Turns a path and the widget's size into a picture without rendering on the interface thread.
 * SetFile and the resize timer lead to Request, which takes the picture from the shared cache or
 * starts a render on a pool; OnRendered stores the result and hands it to Show, and paintEvent
 * draws what m_shown holds. Each Request raises a counter shared with the jobs, so a job still
 * queued by then gives up. m_pendingKey belongs to the latest request and is the key its result is
 * stored under.
 */
#include "preview/preview_widget.h"

#include "preview/symbol_library.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// A-series sheets; the aspect the widget asks for before it knows better.
constexpr double kSheetAspect = 0.7071;
constexpr int kMargin = 6;

// Two renders at a time at most, whatever else the process runs. The pool
// goes with the application object, which waits for its renders.
QThreadPool& RenderPool() {
    // The QPointer turns null when the application object deletes the pool, so a later application
    // object gets a new pool.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(2);
        pool->setObjectName(QStringLiteral("PreviewRender"));
    }
    return *pool;
}

} // namespace

CPreviewWidget::CPreviewWidget(QWidget* parent)
    : QWidget(parent), m_placeholder(QStringLiteral("No drawing selected")),
      m_ticket(std::make_shared<std::atomic<int>>(0)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&m_watcher, &QFutureWatcher<CPreviewImage>::finished, this, &CPreviewWidget::OnRendered);
    // Each start of a running timer begins the wait again, so a drag of the window's edge gives
    // one Request, 120 ms after the last resize.
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(120);
    connect(&m_resizeTimer, &QTimer::timeout, this, &CPreviewWidget::Request);
}

CPreviewWidget::~CPreviewWidget() {
    // Queued jobs then skip their render. They share ownership of the counter, so it outlives the
    // widget as long as they need it.
    ++*m_ticket;
}

void CPreviewWidget::SetFile(const QString& path) {
    if (path == m_path && (m_shown.Ok() || !m_shown.m_error.isEmpty() || m_watcher.isRunning())) {
        // The same file again: only a change on disk draws it anew.
        const CPreviewKey key =
            CPreviewKey::For(path, Box() * devicePixelRatioF(), CSymbolLibrary::SettingFolders());
        // The key also holds the box and the symbol folders' stamps, so a change in those leads to
        // a new request too.
        if (key == m_pendingKey)
            return;
    }
    m_path = path;
    m_shown = CPreviewImage();
    m_stale = false;
    Request();
}

void CPreviewWidget::SetPlaceholder(const QString& text) {
    m_placeholder = text;
    if (m_path.isEmpty())
        update();
}

QString CPreviewWidget::Message() const {
    if (m_path.isEmpty())
        return m_placeholder;
    if (m_shown.Ok())
        return QString();
    if (!m_shown.m_error.isEmpty())
        return QStringLiteral("No preview: %1").arg(m_shown.m_error);
    return QStringLiteral("Drawing the preview\u2026");
}

QSize CPreviewWidget::Box() const {
    const QRect area = contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // A widget squeezed to nothing still asks for 16 by 16, never an empty or negative box.
    return QSize(std::max(area.width(), 16), std::max(area.height(), 16));
}

void CPreviewWidget::Request() {
    ++*m_ticket;
    m_rendering = false;
    if (m_path.isEmpty()) {
        // Watching an empty future drops the previous one, so a late result cannot replace the
        // placeholder.
        m_watcher.setFuture(QFuture<CPreviewImage>());
        m_pendingKey = CPreviewKey();
        m_shown = CPreviewImage();
        update();
        emit PreviewChanged();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize box = Box();
    // The settings are read here, on the interface thread.
    const QStringList folders = CSymbolLibrary::SettingFolders();
    const CPreviewKey key = CPreviewKey::For(m_path, box * ratio, folders);
    // The key is taken before the render: if the file changes meanwhile, its next key differs and
    // the result is not found for it.
    m_pendingKey = key;
    CPreviewImage cached;
    if (CPreviewCache::Shared().Find(key, cached)) {
        m_watcher.setFuture(QFuture<CPreviewImage>());
        Show(cached);
        return;
    }
    // QPromise can only be moved; behind a shared pointer the lambda that holds it can be copied.
    auto promise = std::make_shared<QPromise<CPreviewImage>>();
    QFuture<CPreviewImage> future = promise->future();
    // Started before the job is queued, so that the watcher counts as running from the outset,
    // which SetFile asks about.
    promise->start();
    const std::shared_ptr<std::atomic<int>> ticket = m_ticket;
    // The job gets copies and no pointer to the widget, which may be gone before it ends.
    const int wanted = ticket->load();
    const QString path = m_path;
    RenderPool().start([promise, ticket, wanted, path, box, ratio, folders] {
        CPreviewImage result;
        // Skipped when the widget has moved on meanwhile.
        if (ticket->load() == wanted)
            result = CPidPreview::RenderFile(path, box, ratio, CPreviewLimits(), folders);
        // A skipped job delivers an empty result, so whoever waits for the future is released.
        promise->addResult(result);
        promise->finish();
    });
    m_watcher.setFuture(future);
    m_rendering = true;
    update();
}

void CPreviewWidget::OnRendered() {
    const QFuture<CPreviewImage> future = m_watcher.future();
    if (future.resultCount() < 1)
        return;
    const CPreviewImage result = future.result();
    if (!result.Ok() && result.m_error.isEmpty())
        return; // skipped
    m_rendering = false;
    // m_pendingKey still fits this result, because Request replaces the watched future whenever it
    // sets a new key.
    CPreviewCache::Shared().Insert(m_pendingKey, result);
    Show(result);
}

void CPreviewWidget::Show(const CPreviewImage& preview) {
    // Set first, as Message below reads it.
    m_shown = preview;
    m_stale = false;
    // What the reader put right goes with the summary.
    setToolTip(preview.Ok() ? (QStringList{preview.Summary()} + preview.m_notes).join(QLatin1Char('\n'))
                            : Message());
    update();
    emit PreviewChanged();
}

void CPreviewWidget::WaitForRender() {
    // A size that has not settled yet is drawn now.
    if (m_resizeTimer.isActive()) {
        m_resizeTimer.stop();
        Request();
    }
    m_watcher.waitForFinished();
    // The watcher reports through posted events, also when the render ended
    // before this call.
    QCoreApplication::sendPostedEvents(&m_watcher);
}

QSize CPreviewWidget::sizeHint() const {
    return QSize(320, heightForWidth(320));
}

QSize CPreviewWidget::minimumSizeHint() const {
    return QSize(120, 90);
}

int CPreviewWidget::heightForWidth(int width) const {
    const double aspect = m_shown.Ok() && m_shown.m_sheetMm.width() > 0
                              ? m_shown.m_sheetMm.height() / m_shown.m_sheetMm.width()
                              : kSheetAspect;
    // The margins are taken off before the aspect is applied and added again after. Without a
    // picture, width 320 gives 308 * 0.7071, rounded to 218, plus 12, so 230. The clamp keeps very
    // long or tall sheets from asking for extreme heights.
    return static_cast<int>(std::lround((width - 2 * kMargin) * std::clamp(aspect, 0.25, 2.0))) + 2 * kMargin;
}

void CPreviewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_path.isEmpty())
        return;
    // The picture shown meanwhile is scaled; the new one comes when the
    // size has settled.
    m_stale = m_shown.Ok();
    m_resizeTimer.start();
}

void CPreviewWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another screen may have another pixel ratio, which Request reads anew; with the same ratio
    // the key stays the same and the cache can answer.
    if (event->type() == QEvent::ScreenChangeInternal && !m_path.isEmpty())
        m_resizeTimer.start();
}

void CPreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (m_shown.Ok()) {
        const QImage& image = m_shown.m_image;
        // From device to logical pixels: an image 840 wide at ratio 2 covers 420.
        QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
        // A fresh picture that fits is drawn at its own size to stay sharp; a stale or too large
        // one is scaled to the area.
        if (m_stale || size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.left() + (area.width() - size.width()) / 2,
                            area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
        // A sheet lying on the pane.
        painter.fillRect(target.translated(2, 2), palette().color(QPalette::Shadow).lighter(300));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_stale);
        painter.drawImage(target, image);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
        return;
    }
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, Message());
}
