/*
 * Lays out a fixed-height bar as one horizontal row that starts with an inset and a stretching
 * title. Buttons are created on demand and put at either end of that row, so the order of the add
 * calls decides their order on screen. The bar is the parent of its buttons and deletes them; the
 * returned pointers are for connecting signals and changing state. Sizes and colours come from one
 * shared style.
 */
#include "core/presentation/widgets/screen_app_bar.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/screen_app_bar_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace orsel {

ScreenAppBar::ScreenAppBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    const ScreenAppBarStyle& style = kScreenAppBarStyle;
    setFixedHeight(style.height);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(style.sidePadding, 0, style.sidePadding, 0);
    m_row->setSpacing(0);
    // The row's margin already gives 8 of the 16 pixel title inset, so only the remaining 8 are
    // added here.
    m_row->addSpacing(style.titleInset - style.sidePadding);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("screenAppBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setFont(appFont(style.titleSize, QFont::Bold));
    setTextColor(m_title, style.title);
    // The title alone has a stretch factor, so it takes the spare width and pushes trailing
    // buttons to the right edge.
    m_row->addWidget(m_title, 1);
}

// Creates and styles an icon button but leaves it out of the row; the caller must place it. The
// tooltip doubles as the accessible name because the button shows no text.
QToolButton* ScreenAppBar::makeButton(char32_t icon, const QString& toolTip, const QString& key)
{
    const ScreenAppBarStyle& style = kScreenAppBarStyle;
    auto* button = new QToolButton(this);
    button->setObjectName(key);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIcon(materialIcon(icon, color(style.icon), style.iconSize));
    button->setIconSize(QSize(style.iconSize, style.iconSize));
    button->setFixedSize(style.button, style.button);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // A radius of half the button size, 20 for 40, makes the hover background a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: transparent; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(style.button / 2)
                              .arg(cssColorWithAlpha(style.hover)));
    return button;
}

// Each call inserts at the far left, so a second leading button would stand before the first.
QToolButton* ScreenAppBar::addLeadingButton(char32_t icon, const QString& toolTip, const QString& key)
{
    QToolButton* button = makeButton(icon, toolTip, key);
    // Before the title's inset, which shrinks so the title keeps its place after the button.
    m_row->insertWidget(0, button);
    return button;
}

QToolButton* ScreenAppBar::addTrailingButton(char32_t icon, const QString& toolTip, const QString& key)
{
    QToolButton* button = makeButton(icon, toolTip, key);
    // Appended after the title, so trailing buttons run left to right in call order.
    m_row->addWidget(button);
    return button;
}

QPushButton* ScreenAppBar::addTrailingTextButton(const QString& label, const QString& key)
{
    const ScreenAppBarStyle& style = kScreenAppBarStyle;
    auto* button = new QPushButton(label, this);
    button->setObjectName(key);
    button->setFont(appFont(style.actionSize, QFont::Bold));
    button->setFixedHeight(style.button);
    button->setCursor(Qt::PointingHandCursor);
    // The disabled colour has its own rule because the fixed text colour would otherwise apply to
    // that state too.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; background: transparent; "
                                         "color: %2; padding: 0 %3px; }"
                                         "QPushButton:hover { background: %4; }"
                                         "QPushButton:disabled { color: %5; }")
                              .arg(style.button / 2)
                              .arg(cssColor(style.action))
                              .arg(style.actionPadding)
                              .arg(cssColorWithAlpha(style.hover))
                              .arg(cssColor(style.actionDisabled)));
    m_row->addWidget(button);
    return button;
}

}  // namespace orsel
