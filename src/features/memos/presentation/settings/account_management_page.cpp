/*
 * Builds the account page and runs the three actions it offers: editing the profile, signing out
 * and deleting the account. Rows appear only for the callbacks set in the fields. Editing and
 * deleting are coroutines that wait for other screens, so after each wait they check that the page
 * still exists and is open before they go on. The deletion itself is handed to an
 * AccountDeletionRun that does not belong to the page, and m_askingForDeletion and m_deletion
 * together keep a second one from starting.
 */
#include "features/memos/presentation/settings/account_management_page.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "core/presentation/widgets/screen_app_bar.h"
#include "features/memos/presentation/settings/account_deletion_run.h"
#include "features/memos/presentation/settings/delete_account_dialog.h"
#include "features/memos/presentation/settings/edit_profile_page.h"
#include "features/memos/presentation/settings/ownership_transfer_page.h"
#include "features/memos/presentation/settings/settings_messages.h"
#include "features/memos/presentation/settings/settings_screen_frame.h"
#include "features/memos/presentation/settings/settings_style.h"
#include "features/memos/presentation/settings/settings_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

QLabel* avatarLabel(QWidget* parent)
{
    const SettingsStyle& style = kSettingsStyle;
    auto* avatar = new QLabel(parent);
    avatar->setObjectName(QStringLiteral("accountAvatar"));
    avatar->setTextFormat(Qt::PlainText);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(style.avatarSize, style.avatarSize);
    avatar->setFont(appFont(style.avatarTextSize, QFont::Bold));
    // A radius of half the side turns the square label into a circle.
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                              .arg(cssColor(style.avatarBackground), cssColor(style.avatarText))
                              .arg(style.avatarSize / 2));
    return avatar;
}

}  // namespace

