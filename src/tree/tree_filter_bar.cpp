#include "tree/tree_filter_bar.h"

#include "tree/tree_filter.h"

#include <halvo/tree.h>

#include <QKeyEvent>
#include <QTimer>

namespace {

// Long enough to take a word typed at speed as one change.
constexpr int kPauseMs = 150;
// Short enough that keys pressed meanwhile wait unnoticed.
constexpr int kSliceMs = 8;

} // namespace

CTreeFilterBar::CTreeFilterBar(CHalvoCtrl* tree, QWidget* parent)
    : QLineEdit(parent), m_tree(tree), m_filter(std::make_unique<CTreeFilter>(tree)),
      m_pause(new QTimer(this)), m_prepare(new QTimer(this)) {
    setObjectName(QStringLiteral("TreeFilter"));
    setPlaceholderText(QStringLiteral("Filter by title, key, description or equipment code"));
    setClearButtonEnabled(true);
    hide();
    m_pause->setSingleShot(true);
    m_pause->setInterval(kPauseMs);
    connect(m_pause, &QTimer::timeout, this, &CTreeFilterBar::ApplyNow);
    m_prepare->setInterval(0);
    connect(m_prepare, &QTimer::timeout, this, [this] {
        if (m_filter->PrepareSome(kSliceMs))
            m_prepare->stop();
    });
    connect(this, &QLineEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
    tree->installEventFilter(this);
    // An edit of the tree while it is filtered is filtered too, once it is done.
    connect(tree, &CHalvoCtrl::TreeChanged, this, [this] {
        if (m_filter->IsActive())
            m_pause->start();
    });
}

CTreeFilterBar::~CTreeFilterBar() = default;

void CTreeFilterBar::Open() {
    const bool opening = isHidden();
    show();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
    if (opening) {
        emit Toggled();
        // The fields are folded in slices while the user starts typing.
        m_prepare->start();
    }
}

void CTreeFilterBar::Close() {
    m_pause->stop();
    clear();
    m_pause->stop();
    ApplyNow();
    const bool closing = !isHidden();
    hide();
    m_tree->setFocus(Qt::OtherFocusReason);
    if (closing)
        emit Toggled();
}

void CTreeFilterBar::ApplyNow() {
    m_pause->stop();
    if (text().toStdString() == m_filter->GetText() && !m_filter->IsActive())
        return;
    m_matches = text().toStdString() == m_filter->GetText() ? m_filter->Reapply()
                                                            : m_filter->SetText(text().toStdString());
}

void CTreeFilterBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        Close();
        return;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The first match is current already; the tree takes over.
        event->accept();
        ApplyNow();
        m_tree->setFocus(Qt::OtherFocusReason);
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

bool CTreeFilterBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_tree && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+F is the tree's own, whatever shortcut the window has for it.
        if (key->matches(QKeySequence::Find)) {
            event->accept();
            if (type == QEvent::KeyPress)
                Open();
            return true;
        }
        // An open editor takes its own keys; the tree sees only its own.
        if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            !isHidden()) {
            Close();
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}
