/*
 * Turns a fixed-height row into a button whose behaviour hangs on one condition: whether it was
 * given an action. The constructor sets cursor, focus and the click connection from it, and hit
 * testing and painting ask it again through isTappable(). Subclasses fill the row with addPart,
 * while the base paints just the highlight behind those children.
 */
#include "features/memos/presentation/space/space_tile.h"

#include "core/presentation/app_colors.h"
#include "features/memos/presentation/space/space_management_style.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orsel {

SpaceTile::SpaceTile(int height, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap))
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Ask the member here, not onTap: the parameter has already been moved from.
    if (isTappable()) {
        setCursor(Qt::PointingHandCursor);
        // Reached by the keyboard; a click leaves no lasting highlight behind.
        setFocusPolicy(Qt::TabFocus);
        // The action is taken out of the tile before it runs: it may close the tab that holds us.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (const std::function<void()> tap = m_onTap)
                tap();
        });
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(style.tileHorizontalPadding, 0, style.tileHorizontalPadding, 0);
    m_row->setSpacing(style.tileSpacing);
}

void SpaceTile::addPart(QWidget* part, int stretch)
{
    // Without this a label or mark would be the widget under the pointer, and a press on it would
    // not start on the tile itself.
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(part, stretch);
}

bool SpaceTile::hitButton(const QPoint& position) const
{
    // A false answer makes QAbstractButton ignore the press, so an inert row neither goes down nor
    // emits clicked.
    return isTappable() && QAbstractButton::hitButton(position);
}

void SpaceTile::paintEvent(QPaintEvent*)
{
    // Hover, press and keyboard focus share one highlight; otherwise nothing is drawn and the card
    // behind shows through.
    if (!isTappable() || !(m_hovered || isDown() || hasFocus()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    painter.setBrush(color(style.tilePressed));
    const int side = style.tileGroundSideInset;
    const int vertical = style.tileGroundVerticalInset;
    painter.drawRoundedRect(QRectF(rect()).adjusted(side, vertical, -side, -vertical), style.tileGroundRadius,
                            style.tileGroundRadius);
}

void SpaceTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SpaceTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace orsel
