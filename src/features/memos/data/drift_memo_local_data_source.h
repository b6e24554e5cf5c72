#pragma once

#include "core/database/app_database.h"
#include "core/json/json.h"
#include "features/memos/application/memo_photo_folders.h"
#include "features/memos/data/memo_local_data_source.h"
#include "features/memos/data/memo_json_columns.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

namespace orsel {

// The local data source over the user's database. Every change runs as one transaction that
// writes its rows and queues its command(s); the database and the folders must outlive it.
// Operations touch no member after their first wait, so the source may go away while one runs.
class DriftMemoLocalDataSource final : public MemoLocalDataSource {
public:
    DriftMemoLocalDataSource(AppDatabase& database, MemoPhotoFolders photoFolders);

    [[nodiscard]] std::unique_ptr<DatabaseWatch<LocalMemoList>>
    watchMemos(QString spaceId, DatabaseWatch<LocalMemoList>::DataHandler onData,
               DatabaseWatch<LocalMemoList>::ErrorHandler onError = {}) override;
    [[nodiscard]] std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
    watchReceipts(ReceiptScope scope, DatabaseWatch<LocalMemoReceiptList>::DataHandler onData,
                  DatabaseWatch<LocalMemoReceiptList>::ErrorHandler onError = {}) override;

    // drift_memo_crud_part.cpp
    QCoro::Task<> createMemo(LocalMemoCreation creation) override;
    QCoro::Task<> updateMemo(LocalMemoEdit edit) override;

    // drift_memo_items_part.cpp
    QCoro::Task<> addMemoItem(LocalItemAddition addition) override;
    QCoro::Task<> updateMemoItem(LocalItemEdit edit) override;
    QCoro::Task<> toggleMemoItem(LocalItemToggle toggle) override;
    QCoro::Task<> deleteMemoItem(LocalItemDeletion deletion) override;

    // drift_memo_state_part.cpp
    QCoro::Task<> markSeen(LocalSeenMark mark) override;
    QCoro::Task<> markDone(LocalDoneMark mark) override;
    QCoro::Task<> reopenMemo(LocalReopening reopening) override;
    QCoro::Task<> deleteMemo(LocalMemoDeletion deletion) override;

    // drift_memo_order_part.cpp
    QCoro::Task<> reorderMemo(LocalMemoMove move) override;

    // drift_memo_sync_part.cpp
    QCoro::Task<> mergeRemoteMemos(RemoteMemoMerge merge) override;
    QCoro::Task<> mergeRemoteReceipts(RemoteReceiptMerge merge) override;
    QCoro::Task<std::int64_t> deadLetterCount(QString spaceId) override;
    QCoro::Task<std::optional<SyncCursor>> syncCursor(SyncCursorKey key) override;
    QCoro::Task<std::int64_t> resumePaused(QString spaceId) override;

private:
    // A page that held nothing to store still moves its cursor.
    QCoro::Task<> saveCursorAlone(std::optional<SyncCursor> cursor);
    // A change the user made to one memo at `at`: the row's new columns (marked pending), the
    // user's receipt when the change also counts as having seen the memo, and the command that
    // carries it to the backend. All three commit in the caller's transaction.
    struct LocalChange {
        QString memoId;
        QString spaceId;
        DateTime at;
        // None: the caller wrote the row itself (a new memo, a renumbered order).
        std::optional<LocalMemosCompanion> row;
        // The user whose receipt moves to `at`.
        std::optional<QString> seenBy;
        QLatin1StringView commandType;
        Json payload;
    };

    // An add, edit or deletion of a checklist item by userId at `at`: the new items and activity,
    // the user's receipt and the command.
    struct ItemChange {
        QString memoId;
        QString spaceId;
        QString userId;
        DateTime at;
        QString itemId;
        JsonObjects items;
        // Adding or deleting an item reopens a done memo.
        bool reopens = false;
        QLatin1StringView commandType;
        Json payload;
    };

    // Writes the change and queues its command; the database numbers it after every command
    // queued before.
    static QCoro::Task<> recordChange(DatabaseExecutor& executor, LocalChange change);
    // The memo row, or a DatabaseNoSingleRowError.
    static QCoro::Task<LocalMemo> requireMemo(DatabaseExecutor& executor, QString memoId);
    static QCoro::Task<std::optional<LocalMemo>> findMemo(DatabaseExecutor& executor, QString memoId);
    static QCoro::Task<> updateMemoRow(DatabaseExecutor& executor, QString memoId, LocalMemosCompanion row);
    static QCoro::Task<> writeItemChange(DatabaseExecutor& executor, ItemChange change);
    // Inserts the user's receipt or moves its seen time; the merged backend time stays.
    static QCoro::Task<> writeReceipt(DatabaseExecutor& executor, QString memoId, QString spaceId, QString userId,
                                      DateTime seenAt);
    // The open memos of the space: neither done nor deleted.
    static SqlFilter openMemosOf(const QString& spaceId);
    // Display order: sort order, then creation time, both descending.
    static std::vector<SqlOrder> displayOrder();
    // Deletes the files among paths that really lie inside one of the photo folders.
    static void deleteReplacedLocalFiles(const QStringList& paths, const MemoPhotoFolders& folders);

    // The sync state of a memo with a change still to send.
    static const QString kPending;
    static const TableAccessor<LocalMemosCompanion> kMemos;
    static const TableAccessor<LocalMemoReceiptsCompanion> kReceipts;
    static const TableAccessor<OutboxCommandsCompanion> kOutbox;

    AppDatabase& m_database;
    MemoPhotoFolders m_photoFolders;
};

}  // namespace orsel
