/*
 * Shows the blocked users as a scrolling list and lets each be unblocked after a confirmation.
 * load() sets the pending state, redraws and starts runLoad(), which stores the list or a failure
 * and redraws again. unblock() asks, marks the user id as in progress, calls the unblock function
 * from m_fields and then reloads, or on failure redraws the old list. rebuild() is the one place
 * that swaps the content: it draws from m_state, m_users and m_unblockingUserIds, so these must be
 * set before it is called.
 */
#include "features/memos/presentation/settings/blocked_users_page.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/memos/presentation/settings/settings_messages.h"
#include "features/memos/presentation/settings/settings_screen_frame.h"
#include "features/memos/presentation/settings/settings_style.h"
#include "features/memos/presentation/settings/settings_tile.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

QString textButtonSheet(const SettingsStyle& style)
{
    // The three colours fill %1 to %3 in one call, then each following arg() takes the lowest
    // marker left: %4 vertical padding, %5 side padding, %6 radius. Reordering the calls would
    // swap the numbers.
    return QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: %4px %5px; "
                          "border-radius: %6px; font-weight: 600; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:disabled { color: %3; }")
        .arg(cssColor(style.accent), cssColor(style.rowHover), cssColor(style.muted))
        .arg(style.textButtonVerticalPadding)
        .arg(style.textButtonSidePadding)
        .arg(style.textButtonRadius);
}

