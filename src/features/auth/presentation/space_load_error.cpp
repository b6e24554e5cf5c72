/*
 * Builds a centred column of icon, message and two buttons, held in the middle by equal stretches
 * above and below. Everything happens in the constructor and no state is kept: the message is
 * fixed from then on, and a click goes straight to the callback handed in. What follows a retry or
 * a sign-out, including taking this widget away, is left to those callbacks.
 */
#include "features/auth/presentation/space_load_error.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "features/auth/presentation/auth_style.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orsel {
SpaceLoadError::SpaceLoadError(const QString& message, std::function<void()> onRetry, std::function<void()> onSignOut,
                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("spaceLoadError"));
    setGroundColor(this, kAuthStyle.pageBackground);
    applyThemeStyleSheet(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(new MaterialIconMark(icons::kCloudOff, colors::kMutedText, 44, this), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("spaceLoadErrorMessage"));
    // QLabel's default format would render a message that looks like HTML as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setText(message);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(appFont(15));
    setTextColor(text, kAuthStyle.title);
    layout->addWidget(text);
    layout->addSpacing(20);
    auto* retry = new QPushButton(QStringLiteral("다시 시도"), this);
    retry->setObjectName(QStringLiteral("spaceLoadRetryButton"));
    retry->setProperty("kind", QStringLiteral("filled"));
    retry->setCursor(Qt::PointingHandCursor);
    // The lambda keeps its own copy, as the parameter is gone by the time of a click. Calling an
    // empty std::function would throw std::bad_function_call, hence the test.
    connect(retry, &QPushButton::clicked, this, [onRetry] {
        if (onRetry)
            onRetry();
    });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    auto* signOut = new QPushButton(QStringLiteral("로그아웃"), this);
    signOut->setObjectName(QStringLiteral("spaceLoadSignOutButton"));
    signOut->setProperty("kind", QStringLiteral("text"));
    signOut->setCursor(Qt::PointingHandCursor);
    connect(signOut, &QPushButton::clicked, this, [onSignOut] {
        if (onSignOut)
            onSignOut();
    });
    layout->addWidget(signOut, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace orsel
