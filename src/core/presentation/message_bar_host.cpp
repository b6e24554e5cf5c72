/*
 * Paints a rounded bar with a text, an optional action button and a close button, filled from the
 * model's current entry. Each currentChanged leads to refresh(), which hides the bar or fills,
 * places and shows it; clicks go back to the model, whose next signal updates the bar. The bar
 * follows the parent's resizes itself, but a floor that moves needs a call of place() from
 * outside.
 */
#include "core/presentation/message_bar_host.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/message_bar_floor.h"
#include "core/presentation/message_bar_style.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace orsel {

// Needs a non-null parent, whose size and resize events drive the placement. The model may be null
// or be destroyed first: the QPointer then reads null and the clicks do nothing.
MessageBarHost::MessageBarHost(MessageBarModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    const MessageBarStyle& style = kMessageBarStyle;
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_StyledBackground, false);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(style.horizontalPadding, style.verticalPadding, style.horizontalPadding / 2,
                               style.verticalPadding);
    layout->setSpacing(8);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("messageBarText"));
    // Error texts come from outside (backend messages): never interpret them as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(appFont(style.textSize));
    setTextColor(m_text, style.text);
    layout->addWidget(m_text, 1);

    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("messageBarAction"));
    m_action->setFlat(true);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setFont(appFont(style.textSize, QFont::DemiBold));
    m_action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                                           "padding: 4px 8px; }")
                                .arg(cssColor(style.action)));
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->triggerAction();
    });
    layout->addWidget(m_action);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("messageBarClose"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(materialIcon(icons::kClose, color(style.closeIcon), style.closeSize));
    m_close->setIconSize(QSize(style.closeSize, style.closeSize));
    m_close->setAccessibleName(QStringLiteral("닫기"));
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_model)
            m_model->dismissCurrent();
    });
    layout->addWidget(m_close);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(style.elevation * 4);
    shadow->setOffset(0, style.elevation / 2.0);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);

    parent->installEventFilter(this);
    if (m_model)
        connect(m_model, &MessageBarModel::currentChanged, this, &MessageBarHost::refresh);
    // An entry that became current before the bar existed sent its signal too early to be heard
    // here, so it is fetched once now.
    refresh();
}

bool MessageBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void MessageBarHost::paintEvent(QPaintEvent*)
{
    const MessageBarStyle& style = kMessageBarStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(style.background));
    painter.drawRoundedRect(rect(), style.radius, style.radius);
}

void MessageBarHost::refresh()
{
    const MessageBarEntry* entry = m_model ? m_model->current() : nullptr;
    if (!entry) {
        hide();
        return;
    }
    // The text and the button's visibility are settled before place(), since both can change the
    // height the layout asks for.
    m_text->setText(entry->text);
    m_action->setText(entry->actionLabel);
    m_action->setVisible(!entry->actionLabel.isEmpty());
    place();
    show();
}

void MessageBarHost::place()
{
    const MessageBarStyle& style = kMessageBarStyle;
    QWidget* host = parentWidget();
    const int width = qMin(style.maxWidth, host->width() - 2 * style.margin);
    // Wrapped text makes the height depend on the width; heightForWidth() gives -1 when the layout
    // has no such dependence, and the size hint steps in.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // In a host of 800 by 600 with no floor, a bar 48 high is 560 wide and lands at x 120, y 540.
    setGeometry((host->width() - width) / 2, floorTop() - height - style.margin, width, height);
}

int MessageBarHost::floorTop() const
{
    QWidget* host = parentWidget();
    int top = host->height();
    for (const MessageBarFloor* floor : host->findChildren<MessageBarFloor*>()) {
        const QWidget* widget = floor->widget();
        // isVisible() is also false when an ancestor is hidden, so a floor on a page that is not
        // showing does not lift the bar.
        if (!widget || !widget->isVisible() || widget->height() <= 0)
            continue;
        // The smallest y wins: floors at 540 and 500 in a host 600 high give 500.
        top = qMin(top, widget->mapTo(host, QPoint(0, 0)).y());
    }
    return qMax(0, top);
}

}  // namespace orsel
