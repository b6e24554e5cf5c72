/*
 * Shows a notice as a wrapped label beside a hand-painted icon. The layout keeps a strip free on
 * the left, and paintEvent() draws the icon there in the colour that setMessage() gave to the
 * text.
 */
#include "features/auth/presentation/auth_message.h"

#include "core/presentation/app_theme.h"
#include "features/auth/presentation/auth_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orsel {

AuthMessage::AuthMessage(const QString& key, QWidget* parent, char32_t icon) : QWidget(parent), m_icon(icon)
{
    const AuthStyle& style = kAuthStyle;
    setObjectName(key);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(style.messageIcon + style.messageGap, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(appFont(style.messageTextSize));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_text, 1, Qt::AlignTop);
    // Leaves room for the whole icon even when the text is shorter than it.
    setMinimumHeight(style.messageIcon);
}

void AuthMessage::setMessage(const QString& text, QRgb rgba)
{
    // Qualified because the member color() hides the free function inside this class.
    m_color = orsel::color(rgba);
    m_text->setText(text);
    setTextColor(m_text, rgba);
    // The label repaints itself, but the icon belongs to this widget.
    update();
}

QString AuthMessage::text() const
{
    return m_text->text();
}

void AuthMessage::paintEvent(QPaintEvent*)
{
    const AuthStyle& style = kAuthStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon sits on the first line of the text.
    const int lineHeight = m_text->fontMetrics().height();
    // A 24-pixel line with an 18-pixel icon would give a top of 3; an icon taller than the line
    // starts at 0.
    const QRectF iconRect(0, qMax(0, (lineHeight - style.messageIcon) / 2), style.messageIcon, style.messageIcon);
    paintMaterialIcon(painter, iconRect, m_icon, m_color, style.messageIcon);
}

}  // namespace orsel