QPushButton* textButton(const QString& label, const QString& key, QWidget* parent)
{
    const SettingsStyle& style = kSettingsStyle;
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setFont(appFont(style.formLabelSize, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(textButtonSheet(style));
    return button;
}

QWidget* centred(QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

}  // namespace

BlockedUsersPage::BlockedUsersPage(MemoScreenServicesPtr services, BlockedUsersFields fields, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_fields(std::move(fields))
{
    QVBoxLayout* layout =
        SettingsScreenFrame::build(this, {QStringLiteral("blockedUsersPage"), QStringLiteral("차단한 사용자"),
                                          QStringLiteral("뒤로"), QStringLiteral("closeBlockedUsers")})
            .layout;
    // The content sits in its own widget below the app bar, so a rebuild swaps it and leaves the
    // bar alone. load() comes last because it draws into m_bodyLayout at once.
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body, 1);
    load();
}

bool BlockedUsersPage::isShown() const
{
    const Navigator* navigator = Navigator::of(this);
    return navigator && navigator->isOpen(this);
}

void BlockedUsersPage::load()
{
    m_state = LoadState::pending;
    rebuild();
    // The number is raised before the call, so the newest load owns the highest one: if load 1 is
    // still running when load 2 starts, the late answer to 1 finds 2 in the member and is dropped.
    startWithoutWaiting(runLoad(++m_loadGeneration), QStringLiteral("Blocked users could not be loaded: "));
}

QCoro::Task<> BlockedUsersPage::runLoad(int generation)
{
    QPointer<BlockedUsersPage> guard(this);
    // The coroutine keeps its own copy of the function, because m_fields goes away with the page
    // while the call may still be suspended. An unset function leaves users without a value, which
    // ends as the failed state.
    const auto loadUsers = m_fields.loadBlockedUsers;
    std::optional<QList<BlockedUser>> users;
    try {
        if (loadUsers)
            users = co_await loadUsers();
    } catch (const std::exception&) {
        users.reset();
    }
    // Only the latest load draws: an earlier one that ends later is stale.
    if (!guard || generation != m_loadGeneration)
        co_return;
    m_state = users ? LoadState::done : LoadState::failed;
    m_users = users.value_or(QList<BlockedUser>());
    rebuild();
}

// The user is taken by value, so it lives in the coroutine's frame across both awaits, while a
// reload may replace m_users in the meantime.
QCoro::Task<> BlockedUsersPage::unblock(BlockedUser user)
{
    const QString userId = user.userId();
    if (m_unblockingUserIds.contains(userId) || !m_fields.unblockUser)
        co_return;
    QPointer<BlockedUsersPage> guard(this);
    ConfirmDialogOptions options;
    options.title = user.displayName() + QStringLiteral("님 차단을 해제할까요?");
    options.message = QStringLiteral("차단을 해제하면 같은 공간에 다시 참여할 수 있습니다.");
    options.confirmLabel = QStringLiteral("차단 해제");
    const bool confirmed = co_await showOrselBimConfirmDialog(this, std::move(options));
    // The dialog may have been open for a while: the page can be gone or closed, or a second
    // request for the same user may have been confirmed first. guard is tested before the rest,
    // since isShown() and the set belong to the page.
    if (!guard || !confirmed || !isShown() || m_unblockingUserIds.contains(userId))
        co_return;
    // Marked before the redraw, so the new row is built with a spinner and a disabled button.
    m_unblockingUserIds.insert(userId);
    rebuild();
    const auto unblockUser = m_fields.unblockUser;
    bool failed = false;
    try {
        co_await unblockUser(userId);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!guard || !isShown())
        co_return;
    m_unblockingUserIds.remove(userId);
    if (failed) {
        settings_bars::show(m_services, settings_bars::kUnblockFailed);
        rebuild();
    } else {
        // A success fetches the list again instead of dropping the row here. Other ids still in
        // the set get their spinner back when the new list is drawn.
        load();
    }
}

void BlockedUsersPage::rebuild()
{
    const SettingsStyle& style = kSettingsStyle;
    // Deleted from the event loop: the rebuild may run inside a handler of one of its buttons.
    if (m_content) {
        // Hidden at once because the deletion waits for the event loop; until then a visible old
        // widget would take up layout space beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_state == LoadState::pending) {
        // Created without a parent: adding it to the layout in centred() hands it to the box,
        // which is deleted as m_content.
        auto* indicator = new OrselBimLoadingIndicator(color(style.accent), style.pageIndicatorSize);
        indicator->setObjectName(QStringLiteral("blockedUsersLoading"));
        m_content = centred(indicator, m_body);
    } else if (m_state == LoadState::failed) {
        QPushButton* retry =
            textButton(QStringLiteral("불러오지 못했습니다. 다시 시도"), QStringLiteral("retryBlockedUsers"), nullptr);
        connect(retry, &QPushButton::clicked, this, &BlockedUsersPage::load);
        m_content = centred(retry, m_body);
    } else if (m_users.isEmpty()) {
        QLabel* empty = plainTextLabel(QStringLiteral("차단한 사용자가 없습니다."), style.emptySize, QFont::Normal,
                                       style.muted, nullptr);
        empty->setObjectName(QStringLiteral("blockedUsersEmpty"));
        m_content = centred(empty, m_body);
    } else {
        auto* scroll = new QScrollArea(m_body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        setGroundColor(list, style.pageBackground);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (qsizetype i = 0; i < m_users.size(); ++i) {
            if (i > 0)
                rows->addWidget(settingsDivider(list));
            rows->addWidget(userRow(m_users.at(i), list));
        }
        rows->addStretch(1);
        scroll->setWidget(list);
        m_content = scroll;
    }
    m_bodyLayout->addWidget(m_content);
    m_content->show();
}

QWidget* BlockedUsersPage::userRow(const BlockedUser& user, QWidget* parent)
{
    const SettingsStyle& style = kSettingsStyle;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("blockedUser-") + user.userId());
    row->setFixedHeight(style.blockedRowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(style.sidePadding, 0, style.blockedRowRightPadding, 0);
    layout->setSpacing(style.tileIconGap);

    auto* avatar = new QWidget(row);
    avatar->setFixedSize(style.blockedAvatarSize, style.blockedAvatarSize);
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(cssColor(style.blockedAvatarBackground))
                              .arg(style.blockedAvatarSize / 2));
    auto* avatarLayout = new QHBoxLayout(avatar);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    avatarLayout->addWidget(new MaterialIconMark(icons::kPersonOff, style.muted, style.tileIconSize - 2, avatar), 0,
                            Qt::AlignCenter);
    layout->addWidget(avatar);

    QLabel* name = plainTextLabel(user.displayName(), style.tileTitleSize, QFont::Medium, style.title, row);
    name->setObjectName(QStringLiteral("blockedUserName-") + user.userId());
    layout->addWidget(name, 1);

    const bool unblocking = m_unblockingUserIds.contains(user.userId());
    QPushButton* button = textButton(unblocking ? QString() : QStringLiteral("차단 해제"),
                                     QStringLiteral("unblockUser-") + user.userId(), row);
    button->setEnabled(!unblocking);
    if (unblocking) {
        // The label is empty while the spinner shows, so the width is fixed to that of the usual
        // text plus both side paddings; otherwise the button would shrink and the name beside it
        // would shift.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("차단 해제")) +
                              2 * style.textButtonSidePadding);
        auto* spinner = new OrselBimLoadingIndicator(color(style.accent), style.rowIndicatorSize, button);
        spinner->setObjectName(QStringLiteral("unblockingUser-") + user.userId());
        auto* spinnerLayout = new QHBoxLayout(button);
        spinnerLayout->setContentsMargins(0, 0, 0, 0);
        spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    }
    // The handler holds its own copy of the user, as the reference may point into m_users, which
    // the next finished load replaces.
    connect(button, &QPushButton::clicked, this,
            [this, user] { startWithoutWaiting(unblock(user), QStringLiteral("Unblocking failed: ")); });
    layout->addWidget(button);
    return row;
}

}  // namespace orsel
