#include "features/memos/presentation/settings/settings_page.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/memos/presentation/settings/account_management_page.h"
#include "features/memos/presentation/settings/blocked_users_page.h"
#include "features/memos/presentation/settings/settings_screen_frame.h"
#include "features/memos/presentation/settings/settings_style.h"
#include "features/memos/presentation/settings/settings_tile.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

SettingsTile::Look accentRow(char32_t icon, const QString& title, const QString& subtitle)
{
    return SettingsTile::Look{icon, title, subtitle, false, false, false, true};
}

SettingsTile::Look serviceRow(char32_t icon, const QString& title)
{
    return SettingsTile::Look{icon, title, std::nullopt, true, true, false, false};
}

}  // namespace

SettingsPage::SettingsPage(MemoScreenServicesPtr services, FieldsSource fields, QObject* inbox, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_source(std::move(fields))
{
    m_layout = SettingsScreenFrame::build(this, {QStringLiteral("settingsPage"), QStringLiteral("설정"),
                                                 QStringLiteral("뒤로"), QStringLiteral("closeSettings")})
                   .layout;
    // Closed from the event loop: while the inbox is being destroyed, neither its fields nor the
    // routes below may be touched.
    if (inbox)
        connect(inbox, &QObject::destroyed, this, [this] {
            m_inboxGone = true;
            QTimer::singleShot(0, this, &SettingsPage::closeWithPagesAbove);
        });
    refresh();
}

void SettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void SettingsPage::closeWithPagesAbove()
{
    // The routes above are closed first, which shows this page once more on the way.
    m_closing = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popThrough(this);
}

void SettingsPage::refresh()
{
    if (m_inboxGone || m_closing)
        return;
    m_fields = m_source ? m_source() : std::nullopt;
    if (!m_fields) {
        closeWithPagesAbove();
        return;
    }
    rebuild(*m_fields);
}

void SettingsPage::rebuild(const SettingsPageFields& fields)
{
    const SettingsStyle& style = kSettingsStyle;
    // Deleted from the event loop: a refresh may come from a handler of one of the rows.
    if (m_content) {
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
    addUsageSection(fields, content, column);
    addServiceSection(content, column);
    column->addStretch(1);
    scroll->setWidget(content);
    m_layout->addWidget(scroll, 1);
    scroll->show();
    m_content = scroll;
}

void SettingsPage::addUsageSection(const SettingsPageFields& fields, QWidget* parent, QVBoxLayout* column)
{
    QList<SettingsTile*> rows;
    if (fields.canInvite) {
        auto* row = new SettingsTile(QStringLiteral("inviteMembersSetting"),
                                     accentRow(icons::kPersonAdd, QStringLiteral("멤버 초대"),
                                               QStringLiteral("초대 코드를 만들어 함께 사용할 사람을 불러요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::inviteMembers);
        rows.append(row);
    }
    if (fields.onOpenNotificationSettings) {
        auto* row = new SettingsTile(QStringLiteral("notificationSettings"),
                                     accentRow(icons::kNotifications, QStringLiteral("알림 설정"),
                                               QStringLiteral("새 메모 알림이 오지 않으면 권한을 확인하세요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::openNotificationSettings);
        rows.append(row);
    }
    if (fields.offersAccount()) {
        auto* row = new SettingsTile(QStringLiteral("accountManagementSetting"),
                                     accentRow(icons::kManageAccounts, QStringLiteral("계정 관리"),
                                               QStringLiteral("이름과 닉네임, 로그인 계정을 관리해요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::openAccountManagement);
        rows.append(row);
    }
    if (fields.offersBlockedUsers()) {
        auto* row = new SettingsTile(QStringLiteral("blockedUsersSetting"),
                                     accentRow(icons::kBlock, QStringLiteral("차단한 사용자"),
                                               QStringLiteral("차단을 해제할 사용자를 확인해요.")),
                                     parent);
        connect(row, &QAbstractButton::clicked, this, &SettingsPage::openBlockedUsers);
        rows.append(row);
    }
    // The blocked-user row alone does not bring the label: it never comes without the account
    // operations from the gates.
    if (fields.canInvite || fields.onOpenNotificationSettings || fields.offersAccount()) {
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
        connect(row, &QAbstractButton::clicked, this, [this, path = page.path] { openServicePage(path); });
        column->addWidget(row);
    }
}

void SettingsPage::inviteMembers()
{
    if (!m_fields || !m_fields->canInvite || !m_fields->onInviteMembers)
        return;
    const auto invite = m_fields->onInviteMembers;
    // The page goes first, so the invitation dialog opens over the inbox.
    closeWithPagesAbove();
    startWithoutWaiting(runHeld(invite), QStringLiteral("Member invitation failed: "));
}

void SettingsPage::openNotificationSettings()
{
    if (m_fields && m_fields->onOpenNotificationSettings)
        m_fields->onOpenNotificationSettings();
}

void SettingsPage::openAccountManagement()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_fields || !m_fields->offersAccount())
        return;
    // Nothing comes back: the page closes itself, or everything, when it is done.
    [[maybe_unused]] const auto closed = navigator->push(new AccountManagementPage(m_services, m_fields->account));
}

void SettingsPage::openBlockedUsers()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_fields || !m_fields->offersBlockedUsers())
        return;
    [[maybe_unused]] const auto closed = navigator->push(new BlockedUsersPage(m_services, m_fields->blocked));
}

void SettingsPage::openServicePage(const QString& path)
{
    if (m_fields && m_fields->onOpenServicePage)
        m_fields->onOpenServicePage(path);
}

}  // namespace orsel
