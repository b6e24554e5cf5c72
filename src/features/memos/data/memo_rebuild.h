#pragma once

#include "core/database/app_database.h"
#include "features/memos/domain/memo.h"

#include <QList>
#include <QMap>
#include <QString>

namespace orsel {

// What the memo list of one space is built from: the stored rows in the watch's order, the current
// user's seen receipts and the members' display names.
struct MemoRebuildInput {
    const LocalMemoList& rows;
    const LocalMemoReceiptList& receipts;
    const QMap<QString, QString>& authorNames;
    QString currentUserId;
    QString currentUserName;
    // The memos of the last rebuild. A memo whose values come back unchanged is kept as it was,
    // so that its identity tells the screens it did not change.
    const QList<MemoPtr>* previous = nullptr;
};

// The name shown for a deleted account and for an author who is no longer a member.
inline const QString kDeletedUserName = QStringLiteral("탈퇴한 사용자");

// The memos of the rows that are not deleted, in row order, each the previous record of its memo
// when none of its values changed. An entry of "items_json" or
// "attachments_json" that cannot be read is left out of its memo with a debug line, so one bad row
// never hides the rest of the list.
[[nodiscard]] QList<MemoPtr> rebuildMemos(const MemoRebuildInput& input);

// One row as a memo, with the current user's seen time when there is one.
[[nodiscard]] MemoPtr memoFromRow(const LocalMemo& row, const MemoRebuildInput& input, const OptionalDateTime& seenAt);

}  // namespace orsel
