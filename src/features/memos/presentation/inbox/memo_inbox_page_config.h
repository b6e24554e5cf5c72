#pragma once

#include "features/memos/presentation/inbox/inbox_tabs.h"
#include "core/platform/service_page_opener.h"
#include "core/time/clock.h"
#include "core/time/date_time.h"
#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/memos/domain/memo_space_destination.h"
#include "features/memos/domain/memo_space_member.h"
#include "features/moderation/domain/moderation_repository.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orsel {

class AppLifecycle;
class DownloadClient;
class MemoAttachmentCache;
class MemoAttachmentPicker;
class MemoStore;
class PreferenceStore;
class ShareReceiver;
class TimerFactory;
class UrlLauncher;
class WindowsShell;

struct MemoProfileUpdate {
    QString fullName;
    QString nickname;
};

struct SharedMemo {
    QString spaceId;
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
};

// Everything the memo inbox of one space is built with: the whole interface between the page and
// the gates above it. Pointers are borrowed; their owners outlive the page. An empty callback means
// the action is not offered.
struct MemoInboxPageConfig {
    MemoStore* store = nullptr;  // none: the page runs its own demonstration store
    MemoAttachmentCache* attachmentCache = nullptr;
    // Fetches the photos that are only at their download address; without it they show the
    // placeholder.
    DownloadClient* downloads = nullptr;
    MemoAttachmentPicker* attachmentPicker = nullptr;
    WindowsShell* windowsShell = nullptr;

    std::function<QCoro::Task<>()> onSignOut;
    std::function<QCoro::Task<std::optional<bool>>(MemoProfileUpdate)> onUpdateProfile;
    // Space id to the user id of the member who takes it over.
    std::function<QCoro::Task<bool>(QMap<QString, QString>)> onDeleteAccount;
    // Shared spaces the user owns that have other members: a deletion must hand them over.
    QList<AccountDeletionOwnedSpace> ownedSpaces;
    std::function<QCoro::Task<>(MemoReport)> onReportMemo;
    std::function<QCoro::Task<>(UserReport)> onReportMember;
    std::function<QCoro::Task<>(QString userId)> onBlockMember;
    std::function<QCoro::Task<QList<BlockedUser>>()> loadBlockedUsers;
    std::function<QCoro::Task<>(QString userId)> unblockUser;

    std::optional<QString> email;
    QString fullName;
    QString nickname;

    std::function<void(QString spaceId)> onSelectSpace;
    std::function<void()> onAddSpace;
    std::function<QCoro::Task<>()> onInviteMembers;
    std::function<QCoro::Task<>()> onLeaveSpace;
    std::function<QCoro::Task<>()> onNewMemoSeen;
    std::function<void()> onOpenNotificationSettings;

    std::optional<QString> spaceName;
    QList<MemoSpaceMember> members;
    bool isOwner = false;
    bool isPersonalSpace = false;
    QList<MemoSpaceDestination> spaceDestinations;
    std::function<QCoro::Task<QList<MemoSpaceDestination>>()> refreshSpaceDestinations;
    std::optional<QString> spaceId;
    std::function<QCoro::Task<>(SharedMemo)> onSaveSharedMemo;

    int initialTabIndex = InboxTabs::inbox;
    std::function<void(int)> onTabChanged;

    // Without a lifecycle the page assumes it is in the foreground.
    AppLifecycle* lifecycle = nullptr;
    // Required: the page's minute redraw runs on these timers.
    TimerFactory* timers = nullptr;
    // Required: makes the page's receiver of text shared from other applications, once, when the
    // page starts; the page owns it and releases it when it goes.
    std::function<std::unique_ptr<ShareReceiver>()> makeShareReceiver;
    // Opens memo links in the browser; without it links report that they cannot be opened.
    UrlLauncher* urlLauncher = nullptr;
    // Required: the local time the screens draw relative times and offer reminders against.
    Clock clock;
    // The computer's preference store, where the calendar remembers that its long-press hint was
    // shown; without one the hint is never shown.
    std::shared_ptr<PreferenceStore> preferences;
    // The service's web pages ("/terms", "/privacy", "/support") that the settings page offers;
    // without a configured address they report that they cannot be opened.
    ServicePageOpener servicePages;
};

}  // namespace orsel
