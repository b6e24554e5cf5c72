/*
 * Builds a scrolling list of rows from the inbox's current config and reads that config again when
 * a row is tapped, so a tap acts on what the inbox offers now. A refresh replaces the whole list
 * instead of patching rows; it comes from construction, from each show and from config changes
 * while the page is not hidden. Two flags, one for a destroyed inbox and one for a closing page,
 * stop the redraws, and the row handlers check the first before they touch the inbox's state.
 * Subpages are pushed on the navigator, while invitations and service pages run as tasks nobody
 * waits for.
 */
#include "features/memos/presentation/settings/settings_page.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/settings/account_management_page.h"
#include "features/memos/presentation/settings/blocked_users_page.h"
#include "features/memos/presentation/settings/settings_page_fields.h"
#include "features/memos/presentation/settings/settings_screen_frame.h"
#include "features/memos/presentation/settings/settings_style.h"
#include "features/memos/presentation/settings/settings_tile.h"
#include "features/memos/presentation/shared/memo_message_bars.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

// The values after the subtitle are positional: external, muted, destructive, showChevron. These
// rows so get the accent icon and a chevron; a field inserted into Look would shift the flags.
SettingsTile::Look accentRow(char32_t icon, const QString& title, const QString& subtitle)
{
    return SettingsTile::Look{icon, title, subtitle, false, false, false, true};
}

// Without a subtitle the tile takes its lower height; the icon is muted and the mark is the
// external one instead of a chevron.
SettingsTile::Look serviceRow(char32_t icon, const QString& title)
{
    return SettingsTile::Look{icon, title, std::nullopt, true, true, false, false};
}

// A page that cannot be opened is told in the inbox's message bars, also once the settings page
// has closed; not once the inbox is gone.
QCoro::Task<> openServicePageWith(ServicePageOpener opener, QString path, MemoScreenServicesPtr services)
{
    // The opener, path and services are parameters by value, so the coroutine keeps them through
    // the wait even if the settings page is deleted meanwhile.
    const bool opened = co_await opener.open(std::move(path));
    // Looked up after the wait and not before it, because bars fetched earlier could be gone by
    // now.
    MessageBarModel* bars = !opened && services->messageBars ? services->messageBars() : nullptr;
    if (bars)
        memo_bars::servicePageNotOpened().showOn(*bars);
}

}  // namespace

