/*
 * Draws a bordered, one-line button with a space's icon and name. The constructor lays out the
 * labels without content, and setDestination fills them, so it has to run before the button is
 * shown and again whenever the space changes. Clicks come from the base button and reach the
 * callback only when there is a choice.
 */
#include "features/memos/presentation/share/shared_memo_space_button.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/share/share_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orsel {

SharedMemoSpaceButton::SharedMemoSpaceButton(bool canChoose, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), m_canChoose(canChoose), m_onTap(std::move(onTap))
{
    const ShareStyle& style = kShareStyle;
    setObjectName(QStringLiteral("sharedMemoSpaceButton"));
    setFixedHeight(style.spaceButtonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(canChoose ? Qt::StrongFocus : Qt::NoFocus);
    if (canChoose)
        setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.spaceButtonPadding, 0, style.spaceButtonPadding, 0);
    row->setSpacing(0);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(style.spaceIconSize, style.spaceIconSize);
    row->addWidget(m_icon);
    row->addSpacing(style.spaceNameGap);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("selectedSharedMemoSpace"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(appFont(style.spaceNameSize, QFont::DemiBold));
    // With the width hint ignored, a long name is cut off inside the row instead of widening the
    // page; the stretch gives it the room that is left.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextColor(m_name, style.text);
    row->addWidget(m_name, 1);
    if (canChoose) {
        auto* chevron = new QLabel(this);
        chevron->setObjectName(QStringLiteral("sharedMemoSpaceChevron"));
        chevron->setPixmap(materialIcon(icons::kChevronRight, color(style.muted), style.spaceChevronSize)
                               .pixmap(style.spaceChevronSize, style.spaceChevronSize));
        row->addWidget(chevron);
    }
    // Runs after the optional chevron is added, so that a press on any of the labels lands on the
    // button itself.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click can also be sent from code, whatever the focus policy and cursor say, so the
        // choice is checked again; calling an empty function would throw.
        if (m_canChoose && m_onTap)
            m_onTap();
    });
}

void SharedMemoSpaceButton::setDestination(const MemoSpaceDestination& destination)
{
    const ShareStyle& style = kShareStyle;
    const char32_t icon = destination.isPersonal ? icons::kLock : icons::kGroup;
    m_icon->setPixmap(
        materialIcon(icon, color(style.accent), style.spaceIconSize).pixmap(style.spaceIconSize, style.spaceIconSize));
    m_name->setText(destination.name);
    setAccessibleName(destination.name);
}

QSize SharedMemoSpaceButton::sizeHint() const
{
    // The name adds no width here: 14 + 20 + 10 + 14 is 58, or 78 with the chevron.
    return {QWidget::sizeHint().width(), kShareStyle.spaceButtonHeight};
}

void SharedMemoSpaceButton::paintEvent(QPaintEvent*)
{
    const ShareStyle& style = kShareStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(hasFocus() ? style.accent : style.border), 1));
    painter.setBrush(color(style.box));
    // A pen of width 1 is centred on its path, so the half-pixel inset keeps the whole stroke
    // inside the widget: at height 52 the path runs from 0.5 to 51.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.boxRadius, style.boxRadius);
}

}  // namespace orsel
