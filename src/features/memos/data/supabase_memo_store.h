#pragma once

#include "core/database/app_database.h"
#include "core/time/clock.h"
#include "features/memos/application/space_memo_store.h"
#include "features/memos/data/memo_projection.h"

#include <QList>
#include <QMap>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace orsel {

class MemoLocalDataSource;
class MemoStoreSync;

struct SupabaseMemoStoreConfig {
    // Member user ids to display names.
    QMap<QString, QString> authorNames;
    // The author of new memos and items and the owner of the receipts.
    QString currentUserId;
    // Shown for the user's own memos while the member names lack the user.
    QString currentUserName;
    QString spaceId;
    // The current time; taken in UTC. The wall clock when empty.
    Clock clock;
};

// The memos of one real space. Shows what the local database holds: every
// change of the space's rows or the user's receipts rebuilds the list. Every
// change a screen asks for is one local write (rows and outbox commands
// together), after which delivery starts in the background. Ticking, completing
// and reopening show their result at once until the rows agree.
class SupabaseMemoStore final : public SpaceMemoStore {
    Q_OBJECT

public:
    SupabaseMemoStore(SupabaseMemoStoreConfig config, std::shared_ptr<MemoLocalDataSource> localDataSource,
                      std::unique_ptr<MemoStoreSync> sync, QObject* parent = nullptr);
    ~SupabaseMemoStore() override;

    [[nodiscard]] QList<MemoPtr> memos() const override { return m_memos; }
    [[nodiscard]] QList<MemoPtr> doneMemos() const override;
    [[nodiscard]] QString currentUserId() const override { return m_config.currentUserId; }
    [[nodiscard]] QString currentUserName() const override { return m_config.currentUserName; }
    [[nodiscard]] const QString& spaceId() const override { return m_config.spaceId; }
    [[nodiscard]] bool isInitialized() const { return m_initialized; }
    // Both the memo rows and the receipts have been read once (or failed to be): the list shows
    // what the database holds. Before, it stays empty.
    [[nodiscard]] bool isLoaded() const { return m_memoRowsRead && m_receiptsRead; }

    // Once, and never after dispose(); fails only when the sync engine fails to
    // start.
    QCoro::Task<> initialize() override;
    QCoro::Task<> resumeSync() override;
    // Stops the watches, the sync engine and every further rebuild; writes in
    // flight still finish.
    void dispose() override;

    // Rebuilds only when the names really differ.
    void updateAuthorNames(const QMap<QString, QString>& names) override;

    QCoro::Task<> addMemo(NewMemo memo) override;
    QCoro::Task<> updateMemo(MemoEdit edit) override;
    QCoro::Task<> addMemoItem(NewMemoItem item) override;
    QCoro::Task<> updateMemoItem(MemoItemEdit edit) override;
    QCoro::Task<> toggleMemoItem(MemoItemRef item) override;
    QCoro::Task<> deleteMemoItem(MemoItemRef item) override;
    QCoro::Task<> deleteMemo(QString memoId) override;
    QCoro::Task<> markSeen(QString memoId) override;
    QCoro::Task<> markDone(QString memoId) override;
    QCoro::Task<> reopen(QString memoId) override;
    QCoro::Task<> reorderMemo(MemoMove move) override;

    // The calendar day of dueOn as UTC midnight, whatever zone it was picked in.
    [[nodiscard]] static OptionalDateTime normalizeDueOn(const OptionalDateTime& dueOn);

private:
    [[nodiscard]] DateTime nowUtc() const { return m_config.clock().toUtc(); }
    // Notifies when the list changed, and always on the first list that both watches answered.
    void rebuild(bool firstRead = false);
    // Reports a failed read of a watch; a first read that failed counts as read.
    [[nodiscard]] std::function<void(std::exception_ptr)> watchFailed(const QString& what, bool& read);
    // Shows transform(memo) at once; none when the memo is not in the list.
    OptimisticMemoMutationPtr project(const QString& memoId, const std::function<MemoPtr(const Memo&)>& transform);
    void withdrawProjection(const QString& memoId, const OptimisticMemoMutationPtr& mutation);
    // Awaits a local write that is already under way, then starts a flush; a
    // failure withdraws the projection made for it and reaches the caller.
    QCoro::Task<> finishWrite(QCoro::Task<> write, QString memoId = {}, OptimisticMemoMutationPtr mutation = {});

    SupabaseMemoStoreConfig m_config;
    // Shared with the writes in flight, which may outlive the store.
    std::shared_ptr<MemoLocalDataSource> m_local;
    std::unique_ptr<MemoStoreSync> m_sync;
    LocalMemoList m_memoRows;
    LocalMemoReceiptList m_receipts;
    OptimisticMemoMutations m_mutations;
    QList<MemoPtr> m_memos;
    std::unique_ptr<DatabaseWatch<LocalMemoList>> m_memoWatch;
    std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>> m_receiptWatch;
    bool m_initialized = false;
    bool m_disposed = false;
    // The first list is news even when it is empty: the store has read the space. A watch whose
    // first read failed counts as read, so that one broken query does not hide the other's rows.
    bool m_memoRowsRead = false;
    bool m_receiptsRead = false;
};

}  // namespace orsel
