/*
 * Keeps the full string in m_full and hands QLabel a cut copy, recomputed whenever the text, size
 * or font changes.
 */
#include "core/presentation/widgets/elided_label.h"

#include <QEvent>

namespace orsel {

namespace {
constexpr int kMinimumWidth = 40;
}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    // Measures the full text, not the shown one; otherwise a label once cut would ask only for its
    // cut width and not grow back.
    return QSize(fontMetrics().horizontalAdvance(m_full) + 1, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(kMinimumWidth, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    // Below 40 pixels the text is still cut for 40, and the widget clips the rest.
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(width(), kMinimumWidth)));
}

}  // namespace orsel