// The state is held by reference and not owned. The frame with its bar is built once; only the
// list below it is replaced later.
SettingsPage::SettingsPage(MemoScreenServicesPtr services, const MemoInboxPageState& state, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_state(state)
{
    m_layout = SettingsScreenFrame::build(this, {QStringLiteral("settingsPage"), QStringLiteral("설정"),
                                                 QStringLiteral("뒤로"), QStringLiteral("closeSettings")})
                   .layout;
    // Closed from the event loop: while the inbox is being destroyed, neither its state nor the
    // routes below may be touched.
    connect(&m_state, &QObject::destroyed, this, [this] {
        // Set at once, while the closing waits for the event loop, so that a redraw or tap in
        // between does not read the destroyed state.
        m_inboxGone = true;
        // With the page as the timer's context, the call is dropped if the page is deleted first.
        QTimer::singleShot(0, this, &SettingsPage::closeWithPagesAbove);
    });
    // Hidden under a page above it, it draws the new fields when it shows again.
    connect(&m_state, &MemoInboxPageState::configChanged, this, [this] {
        // Unlike a test for visibility, isHidden stays false for a child page when only an
        // ancestor is hidden, so the page redraws in that case too.
        if (!isHidden())
            refresh();
    });
    // Needs m_layout, which the frame has set above. The rows exist before the first show, which
    // then draws them once more.
    refresh();
}

void SettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

// Nothing clears m_closing again, so from here on refresh does nothing.
void SettingsPage::closeWithPagesAbove()
{
    // The routes above are closed first, which shows this page once more on the way.
    m_closing = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popThrough(this);
}

void SettingsPage::refresh()
{
    // After the inbox has gone, m_state refers to a dead object. While closing, a show would only
    // build a list that is about to be thrown away.
    if (m_inboxGone || m_closing)
        return;
    rebuild();
}

// Makes a complete new list and puts it below the bar, while the old one waits, hidden, for its
// deletion. Nothing is carried over between the two, so the new list starts scrolled to its top.
void SettingsPage::rebuild()
{
    const SettingsStyle& style = kSettingsStyle;
    // Deleted from the event loop: a refresh may come from a handler of one of the rows.
    if (m_content) {
        // deleteLater leaves the old list in the layout until the event loop runs; hidden, it
        // takes no room beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    setGroundColor(content, style.pageBackground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, style.introTop, 0, style.bottomPadding);
    column->setSpacing(0);
    QLabel* intro =
        plainTextLabel(QStringLiteral("공간과 계정을 관리해요."), style.introSize, QFont::Normal, style.intro, content);
    intro->setObjectName(QStringLiteral("settingsIntro"));
    intro->setContentsMargins(style.sidePadding, 0, style.sidePadding, 0);
    column->addWidget(intro);
    addUsageSection(content, column);
    addServiceSection(content, column);
    // Takes the height left over, so that a short list keeps its rows at the top.
    column->addStretch(1);
    // Set only once content has its layout, as a scroll area requires. The scroll area then owns
    // content, and with it the rows, labels and dividers.
    scroll->setWidget(content);
    m_layout->addWidget(scroll, 1);
    // A child added to a page already on screen stays hidden until it is shown explicitly.
    scroll->show();
    m_content = scroll;
}

// Asked when the row is drawn and again at the tap, since the config may have changed in between.
// A personal space does not offer invitations even when the callback is set.
bool SettingsPage::canInvite() const
{
    const MemoInboxSpace& space = m_state.config().space;
    return !space.isPersonal && static_cast<bool>(space.onInviteMembers);
}

// Collects the offered rows first and adds them afterwards, so that dividers fall only between
// rows: with notifications and account alone, two rows get one divider.
void SettingsPage::addUsageSection(QWidget* parent, QVBoxLayout* column)
{
    const MemoInboxPageConfig& config = m_state.config();
    const bool invites = canInvite();
    const bool notifications = static_cast<bool>(config.onOpenNotificationSettings);
    const bool account = offersAccountPage(config.account);
    QList<SettingsTile*> rows;
    if (invites) {
        auto* row = new SettingsTile(QStringLiteral("inviteMembersSetting"),
                                     accentRow(icons::kPersonAdd, QStringLiteral("멤버 초대"),
                                               QStringLiteral("초대 코드를 만들어 함께 사용할 사람을 불러요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::inviteMembers);
        rows.append(row);
    }
    if (notifications) {
        auto* row = new SettingsTile(QStringLiteral("notificationSettings"),
                                     accentRow(icons::kNotifications, QStringLiteral("알림 설정"),
                                               QStringLiteral("새 메모 알림이 오지 않으면 권한을 확인하세요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::openNotificationSettings);
        rows.append(row);
    }
    if (account) {
        auto* row = new SettingsTile(QStringLiteral("accountManagementSetting"),
                                     accentRow(icons::kManageAccounts, QStringLiteral("계정 관리"),
                                               QStringLiteral("이름과 닉네임, 로그인 계정을 관리해요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::openAccountManagement);
        rows.append(row);
    }
    if (offersBlockedUsers(config.moderation)) {
        auto* row = new SettingsTile(QStringLiteral("blockedUsersSetting"),
                                     accentRow(icons::kBlock, QStringLiteral("차단한 사용자"),
                                               QStringLiteral("차단을 해제할 사용자를 확인해요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::openBlockedUsers);
        rows.append(row);
    }
    // The blocked-user row alone does not bring the label: it never comes without the account
    // operations from the gates.
    if (invites || notifications || account) {
        QLabel* label = settingsSectionLabel(QStringLiteral("사용 설정"), parent);
        label->setObjectName(QStringLiteral("usageSectionLabel"));
        column->addWidget(label);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            column->addWidget(settingsDivider(parent));
        column->addWidget(rows.at(i));
    }
}

// These rows do not depend on the config, so the section and its label are drawn on each rebuild.
void SettingsPage::addServiceSection(QWidget* parent, QVBoxLayout* column)
{
    QLabel* label = settingsSectionLabel(QStringLiteral("서비스 안내"), parent);
    label->setObjectName(QStringLiteral("serviceSectionLabel"));
    column->addWidget(label);
    const struct {
        const char* key;
        char32_t icon;
        QString title;
        QString path;
    } pages[] = {
        {"termsSetting", icons::kDescription, QStringLiteral("서비스 이용약관"), QStringLiteral("/terms")},
        {"privacyPolicySetting", icons::kPrivacyTip, QStringLiteral("개인정보처리방침"), QStringLiteral("/privacy")},
        {"supportSetting", icons::kHelpOutline, QStringLiteral("고객지원"), QStringLiteral("/support")},
    };
    bool first = true;
    for (const auto& page : pages) {
        if (!first)
            column->addWidget(settingsDivider(parent));
        first = false;
        auto* row = new SettingsTile(QString::fromLatin1(page.key), serviceRow(page.icon, page.title), parent);
        // The path is copied into the handler, because the pages array ends with this method.
        connect(row, &QAbstractButton::clicked, this, [this, path = page.path] { openServicePage(path); });
        column->addWidget(row);
    }
}

void SettingsPage::inviteMembers()
{
    if (m_inboxGone || !canInvite())
        return;
    // Copied before the page closes, so the invitation needs neither the page nor its state
    // afterwards.
    const auto invite = m_state.config().space.onInviteMembers;
    // The page goes first, so the invitation dialog opens over the inbox.
    closeWithPagesAbove();
    // invite is a local that ends with this method while the task may still run; runHeld keeps its
    // own copy.
    startWithoutWaiting(runHeld(invite), QStringLiteral("Member invitation failed: "));
}

void SettingsPage::openNotificationSettings()
{
    if (m_inboxGone)
        return;
    // Tested again at the tap, since the row stays on screen until the next redraw even if the
    // callback has been withdrawn.
    if (const auto& open = m_state.config().onOpenNotificationSettings)
        open();
}

void SettingsPage::openAccountManagement()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || m_inboxGone || !offersAccountPage(m_state.config().account))
        return;
    // Nothing comes back: the page closes itself, or everything, when it is done.
    AccountPageFields fields = accountPageFieldsOf(m_state.config().account, m_state.store());
    // The opened page is handed a snapshot, with values and callbacks copied from the config at
    // the tap, not the config itself.
    [[maybe_unused]] const auto closed = navigator->push(new AccountManagementPage(m_services, std::move(fields)));
}

void SettingsPage::openBlockedUsers()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || m_inboxGone || !offersBlockedUsers(m_state.config().moderation))
        return;
    const MemoInboxModeration& moderation = m_state.config().moderation;
    // Copies both callbacks; the check above has made sure that neither is empty.
    BlockedUsersFields fields{moderation.loadBlockedUsers, moderation.unblockUser};
    [[maybe_unused]] const auto closed = navigator->push(new BlockedUsersPage(m_services, std::move(fields)));
}

void SettingsPage::openServicePage(QString path)
{
    if (m_inboxGone)
        return;
    startWithoutWaiting(openServicePageWith(m_state.config().servicePages, std::move(path), m_services),
                        QStringLiteral("Service page could not be opened: "));
}

}  // namespace orsel
