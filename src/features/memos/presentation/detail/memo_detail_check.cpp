/*
 * Draws a round check from one number, m_progress, which runs from 0 for open to 1 for done.
 * setDone records the new state and then either sets m_progress to its end at once or lets the
 * animation carry it there, with a repaint for each value. paintEvent only reads that number and
 * the enabled state, so the circle fades in step with the animation.
 */
#include "features/memos/presentation/detail/memo_detail_check.h"

#include "core/presentation/animation_policy.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/detail/detail_style.h"

#include <QPainter>

namespace orsel {

MemoDetailCheck::MemoDetailCheck(QWidget* parent) : QAbstractButton(parent)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setFixedSize(style.checkAreaWidth, style.checkAreaHeight);
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setAccessibleName(QStringLiteral("완료하기"));
    m_animation.setDuration(style.checkAnimationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
}

QSize MemoDetailCheck::sizeHint() const
{
    return QSize(kMemoDetailStyle.checkAreaWidth, kMemoDetailStyle.checkAreaHeight);
}

void MemoDetailCheck::setDone(bool done)
{
    // A repeated call must not restart a running fade. A new button already stands at open with
    // progress 0, so a first setDone(false) returns here and keeps the name given in the
    // constructor.
    if (done == m_done && (m_animation.state() == QAbstractAnimation::Running || m_progress == (done ? 1 : 0)))
        return;
    m_done = done;
    setChecked(done);
    setAccessibleName(done ? QStringLiteral("완료됨") : QStringLiteral("완료하기"));
    m_animation.stop();
    const qreal target = done ? 1 : 0;
    if (!animationsEnabled() || !isVisible()) {
        m_progress = target;
        update();
        return;
    }
    // Starting from the current progress avoids a jump: a fade turned back at 0.4 runs from 0.4 to
    // 0.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target);
    m_animation.start();
}

void MemoDetailCheck::paintEvent(QPaintEvent*)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = style.checkCircle;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QColor ring = color(isEnabled() ? style.ring : colors::kOutlineVariant);
    QColor fill = color(style.accent);
    fill.setAlphaF(m_progress);
    painter.setPen(QPen(ring, 1.6));
    painter.setBrush(Qt::NoBrush);
    // The ring stays under the fill until that is opaque. The inset of 0.8 is half the 1.6 pen,
    // which keeps the whole stroke inside the circle.
    if (m_progress < 1)
        painter.drawEllipse(circle.adjusted(0.8, 0.8, -0.8, -0.8));
    if (m_progress > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        QColor mark = color(style.onAccent);
        mark.setAlphaF(m_progress);
        paintMaterialIcon(painter, circle, icons::kCheck, mark, side - 4);
    }
}

}  // namespace orsel
