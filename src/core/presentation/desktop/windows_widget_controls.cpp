/*
 * Builds a fixed-size strip of three compact buttons that act on the WindowsShell: pin, expand and
 * close. A click changes the shell and not the strip; the shell's changed signal then runs
 * refresh, which redraws the pin button from alwaysOnTop(). The other two buttons keep the label
 * and icon they get in the constructor.
 */
#include "core/presentation/desktop/windows_widget_controls.h"

#include "core/presentation/desktop/title_bar_style.h"
#include "core/presentation/desktop/window_control_button.h"
#include "core/platform/windows_shell.h"

#include <QHBoxLayout>
#include <QPainter>

namespace orsel {

WindowsWidgetControls::WindowsWidgetControls(WindowsShell* shell, QWidget* parent) : QWidget(parent), m_shell(shell)
{
    const TitleBarStyle& style = kTitleBarStyle;
    setObjectName(QStringLiteral("windowsWidgetControls"));
    setFixedHeight(style.compactHeight);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The callback reads the flag when it runs, so it flips the shell's present state and not the
    // one the icon last showed.
    m_pin = makeShellButton(this, style.compactButton, QStringLiteral("widgetPinButton"), shell,
                            [](WindowsShell& s) { return s.setAlwaysOnTop(!s.alwaysOnTop()); });
    layout->addWidget(m_pin);

    auto* expand = makeShellButton(this, style.compactButton, QStringLiteral("widgetExpandButton"), shell,
                                   [](WindowsShell& s) { return s.toggleCompact(); });
    expand->setLabel(QStringLiteral("창 펼치기"));
    expand->setIcon(icons::kOpenInFull, style.compactIconSize);
    layout->addWidget(expand);

    auto* close = makeShellButton(this, style.compactButton, QStringLiteral("widgetCloseButton"), shell,
                                  [](WindowsShell& s) { return s.requestClose(); });
    close->setLabel(QStringLiteral("닫기"));
    close->setIcon(icons::kClose, style.compactIconSize);
    layout->addWidget(close);

    // Margins and spacing are zero, so the buttons fill the strip exactly: a button width of 32
    // gives 96. The factor has to follow the number of buttons in the row.
    setFixedWidth(3 * style.compactButton.width);
    if (shell)
        connect(shell, &ChangeNotifier::changed, this, &WindowsWidgetControls::refresh);
    refresh();
}

void WindowsWidgetControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color(kTitleBarStyle.background));
}

// A shell that is null or already destroyed counts as not on top. Icon and colour are set in both
// cases, since the same button goes back and forth between the two looks.
void WindowsWidgetControls::refresh()
{
    const TitleBarStyle& style = kTitleBarStyle;
    const bool onTop = m_shell && m_shell->alwaysOnTop();
    m_pin->setLabel(onTop ? QStringLiteral("항상 위 해제") : QStringLiteral("항상 위"));
    m_pin->setIcon(icons::kPushPin, style.compactIconSize, onTop ? IconStyle::filled : IconStyle::outlined);
    m_pin->setIconColor(onTop ? style.pinActive : style.compactButton.icon);
}

}  // namespace orsel
