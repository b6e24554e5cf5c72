#pragma once

#include "features/memos/presentation/page/inbox_tabs.h"

namespace orsel {

// What decides whether a row on screen counts as seen by the user.
struct MemoSeenGateInput {
    bool resumed = true;
    int tabIndex = InboxTabs::inbox;
    bool hasShell = false;
    bool compact = false;
    bool focused = true;
    bool visible = true;
    bool minimized = false;
};

// True only while the application is in the foreground on the inbox tab and the desktop window, if
// any, is in normal mode, focused, visible and not minimized.
[[nodiscard]] bool canRecordMemoExposure(const MemoSeenGateInput& input);

}  // namespace orsel
