/*
 * Sets up the skeleton of a settings screen on a widget the caller provides: a vertical layout
 * with the app bar first, below which the caller or addFormColumn puts the body. The returned
 * struct only points at the two, which belong to the page. The back button pops the page with
 * everything above it, while closeWith pops it only when it is on top.
 */
#include "features/memos/presentation/settings/settings_screen_frame.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/memos/presentation/settings/settings_style.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

SettingsScreenFrame SettingsScreenFrame::build(QWidget* page, const Names& names)
{
    page->setObjectName(names.pageKey);
    setGroundColor(page, kSettingsStyle.pageBackground);
    SettingsScreenFrame frame;
    frame.layout = new QVBoxLayout(page);
    frame.layout->setContentsMargins(0, 0, 0, 0);
    frame.layout->setSpacing(0);
    frame.bar = new ScreenAppBar(names.title, page);
    QToolButton* back = frame.bar->addLeadingButton(icons::kArrowBack, names.backToolTip, names.backKey);
    // With the page as context, the connection ends when the page does.
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        if (Navigator* navigator = Navigator::of(page))
            navigator->popThrough(page);
    });
    frame.layout->addWidget(frame.bar);
    return frame;
}

CenteredScrollColumn* SettingsScreenFrame::addFormColumn(QWidget* page) const
{
    const SettingsStyle& style = kSettingsStyle;
    auto* body = new CenteredScrollColumn(
        style.columnMaxWidth, QMargins(style.sidePadding, style.introTop, style.sidePadding, style.bottomPadding),
        page);
    layout->addWidget(body, 1);
    body->column()->setSpacing(0);
    return body;
}

void SettingsScreenFrame::closeWith(QWidget* page, QVariant result)
{
    Navigator* navigator = Navigator::of(page);
    // pop takes whatever is on top, so without this comparison a repeated call would close another
    // route.
    if (navigator && navigator->currentRoute() == page)
        navigator->pop(std::move(result));
}

}  // namespace orsel
