/*
 * Draws three dots whose size and opacity follow one sine wave, each dot lagging the one before. A
 * timer that stops on hide asks for repaints, and each paint reads its phase from m_clock, so late
 * ticks drop frames without slowing the wave. With animations off the phase stays at 0 and the
 * dots stand still.
 */
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"

#include "core/presentation/animation_policy.h"
#include "core/presentation/widgets/loading_style.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace orsel {

OrselBimLoadingIndicator::OrselBimLoadingIndicator(QColor color, qreal size, QWidget* parent)
    : QWidget(parent), m_color(color), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(qRound(size), qRound(size));
    // Decoration only: screen readers hear the surrounding label instead.
    setAccessibleName(QString());
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

OrselBimLoadingIndicator::Dot OrselBimLoadingIndicator::dotAt(QSizeF canvas, qreal t, int index)
{
    const LoadingStyle& style = kLoadingStyle;
    const qreal pi = std::numbers::pi;
    // The result runs from 0 to 1, and each index lags by pi / 3, a sixth of a period or 150 ms of
    // 900. At t = 0 the first dot gets 0.5, so its opacity is 0.4 + 0.6 * 0.5 = 0.7.
    const qreal s = (std::sin(2 * pi * t - index * pi / 3) + 1) / 2;
    Dot dot;
    dot.opacity = style.minOpacity + style.opacitySpan * s;
    dot.center = QPointF(canvas.width() / 2 + (index - 1) * canvas.width() / style.spacingDivisor, canvas.height() / 2);
    const qreal shortest = qMin(canvas.width(), canvas.height());
    dot.radius = shortest / style.radiusDivisor * (style.minRadiusFactor + style.radiusFactorSpan * s);
    return dot;
}

qreal OrselBimLoadingIndicator::animationValue() const
{
    if (!animationsEnabled())
        return 0;
    const qint64 period = kLoadingStyle.periodMs;
    // The remainder keeps the value from 0 up to but not including 1: 1350 ms gives 450 / 900 =
    // 0.5. The wrap shows no jump because the sine makes one full turn per period.
    return static_cast<qreal>(m_clock.elapsed() % period) / period;
}

QSize OrselBimLoadingIndicator::sizeHint() const
{
    return QSize(qRound(m_size), qRound(m_size));
}

void OrselBimLoadingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal t = animationValue();
    for (int i = 0; i < 3; ++i) {
        const Dot dot = dotAt(size(), t, i);
        QColor fill = m_color;
        // The wave's opacity replaces the base colour's own alpha rather than scaling it.
        fill.setAlphaF(static_cast<float>(dot.opacity));
        painter.setBrush(fill);
        painter.drawEllipse(dot.center, dot.radius, dot.radius);
    }
}

void OrselBimLoadingIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animationsEnabled())
        m_ticker.start();
}

void OrselBimLoadingIndicator::hideEvent(QHideEvent* event)
{
    m_ticker.stop();
    QWidget::hideEvent(event);
}

}  // namespace orsel
