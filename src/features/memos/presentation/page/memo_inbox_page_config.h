#pragma once

#include "core/platform/platform_ports.h"
#include "core/platform/service_page_opener.h"
#include "features/memos/presentation/page/inbox_tabs.h"
#include "features/memos/presentation/shared/memo_inbox_account.h"
#include "features/memos/presentation/shared/memo_inbox_moderation.h"
#include "features/memos/presentation/shared/memo_inbox_space.h"

#include <functional>
#include <memory>

namespace orsel {

class MemoAttachmentCache;
class MemoAttachmentPicker;
class MemoStore;
class PreferenceStore;
class WindowsShell;

// Everything the memo inbox of one space is built with: the whole interface between the page and
// the gates above it, in parts that the screens below take whole. Pointers are borrowed; their
// owners outlive the page. An empty callback means the action is not offered.
struct MemoInboxPageConfig {
    MemoStore* store = nullptr;  // none: the page runs its own demonstration store
    MemoAttachmentCache* attachmentCache = nullptr;
    MemoAttachmentPicker* attachmentPicker = nullptr;
    WindowsShell* windowsShell = nullptr;

    MemoInboxAccount account;
    MemoInboxModeration moderation;
    MemoInboxSpace space;

    std::function<void()> onOpenNotificationSettings;
    int initialTabIndex = InboxTabs::inbox;
    std::function<void(int)> onTabChanged;

    // Required of them: the timers of the page's minute redraw, the clock the screens draw
    // relative times and offer reminders against, and the maker of the page's receiver of text
    // shared from other applications (made once when the page starts; the page owns it and
    // releases it when it goes). Without a lifecycle the page assumes it is in the foreground,
    // without a launcher links report that they cannot be opened, and without downloads the photos
    // that are only at their download address show the placeholder.
    PlatformPorts ports;
    // The computer's preference store, where the calendar remembers that its long-press hint was
    // shown; without one the hint is never shown.
    std::shared_ptr<PreferenceStore> preferences;
    // The service's web pages ("/terms", "/privacy", "/support") that the settings page offers;
    // without a configured address they report that they cannot be opened.
    ServicePageOpener servicePages;
};

}  // namespace orsel
