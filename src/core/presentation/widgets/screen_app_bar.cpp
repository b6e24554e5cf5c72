#include "core/presentation/widgets/screen_app_bar.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace orsel {
namespace {

struct AppBarStyle {
    int height = 56;
    int sidePadding = 8;
    int titleInset = 16;
    qreal titleSize = 18;
    QRgb title = colors::kOnSurface;
    int button = 40;
    int iconSize = 22;
    QRgb icon = colors::kWindowIcon;
    QRgb hover = colors::kWindowButtonHover;
    qreal actionSize = 16;
    QRgb action = colors::kPrimary;
    QRgb actionDisabled = colors::kButtonDisabledText;
    int actionPadding = 12;
};

const AppBarStyle kStyle{};

}  // namespace

ScreenAppBar::ScreenAppBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kStyle.height);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(kStyle.sidePadding, 0, kStyle.sidePadding, 0);
    m_row->setSpacing(0);
    m_row->addSpacing(kStyle.titleInset - kStyle.sidePadding);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("screenAppBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setFont(appFont(kStyle.titleSize, QFont::Bold));
    setTextColor(m_title, kStyle.title);
    m_row->addWidget(m_title, 1);
}

QToolButton* ScreenAppBar::makeButton(char32_t icon, const QString& toolTip, const QString& key)
{
    auto* button = new QToolButton(this);
    button->setObjectName(key);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIcon(materialIcon(icon, color(kStyle.icon), kStyle.iconSize));
    button->setIconSize(QSize(kStyle.iconSize, kStyle.iconSize));
    button->setFixedSize(kStyle.button, kStyle.button);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: transparent; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(kStyle.button / 2)
                              .arg(cssColorWithAlpha(kStyle.hover)));
    return button;
}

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
    m_row->addWidget(button);
    return button;
}

QPushButton* ScreenAppBar::addTrailingTextButton(const QString& label, const QString& key)
{
    auto* button = new QPushButton(label, this);
    button->setObjectName(key);
    button->setFont(appFont(kStyle.actionSize, QFont::Bold));
    button->setFixedHeight(kStyle.button);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; background: transparent; "
                                         "color: %2; padding: 0 %3px; }"
                                         "QPushButton:hover { background: %4; }"
                                         "QPushButton:disabled { color: %5; }")
                              .arg(kStyle.button / 2)
                              .arg(cssColor(kStyle.action))
                              .arg(kStyle.actionPadding)
                              .arg(cssColorWithAlpha(kStyle.hover))
                              .arg(cssColor(kStyle.actionDisabled)));
    m_row->addWidget(button);
    return button;
}

}  // namespace orsel
