/*
 * Builds the drawn title bar as one horizontal row: a stretching drag area that holds the brand,
 * then three buttons whose callbacks ask the WindowsShell to minimize, toggle maximize or close.
 * The bar keeps no window state of its own. The shell's changed signal leads to refresh, which
 * reads maximized() again and swaps the label and icon of the middle button. The constructor calls
 * refresh last, because it uses m_maximize without a check and gives that button its first label
 * and icon, with or without a shell.
 */
#include "core/presentation/desktop/windows_title_bar.h"

#include "core/presentation/desktop/title_bar_style.h"
#include "core/presentation/desktop/window_control_button.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/desktop/windows_window_drag_area.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/brand_artwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orsel {
namespace {

QWidget* makeBrand(QWidget* parent)
{
    const TitleBarStyle& style = kTitleBarStyle;
    auto* brand = new QWidget(parent);
    // Mouse events pass by the brand and its labels, so a press on the name lands on the drag area
    // around them.
    brand->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(brand);
    layout->setContentsMargins(style.brandLeft, 0, 0, 0);
    layout->setSpacing(style.brandGap);

    auto* image = new QLabel(brand);
    image->setObjectName(QStringLiteral("windowsTitleBrand"));
    // The image is asked for at three times its logical size and marked with a ratio of 3, which
    // keeps it sharp on scaled screens: a brandSize of 20 asks for 60 image pixels to cover 20
    // logical ones.
    QPixmap pixmap = QPixmap::fromImage(brandImage(style.brandSize * 3));
    pixmap.setDevicePixelRatio(3.0);
    image->setPixmap(pixmap);
    image->setFixedSize(style.brandSize, style.brandSize);
    layout->addWidget(image);

    auto* name = new QLabel(QStringLiteral("오르셀빔"), brand);
    name->setObjectName(QStringLiteral("windowsTitleName"));
    name->setFont(appFont(style.nameSize, QFont::DemiBold));
    setTextColor(name, colors::kWindowIcon);
    layout->addWidget(name);
    layout->addStretch(1);
    return brand;
}

}  // namespace

WindowsTitleBar::WindowsTitleBar(WindowsShell* shell, QWidget* parent) : QWidget(parent), m_shell(shell)
{
    const TitleBarStyle& style = kTitleBarStyle;
    setObjectName(QStringLiteral("windowsTitleBar"));
    setFixedHeight(style.height);

    auto* layout = new QHBoxLayout(this);
    // The bottom pixel stays free of children, since paintEvent draws the line there and a child
    // would cover it.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addWidget(new WindowsWindowDragArea(shell, makeBrand(this), this), 1);

    auto* minimize = makeShellButton(this, style.button, QStringLiteral("windowMinimizeButton"), shell,
                                     [](WindowsShell& s) { return s.minimizeWindow(); });
    minimize->setLabel(QStringLiteral("최소화"));
    minimize->setIcon(icons::kRemove, style.minimizeIconSize);
    layout->addWidget(minimize);

    m_maximize = makeShellButton(this, style.button, QStringLiteral("windowMaximizeButton"), shell,
                                 [](WindowsShell& s) { return s.toggleMaximizeWindow(); });
    layout->addWidget(m_maximize);

    auto* close = makeShellButton(this, style.closeButton, QStringLiteral("windowCloseButton"), shell,
                                  [](WindowsShell& s) { return s.requestClose(); });
    close->setLabel(QStringLiteral("닫기"));
    close->setIcon(icons::kClose, style.closeIconSize);
    layout->addWidget(close);

    if (shell)
        connect(shell, &ChangeNotifier::changed, this, &WindowsTitleBar::refresh);
    refresh();
}

// Changes the right margin alone, so the bottom pixel kept for the line survives. The inset
// replaces the earlier one instead of adding to it: 40 and then 0 puts the buttons back at the
// edge.
void WindowsTitleBar::setEndInset(int inset)
{
    QMargins margins = layout()->contentsMargins();
    margins.setRight(inset);
    layout()->setContentsMargins(margins);
}

void WindowsTitleBar::paintEvent(QPaintEvent*)
{
    const TitleBarStyle& style = kTitleBarStyle;
    QPainter painter(this);
    painter.fillRect(rect(), color(style.background));
    // Drawn second, because the background fills the whole bar and would paint over the line.
    painter.fillRect(QRect(0, height() - 1, width(), 1), color(style.bottomLine));
}

void WindowsTitleBar::refresh()
{
    const TitleBarStyle& style = kTitleBarStyle;
    const bool maximized = m_shell && m_shell->maximized();
    m_maximize->setLabel(maximized ? QStringLiteral("이전 크기로") : QStringLiteral("최대화"));
    if (maximized)
        m_maximize->setIcon(icons::kFilterNone, style.restoreIconSize);
    else
        m_maximize->setIcon(icons::kCropSquare, style.maximizeIconSize);
}

}  // namespace orsel
