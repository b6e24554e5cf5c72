/*
 * Places the child, the title bar and the compact controls by hand inside one body widget that
 * sits in the window frame. arrange() decides the whole geometry from the shell's compact state
 * and the body's size, and it runs again on a change of the shell, a resize of the body or a new
 * child. With a null shell the layout stays in its normal mode.
 */
#include "core/presentation/desktop/windows_desktop_layout.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/desktop/title_bar_style.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/desktop/windows_title_bar.h"
#include "core/presentation/desktop/windows_widget_controls.h"
#include "core/presentation/desktop/windows_window_frame.h"

#include <QEvent>
#include <QtMath>
#include <QVBoxLayout>

namespace orsel {

WindowsDesktopLayout::WindowsDesktopLayout(WindowsShell* shell, QWidget* child, QWidget* parent)
    : QWidget(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("windowsDesktopLayout"));
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("windowsDesktopBody"));
    setGroundColor(m_body, kTitleBarStyle.background);
    m_body->installEventFilter(this);

    m_titleBar = new WindowsTitleBar(shell, m_body);
    m_controls = new WindowsWidgetControls(shell, m_body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WindowsWindowFrame(shell, m_body, this));

    if (shell)
        connect(shell, &ChangeNotifier::changed, this, &WindowsDesktopLayout::arrange);
    // Comes last because it calls arrange(), which uses the title bar and the controls.
    setChild(child);
}

void WindowsDesktopLayout::reserveTopEndCorner(int room)
{
    Q_ASSERT(room <= maxCompactCornerRoom());
    m_titleBar->setEndInset(room);
}

int WindowsDesktopLayout::maxCompactCornerRoom()
{
    // Up to the nearest corner of the last button's icon, along each edge.
    const TitleBarStyle& style = kTitleBarStyle;
    const int icon = qCeil(style.compactIconSize);
    // The icon is centred in its button, so with the present style its near corner lies 8 + 18 -
    // 9.5 = 16.5 from the right edge and 24 - 9.5 = 14.5 from the top. The sum, 31, is how far a
    // diagonal corner may reach along each edge before it touches the icon.
    return style.compactRight + style.compactButton.width / 2 + style.compactButton.height / 2 - icon;
}

void WindowsDesktopLayout::setChild(QWidget* child)
{
    m_child = child;
    if (child && child->parentWidget() != m_body)
        child->setParent(m_body);
    arrange();
}

bool WindowsDesktopLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed; the body still receives it.
    if (watched == m_body && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}

void WindowsDesktopLayout::arrange()
{
    const TitleBarStyle& style = kTitleBarStyle;
    const bool compact = m_shell && m_shell->compact();
    const QRect area = m_body->rect();
    const int top = compact ? 0 : style.height;
    // A body 600 high leaves the child 564 below the 36 of the title bar, and the full 600 in
    // compact mode. The lower bound keeps the height from going negative in a body shorter than
    // the bar.
    if (m_child)
        m_child->setGeometry(0, top, area.width(), qMax(0, area.height() - top));
    m_titleBar->setVisible(!compact);
    m_controls->setVisible(compact);
    if (compact) {
        m_controls->move(area.width() - style.compactRight - m_controls->width(), 0);
        // In compact mode the child fills the body, and a newly parented child stands above its
        // siblings, so the controls have to be lifted over it.
        m_controls->raise();
    } else {
        m_titleBar->setGeometry(0, 0, area.width(), style.height);
        m_titleBar->raise();
    }
}

}  // namespace orsel
