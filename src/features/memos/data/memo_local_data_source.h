#pragma once

#include "core/database/app_database.h"
#include "core/time/date_time.h"
#include "features/memos/data/remote_memo_row.h"
#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_draft.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orsel {

struct LocalMemoCreation {
    QList<MemoAttachmentDraft> attachments;
    QString authorId;
    QString content;
    DateTime createdAt;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    QString spaceId;
};

struct LocalMemoEdit {
    QList<MemoAttachmentDraft> addedAttachments;
    QString content;
    OptionalDateTime dueOn;
    QString memoId;
    OptionalDateTime remindAt;
    // Photos that stay, in their order.
    QList<MemoAttachment> retainedAttachments;
    QString spaceId;
    DateTime updatedAt;
};

struct LocalItemAddition {
    QString content;
    DateTime createdAt;
    QString memoId;
    QString spaceId;
    QString userId;
};

struct LocalItemEdit {
    QString content;
    QString itemId;
    QString memoId;
    QString spaceId;
    DateTime updatedAt;
    QString userId;
};

struct LocalItemToggle {
    DateTime changedAt;
    QString itemId;
    QString memoId;
    QString spaceId;
    QString userId;
};

struct LocalItemDeletion {
    DateTime deletedAt;
    QString itemId;
    QString memoId;
    QString spaceId;
    QString userId;
};

struct LocalSeenMark {
    QString memoId;
    DateTime seenAt;
    QString spaceId;
    QString userId;
};

struct LocalDoneMark {
    DateTime doneAt;
    QString memoId;
    QString spaceId;
    QString userId;
};

struct LocalReopening {
    QString memoId;
    DateTime reopenedAt;
    QString spaceId;
};

struct LocalMemoDeletion {
    DateTime deletedAt;
    QString memoId;
    QString spaceId;
};

struct LocalMemoMove {
    // The memo shown directly below the new place, if any.
    std::optional<QString> afterMemoId;
    // The memo shown directly above the new place, if any.
    std::optional<QString> beforeMemoId;
    QString memoId;
    DateTime reorderedAt;
    QString spaceId;
};

struct RemoteMemoMerge {
    DateTime fetchedAt;
    std::vector<RemoteMemoRow> memos;
    QString spaceId;
    // A catch-up page's new cursor, stored in the same transaction as its rows, so the cursor moves
    // exactly when the page is stored.
    std::optional<SyncCursor> cursor;
};

struct RemoteReceiptMerge {
    QString currentUserId;
    std::vector<RemoteMemoReceiptRow> receipts;
    QString spaceId;
    // As for memos.
    std::optional<SyncCursor> cursor;
};

// The local operations behind the backend memo store and its sync coordinator. Every change is
// committed together with the outbox command(s) that carry it to the backend, or not at all; a
// failure reaches the caller. The watches deliver again after each commit.
class MemoLocalDataSource {
public:
    virtual ~MemoLocalDataSource() = default;

    [[nodiscard]] virtual std::unique_ptr<DatabaseWatch<LocalMemoList>>
    watchMemos(QString spaceId, DatabaseWatch<LocalMemoList>::DataHandler onData,
               DatabaseWatch<LocalMemoList>::ErrorHandler onError = {}) = 0;
    [[nodiscard]] virtual std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
    watchReceipts(ReceiptScope scope, DatabaseWatch<LocalMemoReceiptList>::DataHandler onData,
                  DatabaseWatch<LocalMemoReceiptList>::ErrorHandler onError = {}) = 0;

    virtual QCoro::Task<> createMemo(LocalMemoCreation creation) = 0;
    virtual QCoro::Task<> updateMemo(LocalMemoEdit edit) = 0;

    virtual QCoro::Task<> addMemoItem(LocalItemAddition addition) = 0;
    virtual QCoro::Task<> updateMemoItem(LocalItemEdit edit) = 0;
    virtual QCoro::Task<> toggleMemoItem(LocalItemToggle toggle) = 0;
    virtual QCoro::Task<> deleteMemoItem(LocalItemDeletion deletion) = 0;

    virtual QCoro::Task<> markSeen(LocalSeenMark mark) = 0;
    virtual QCoro::Task<> markDone(LocalDoneMark mark) = 0;
    virtual QCoro::Task<> reopenMemo(LocalReopening reopening) = 0;
    virtual QCoro::Task<> deleteMemo(LocalMemoDeletion deletion) = 0;

    virtual QCoro::Task<> reorderMemo(LocalMemoMove move) = 0;

    virtual QCoro::Task<> mergeRemoteMemos(RemoteMemoMerge merge) = 0;
    virtual QCoro::Task<> mergeRemoteReceipts(RemoteReceiptMerge merge) = 0;
    virtual QCoro::Task<std::int64_t> deadLetterCount(QString spaceId) = 0;
    virtual QCoro::Task<std::optional<SyncCursor>> syncCursor(SyncCursorKey key) = 0;
    virtual QCoro::Task<std::int64_t> resumePaused(QString spaceId) = 0;
};

}  // namespace orsel