AccountManagementPage::AccountManagementPage(MemoScreenServicesPtr services, AccountPageFields fields, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_fields(std::move(fields)), m_fullName(m_fields.fullName),
      m_nickname(m_fields.nickname)
{
    const SettingsStyle& style = kSettingsStyle;
    QVBoxLayout* layout =
        SettingsScreenFrame::build(this, {QStringLiteral("accountManagementPage"), QStringLiteral("계정 관리"),
                                          QStringLiteral("뒤로"), QStringLiteral("closeAccountManagement")})
            .layout;

    auto* scroll = new QScrollArea(this);
    // Lets the content follow the width of the viewport, so the rows fill the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    setGroundColor(content, style.pageBackground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, style.bottomPadding);
    column->setSpacing(0);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(style.headerPadding, style.headerPadding, style.headerPadding, style.headerPadding / 2);
    header->setSpacing(style.headerGap);
    m_avatar = avatarLabel(content);
    header->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(style.headerNameGap);
    // This stretch and the one after the email centre the two lines beside the avatar.
    names->addStretch(1);
    m_name = plainTextLabel(QString(), style.headerNameSize, QFont::Bold, style.title, content);
    m_name->setObjectName(QStringLiteral("accountDisplayName"));
    names->addWidget(m_name);
    QLabel* email = plainTextLabel(m_fields.email, style.headerEmailSize, QFont::Normal, style.subtitle, content);
    email->setObjectName(QStringLiteral("accountEmail"));
    names->addWidget(email);
    names->addStretch(1);
    header->addLayout(names, 1);
    column->addLayout(header);

    column->addWidget(settingsSectionLabel(QStringLiteral("프로필"), content));
    if (m_fields.onUpdateProfile) {
        auto* edit =
            new SettingsTile(QStringLiteral("editProfileSetting"),
                             {icons::kEdit, QStringLiteral("프로필 수정"),
                              QStringLiteral("이름과 앱에서 표시할 닉네임을 변경해요."), false, false, false, true},
                             content);
        connect(edit, &QAbstractButton::clicked, this,
                [this] { startWithoutWaiting(editProfile(), QStringLiteral("Profile could not be edited: ")); });
        column->addWidget(edit);
    }
    // The divider belongs between two rows, so it needs both of them.
    if (m_fields.onUpdateProfile && m_fields.onSignOut)
        column->addWidget(settingsDivider(content));
    if (m_fields.onSignOut) {
        auto* signOutRow = new SettingsTile(
            QStringLiteral("signOutSetting"),
            {icons::kLogout, QStringLiteral("로그아웃"), std::nullopt, false, true, false, false}, content);
        connect(signOutRow, &QAbstractButton::clicked, this, &AccountManagementPage::signOut);
        column->addWidget(signOutRow);
    }
    if (m_fields.onDeleteAccount) {
        column->addWidget(settingsSectionLabel(QStringLiteral("계정 삭제"), content));
        m_deleteRow =
            new SettingsTile(QStringLiteral("deleteAccountSetting"),
                             {icons::kDeleteForever, QStringLiteral("계정 삭제"),
                              QStringLiteral("계정과 관련 데이터를 영구적으로 삭제해요."), false, false, true, false},
                             content);
        connect(m_deleteRow, &QAbstractButton::clicked, this,
                [this] { startWithoutWaiting(deleteAccount(), QStringLiteral("Account deletion could not start: ")); });
        column->addWidget(m_deleteRow);
    }
    column->addStretch(1);
    // The name and avatar labels were created empty and get their first text here, by the same
    // path as after an edit.
    refreshHeader();
}

// Takes the first name that is not blank: nickname, then full name, then the display name from the
// fields. A nickname of spaces counts as blank, so clearing it brings the full name back.
QString AccountManagementPage::displayName() const
{
    const QString nickname = m_nickname.trimmed();
    if (!nickname.isEmpty())
        return nickname;
    const QString fullName = m_fullName.trimmed();
    return fullName.isEmpty() ? m_fields.displayName : fullName;
}

void AccountManagementPage::refreshHeader()
{
    const QString name = displayName();
    m_name->setText(name);
    m_avatar->setText(avatarLetter(name));
}

// True from the creation of the run until deletionFinished clears the pointer.
bool AccountManagementPage::isDeleting() const
{
    return !m_deletion.isNull();
}

// Covers the questions before the deletion as well as the deletion itself, with no gap between
// them: deleteAccount sets m_deletion in the same stretch, without a wait, in which it drops
// m_askingForDeletion.
bool AccountManagementPage::isInDeletionFlow() const
{
    return m_askingForDeletion || isDeleting();
}

// Existing is not enough: a page outside a navigator, or no longer open in its own, counts as not
// shown.
bool AccountManagementPage::isShown() const
{
    const Navigator* navigator = Navigator::of(this);
    return navigator && navigator->isOpen(this);
}

// Waits twice, first for the edit page and then for the save. Leaving the edit page without a
// draft ends it silently, while a save that was tried is answered with a message if the page is
// still shown.
QCoro::Task<> AccountManagementPage::editProfile()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_fields.onUpdateProfile)
        co_return;
    // The page can be destroyed during a wait, so guard is tested before any member is read again.
    QPointer<AccountManagementPage> guard(this);
    const PendingResult<QVariant> closed = navigator->push(new EditProfilePage(m_fullName, m_nickname));
    const std::optional<QVariant> result = co_await closed;
    const std::optional<ProfileDraft> draft = EditProfilePage::resultOf(result);
    if (!guard || !draft || !isShown())
        co_return;
    // The coroutine keeps its own copy of the callback, which stays alive through the wait even if
    // the page and its fields go.
    const auto update = m_fields.onUpdateProfile;
    // Named first: a temporary argument inside a co_await is destroyed twice by GCC 12.
    MemoProfileUpdate names{draft->fullName, draft->nickname};
    const std::optional<bool> saved = co_await update(std::move(names));
    if (!guard || !isShown())
        co_return;
    // The stored names change only after a confirmed save. No answer counts as not saved, so the
    // header keeps the old names.
    if (saved.value_or(false)) {
        m_fullName = draft->fullName;
        m_nickname = draft->nickname;
        refreshHeader();
    }
    settings_bars::show(m_services,
                        saved.value_or(false) ? settings_bars::kProfileSaved : settings_bars::kProfileNotSaved);
}

