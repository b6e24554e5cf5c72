#pragma once

#include "core/presentation/desktop/title_bar_style.h"
#include "core/presentation/material_icons.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace orsel {

class WindowsShell;

// A window button of the drawn frame (title bar and compact controls): an icon on a background
// that lights up under the pointer. Its label is the accessible name; it has no tooltip.
class WindowControlButton final : public QAbstractButton {
    Q_OBJECT

public:
    WindowControlButton(const WindowButtonStyle& style, const QString& key, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setIcon(char32_t codePoint, qreal size, IconStyle iconStyle = IconStyle::filled);
    // Overrides the style's resting icon colour (the pin's accent while always on top).
    void setIconColor(QRgb color);

    [[nodiscard]] char32_t iconCodePoint() const { return m_icon; }
    [[nodiscard]] IconStyle iconStyle() const { return m_iconStyle; }
    [[nodiscard]] QRgb iconColor() const { return m_iconColor; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    WindowButtonStyle m_style;
    char32_t m_icon = 0;
    qreal m_iconSize = 16;
    IconStyle m_iconStyle = IconStyle::filled;
    QRgb m_iconColor;
    bool m_hovered = false;
};

// A frame button that starts a shell operation on a click, without waiting for it; the frame
// shows no failure of it.
WindowControlButton* makeShellButton(QWidget* parent, const WindowButtonStyle& style, const QString& key,
                                     QPointer<WindowsShell> shell,
                                     std::function<QCoro::Task<>(WindowsShell&)> operation);

}  // namespace orsel
