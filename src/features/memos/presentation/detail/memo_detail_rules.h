#pragma once

#include "features/memos/domain/memo.h"

#include <QString>

namespace orsel {

// What the detail page lets the user do with the memo it shows.
struct MemoDetailRights {
    bool open = false;
    bool own = false;
    bool canEdit = false;
    bool canReport = false;
    bool canDelete = false;
    // Every member may check and uncheck the items of an open memo.
    bool canToggleItems = false;

    // Only the author of an item edits or deletes it, and only while the memo is open.
    [[nodiscard]] bool canChangeItem(const MemoItem& item, const QString& currentUserId) const
    {
        return open && item.authorId == currentUserId;
    }
};

// canDelete is the inbox's decision when it opened the page; reportable says whether a report
// callback was given.
[[nodiscard]] MemoDetailRights memoDetailRights(const Memo& memo, const QString& currentUserId, bool canDelete,
                                                bool reportable);

// Whether toggling itemId completes memo: the item is open and every other checklist item is done.
// Decided before the toggle reaches the store, from the memo as it was then.
[[nodiscard]] bool toggleCompletesMemo(const Memo* memo, const QString& itemId);

// The message of the item delete confirmation.
[[nodiscard]] QString memoItemDeleteMessage(const QString& content);

}  // namespace orsel