void AccountManagementPage::signOut()
{
    // Copied first, so that the call at the end does not depend on m_fields after the navigator
    // has popped its pages.
    const auto onSignOut = m_fields.onSignOut;
    if (!onSignOut)
        return;
    // The gates replace the whole tree once the user is gone; nothing pushed may outlive that.
    if (Navigator* navigator = Navigator::of(this))
        navigator->popToFirst();
    startWithoutWaiting(runHeld(onSignOut), QStringLiteral("Sign-out failed: "));
}

// Asks for successors if the user owns spaces, then for confirmation, and only then creates the
// run. Backing out of either question ends the flow without calling onDeleteAccount.
QCoro::Task<> AccountManagementPage::deleteAccount()
{
    if (!m_fields.onDeleteAccount || m_deletion || m_askingForDeletion)
        co_return;
    QPointer<AccountManagementPage> guard(this);
    // Set before the first wait, so another tap while a question is open stops at the check above.
    // Each later exit with the page alive has to reset it, or deletion would stay blocked on this
    // page.
    m_askingForDeletion = true;
    AccountSuccessors successors;
    if (!m_fields.ownedSpaces.isEmpty()) {
        Navigator* navigator = Navigator::of(this);
        if (!navigator) {
            m_askingForDeletion = false;
            co_return;
        }
        const PendingResult<QVariant> closed = navigator->push(new OwnershipTransferPage(m_fields.ownedSpaces));
        const std::optional<QVariant> result = co_await closed;
        const std::optional<AccountSuccessors> chosen = OwnershipTransferPage::resultOf(result);
        // Checked before isShown() and the flag, which both need the page to be alive.
        if (!guard)
            co_return;
        if (!chosen || !isShown()) {
            m_askingForDeletion = false;
            co_return;
        }
        successors = *chosen;
    }
    const std::optional<bool> confirmed = co_await showDeleteAccountDialog(this);
    if (!guard)
        co_return;
    // Reset before the answer is looked at, so confirming and declining both clear it.
    m_askingForDeletion = false;
    if (!isShown() || !confirmed.value_or(false))
        co_return;

    // Made without a parent, so removing this page does not take the running deletion with it.
    auto* run = new AccountDeletionRun(m_fields.onDeleteAccount, std::move(successors));
    m_deletion = run;
    // Connected and recorded before start(), because finished() may come before start() returns.
    // Setting m_deletion afterwards would undo what deletionFinished has cleared and leave the row
    // disabled.
    connect(run, &AccountDeletionRun::finished, this, &AccountManagementPage::deletionFinished);
    refreshDeletionRow();
    run->start();
}

// Runs while the run object still exists, since that is deleted later. The pointer is therefore
// cleared by hand first; otherwise the row would stay disabled and isDeleting() true. The
// connection has this page as its receiver, so a destroyed page gets no call.
void AccountManagementPage::deletionFinished(bool deleted)
{
    m_deletion = nullptr;
    refreshDeletionRow();
    // A page that is no longer open neither moves the navigator nor shows a message.
    if (!isShown())
        return;
    if (deleted) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->popToFirst();
        return;
    }
    // Reached for a failure and for a missing answer alike, as both arrive as false. The row is
    // enabled again by now, so the user can retry.
    settings_bars::show(m_services, settings_bars::kAccountNotDeleted);
}

// Derives the row's state from m_deletion alone, so it has to be called after each change of that
// pointer. A page without onDeleteAccount has no such row.
void AccountManagementPage::refreshDeletionRow()
{
    // A second tap while the deletion runs would only be refused.
    if (m_deleteRow)
        m_deleteRow->setEnabled(!m_deletion);
}

}  // namespace orsel
