/*
 * Paints a flat window button from a style, an icon and the hover state, and builds such buttons
 * for shell operations. Pointer entry and exit go through setHovered(), and it and the icon
 * setters ask for a repaint; paintEvent() then picks the colours from the current fields.
 */
#include "core/presentation/desktop/window_control_button.h"

#include "core/async/start_without_waiting.h"
#include "core/platform/windows_shell.h"

#include <QPainter>

namespace orsel {

WindowControlButton::WindowControlButton(const WindowButtonStyle& style, const QString& key, QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_iconColor(style.icon)
{
    setObjectName(key);
    setFixedSize(style.width, style.height);
    // A click must not take the keyboard focus away from the content.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void WindowControlButton::setLabel(const QString& label)
{
    setAccessibleName(label);
}

void WindowControlButton::setIcon(char32_t codePoint, qreal size, IconStyle iconStyle)
{
    m_icon = codePoint;
    m_iconSize = size;
    m_iconStyle = iconStyle;
    update();
}

void WindowControlButton::setIconColor(QRgb rgba)
{
    m_iconColor = rgba;
    update();
}

QSize WindowControlButton::sizeHint() const
{
    return QSize(m_style.width, m_style.height);
}

void WindowControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_hovered)
        painter.fillRect(rect(), color(m_style.hoverBackground));
    // The hover colour applies just where the style names one that differs from its resting
    // colour, as closeButton does with kWhite. Where both are the same, as in compactButton, a
    // colour given to setIconColor() stays visible under the pointer too.
    const QRgb icon = (m_hovered && m_style.hoverIcon != m_style.icon) ? m_style.hoverIcon : m_iconColor;
    paintMaterialIcon(painter, rect(), m_icon, color(icon), m_iconSize, m_iconStyle);
}

void WindowControlButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void WindowControlButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void WindowControlButton::setHovered(bool hovered)
{
    // Saves a repaint when the state does not change.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

// The shell is held weakly, so a click after it is gone, or with a null shell, does nothing. The
// parent owns the returned button, and key serves both as its object name and in the failure log.
WindowControlButton* makeShellButton(QWidget* parent, const WindowButtonStyle& style, const QString& key,
                                     QPointer<WindowsShell> shell,
                                     std::function<QCoro::Task<>(WindowsShell&)> operation)
{
    auto* button = new WindowControlButton(style, key, parent);
    QObject::connect(button, &QAbstractButton::clicked, button, [shell, operation = std::move(operation), key] {
        if (shell)
            startWithoutWaiting(operation(*shell), QStringLiteral("Window operation %1 failed: ").arg(key));
    });
    return button;
}

}  // namespace orsel
