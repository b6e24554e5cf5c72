/*
 * Decides from a snapshot of page and window state whether a shown memo counts as seen.
 */
#include "features/memos/presentation/inbox/memo_seen_gate.h"

namespace orsel {

bool canRecordMemoExposure(const MemoSeenGateInput& input)
{
    if (!input.resumed || input.tabIndex != InboxTabs::inbox)
        return false;
    // Without a shell the window fields are ignored.
    if (!input.hasShell)
        return true;
    return !input.compact && input.focused && input.visible && !input.minimized;
}

}  // namespace orsel
