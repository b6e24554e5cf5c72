/*
 * Keeps the memo list of one space in step with the local data source. Two local watches fill
 * m_memoRows and m_receipts, and rebuild combines them into m_memos and notifies the listeners.
 * Writes go to the local source through finishWrite, which flushes the sync once they succeed.
 * Toggling an item, marking done and reopening also show their result at once through a projection
 * in m_mutations, withdrawn if the write fails. Nothing is shown before initialize has set up the
 * watches, and nothing is redrawn after dispose.
 */
#include "features/memos/data/supabase_memo_store.h"

#include "core/calendar/date_utils.h"

#include "core/log/debug_log.h"
#include "core/util/app_failure.h"
#include "features/memos/data/memo_local_data_source.h"
#include "features/memos/data/memo_rebuild.h"
#include "features/memos/data/supabase_memo_store_sync.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace orsel {

namespace {

// Rethrows to recover the type behind the pointer, which must not be null. An exception outside
// std::exception is logged without a reason.
void reportWatchError(const QString& what, const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("Memo store: %1 watch failed: %2").arg(what, describeError(failure)));
    } catch (...) {
        debugLine(QStringLiteral("Memo store: %1 watch failed.").arg(what));
    }
}

OptionalDateTime toUtc(const OptionalDateTime& time)
{
    return time ? OptionalDateTime(time->toUtc()) : std::nullopt;
}

}  // namespace

SupabaseMemoStore::SupabaseMemoStore(SupabaseMemoStoreConfig config,
                                     std::shared_ptr<MemoLocalDataSource> localDataSource,
                                     std::unique_ptr<MemoStoreSync> sync, QObject* parent)
    : SpaceMemoStore(parent), m_config(std::move(config)), m_local(std::move(localDataSource)), m_sync(std::move(sync))
{
    // An empty clock is replaced once here, so later reads need no test.
    if (!m_config.clock)
        m_config.clock = systemLocalClock();
}

SupabaseMemoStore::~SupabaseMemoStore() = default;

QList<MemoPtr> SupabaseMemoStore::doneMemos() const
{
    QList<MemoPtr> done;
    for (const MemoPtr& memo : m_memos) {
        if (memo->stateFor(m_config.currentUserId) == MemoViewState::done)
            done.append(memo);
    }
    // Newest creation first, not latest completion: a memo created on Monday and done on Friday
    // comes after one created on Tuesday and done on Wednesday. Memos created at the same time
    // keep their order in the list.
    std::ranges::stable_sort(done, [](const MemoPtr& a, const MemoPtr& b) { return b->createdAt() < a->createdAt(); });
    return done;
}

QCoro::Task<> SupabaseMemoStore::initialize()
{
    if (m_initialized || m_disposed)
        co_return;
    // Set before the wait at the end, so a second call during the start of the sync does not set
    // up the watches again.
    m_initialized = true;
    // A change of the sync state is only passed on to the listeners; the memo list is not rebuilt
    // for it.
    connect(m_sync.get(), &ChangeNotifier::changed, this, [this] {
        if (!m_disposed)
            notifyListeners();
    });
    m_memoWatch = m_local->watchMemos(
        m_config.spaceId,
        [this](const LocalMemoList& rows) {
            if (m_disposed)
                return;
            m_memoRows = rows;
            // exchange gives the old flag, so firstRead is true just for the first answer of this
            // watch. If the memos answer first, rebuild returns because the receipts are still
            // missing; the first answer of the receipts then shows the list.
            rebuild(!std::exchange(m_memoRowsRead, true));
        },
        watchFailed(QStringLiteral("memo"), m_memoRowsRead));
    m_receiptWatch = m_local->watchReceipts(
        ReceiptScope{.spaceId = m_config.spaceId, .userId = m_config.currentUserId},
        [this](const LocalMemoReceiptList& receipts) {
            if (m_disposed)
                return;
            m_receipts = receipts;
            rebuild(!std::exchange(m_receiptsRead, true));
        },
        watchFailed(QStringLiteral("receipt"), m_receiptsRead));
    // Comes last, so both watches are in place before the sync starts.
    co_await m_sync->start();
}

// A watch that fails before its first answer counts as read, so that the list is not held back for
// good and shows what the other watch brings. A failure after that is only logged. The callback
// keeps a reference to the flag, so read has to be a member, as it is in both calls.
std::function<void(std::exception_ptr)> SupabaseMemoStore::watchFailed(const QString& what, bool& read)
{
    return [this, what, &read](std::exception_ptr error) {
        reportWatchError(what, error);
        if (!m_disposed && !std::exchange(read, true))
            rebuild(true);
    };
}

QCoro::Task<> SupabaseMemoStore::resumeSync()
{
    return m_sync->resume();
}

void SupabaseMemoStore::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown, so a callback that fires during it returns at once. The disconnect
    // precedes the disposal of the sync for the same reason: its last notifications must not reach
    // the listeners.
    m_disposed = true;
    disconnect(m_sync.get(), nullptr, this, nullptr);
    m_sync->dispose();
    m_memoWatch.reset();
    m_receiptWatch.reset();
    MemoStore::dispose();
}

void SupabaseMemoStore::updateAuthorNames(const QMap<QString, QString>& names)
{
    if (m_disposed || names == m_config.authorNames)
        return;
    m_config.authorNames = names;
    // Without firstRead, so listeners hear of new names only if the rebuilt list differs from the
    // shown one.
    rebuild();
}

// Adding and editing both go through here, so the local source gets due days in one form.
OptionalDateTime SupabaseMemoStore::normalizeDueOn(const OptionalDateTime& dueOn)
{
    if (!dueOn)
        return std::nullopt;
    return utcMidnightOf(*dueOn);
}

QCoro::Task<> SupabaseMemoStore::addMemo(NewMemo memo)
{
    const QString content = memo.content.trimmed();
    // Photos alone make a memo: blanks with one photo are stored with an empty text, while blanks
    // without a photo write nothing.
    if (content.isEmpty() && memo.attachments.isEmpty())
        co_return;
    LocalMemoCreation creation{.attachments = std::move(memo.attachments),
                               .authorId = m_config.currentUserId,
                               .content = content,
                               .createdAt = nowUtc(),
                               .dueOn = normalizeDueOn(memo.dueOn),
                               .remindAt = toUtc(memo.remindAt),
                               .spaceId = m_config.spaceId};
    co_await finishWrite(m_local->createMemo(std::move(creation)));
}

QCoro::Task<> SupabaseMemoStore::updateMemo(MemoEdit edit)
{
    const QString content = edit.content.trimmed();
    // An edit that would leave neither text nor photos is ignored; it does not delete the memo.
    // Retained photos count as much as added ones.
    if (content.isEmpty() && edit.addedAttachments.isEmpty() && edit.retainedAttachments.isEmpty())
        co_return;
    LocalMemoEdit change{.addedAttachments = std::move(edit.addedAttachments),
                         .content = content,
                         .dueOn = normalizeDueOn(edit.dueOn),
                         .memoId = edit.memoId,
                         .remindAt = toUtc(edit.remindAt),
                         .retainedAttachments = std::move(edit.retainedAttachments),
                         .spaceId = m_config.spaceId,
                         .updatedAt = nowUtc()};
    co_await finishWrite(m_local->updateMemo(std::move(change)));
}

QCoro::Task<> SupabaseMemoStore::addMemoItem(NewMemoItem item)
{
    const QString content = item.content.trimmed();
    if (content.isEmpty())
        co_return;
    LocalItemAddition addition{.content = content,
                               .createdAt = nowUtc(),
                               .memoId = item.memoId,
                               .spaceId = m_config.spaceId,
                               .userId = m_config.currentUserId};
    co_await finishWrite(m_local->addMemoItem(std::move(addition)));
}

QCoro::Task<> SupabaseMemoStore::updateMemoItem(MemoItemEdit edit)
{
    // A blank text leaves the item as it is and does not remove it; that takes deleteMemoItem.
    const QString content = edit.content.trimmed();
    if (content.isEmpty())
        co_return;
    LocalItemEdit change{.content = content,
                         .itemId = edit.itemId,
                         .memoId = edit.memoId,
                         .spaceId = m_config.spaceId,
                         .updatedAt = nowUtc(),
                         .userId = m_config.currentUserId};
    co_await finishWrite(m_local->updateMemoItem(std::move(change)));
}

QCoro::Task<> SupabaseMemoStore::toggleMemoItem(MemoItemRef item)
{
    // One reading of the clock serves the projection and the stored change, so the two do not
    // differ in their times.
    const DateTime now = nowUtc();
    const QString userId = m_config.currentUserId;
    const QString memoId = item.memoId;
    const QString itemId = item.itemId;
    // Shown before the write is started. For a memo not in the list there is no projection, but
    // the write goes ahead all the same.
    OptimisticMemoMutationPtr mutation =
        project(memoId, [&](const Memo& memo) { return memo.toggleItem(itemId, userId, now); });
    LocalItemToggle toggle{
        .changedAt = now, .itemId = itemId, .memoId = memoId, .spaceId = m_config.spaceId, .userId = userId};
    co_await finishWrite(m_local->toggleMemoItem(std::move(toggle)), memoId, std::move(mutation));
}

QCoro::Task<> SupabaseMemoStore::deleteMemoItem(MemoItemRef item)
{
    LocalItemDeletion deletion{.deletedAt = nowUtc(),
                               .itemId = item.itemId,
                               .memoId = item.memoId,
                               .spaceId = m_config.spaceId,
                               .userId = m_config.currentUserId};
    co_await finishWrite(m_local->deleteMemoItem(std::move(deletion)));
}

QCoro::Task<> SupabaseMemoStore::deleteMemo(QString memoId)
{
    // No projection here, so the memo stays in the list until the local watch reports the change.
    LocalMemoDeletion deletion{.deletedAt = nowUtc(), .memoId = memoId, .spaceId = m_config.spaceId};
    co_await finishWrite(m_local->deleteMemo(std::move(deletion)));
}

QCoro::Task<> SupabaseMemoStore::markSeen(QString memoId)
{
    const auto found = std::ranges::find(m_memos, memoId, &Memo::id);
    // Only a memo this user has not seen is written, so repeated calls cost nothing once the list
    // shows it as seen. An unknown memo is ignored.
    if (found == m_memos.cend() || (*found)->stateFor(m_config.currentUserId) != MemoViewState::newMemo)
        co_return;
    LocalSeenMark mark{
        .memoId = memoId, .seenAt = nowUtc(), .spaceId = m_config.spaceId, .userId = m_config.currentUserId};
    co_await finishWrite(m_local->markSeen(std::move(mark)));
}

QCoro::Task<> SupabaseMemoStore::markDone(QString id)
{
    const QString memoId = id;
    const DateTime now = nowUtc();
    const QString userId = m_config.currentUserId;
    // The projection marks the memo as seen and then as done, both with the same time, while the
    // local source gets a single write.
    OptimisticMemoMutationPtr mutation =
        project(memoId, [&](const Memo& memo) { return memo.markSeen(userId, now)->markDone(userId, now); });
    LocalDoneMark mark{.doneAt = now, .memoId = memoId, .spaceId = m_config.spaceId, .userId = userId};
    co_await finishWrite(m_local->markDone(std::move(mark)), memoId, std::move(mutation));
}

QCoro::Task<> SupabaseMemoStore::reopen(QString id)
{
    const QString memoId = id;
    const DateTime now = nowUtc();
    const QString userId = m_config.currentUserId;
    OptimisticMemoMutationPtr mutation = project(memoId, [&](const Memo& memo) { return memo.reopen(userId, now); });
    LocalReopening reopening{.memoId = memoId, .reopenedAt = now, .spaceId = m_config.spaceId};
    co_await finishWrite(m_local->reopenMemo(std::move(reopening)), memoId, std::move(mutation));
}

QCoro::Task<> SupabaseMemoStore::reorderMemo(MemoMove move)
{
    // Only the ids of the neighbours are passed on. No position is worked out here and nothing is
    // projected, so the list moves with a later rebuild.
    LocalMemoMove change{.afterMemoId = move.afterMemoId,
                         .beforeMemoId = move.beforeMemoId,
                         .memoId = move.memoId,
                         .reorderedAt = nowUtc(),
                         .spaceId = m_config.spaceId};
    co_await finishWrite(m_local->reorderMemo(std::move(change)));
}

// firstRead forces a notification even if the list did not change. Without it an empty space would
// compare equal to the initial empty list, and the listeners would never learn that loading has
// ended.
void SupabaseMemoStore::rebuild(bool firstRead)
{
    // Memo rows without the receipts read with them would show every memo of others as unread for
    // a moment, and the inbox would go on emphasising them: nothing shows until both have answered.
    if (m_disposed || !isLoaded())
        return;
    QList<MemoPtr> rebuilt = rebuildMemos(MemoRebuildInput{.rows = m_memoRows,
                                                           .receipts = m_receipts,
                                                           .authorNames = m_config.authorNames,
                                                           .currentUserId = m_config.currentUserId,
                                                           .currentUserName = m_config.currentUserName,
                                                           .previous = &m_memos});
    // Projections are laid over the fresh rows again, so that a rebuild caused by something else
    // does not undo on screen a change whose write is still running.
    QList<MemoPtr> memos = applyOptimisticMutations(std::move(rebuilt), m_mutations);
    // Unchanged memos keep their records, so a list of the same records is the same list: a write
    // that changed nothing shown (a receipt of a memo elsewhere, a row stored again) redraws nothing.
    if (memos == m_memos && !firstRead)
        return;
    m_memos = std::move(memos);
    notifyListeners();
}

// The transform works on the memo as shown, including an earlier projection, so two quick toggles
// build on each other. The new mutation replaces the one held for the memo. The returned pointer
// serves withdrawProjection as its identity; null means the memo is not in the list.
OptimisticMemoMutationPtr SupabaseMemoStore::project(const QString& memoId,
                                                     const std::function<MemoPtr(const Memo&)>& transform)
{
    const auto found = std::ranges::find(m_memos, memoId, &Memo::id);
    if (found == m_memos.cend())
        return nullptr;
    auto mutation = std::make_shared<const OptimisticMemoMutation>(OptimisticMemoMutation{transform(**found)});
    m_mutations.insert(memoId, mutation);
    if (!m_disposed) {
        m_memos = replaceMemo(m_memos, mutation->projected);
        notifyListeners();
    }
    return mutation;
}

void SupabaseMemoStore::withdrawProjection(const QString& memoId, const OptimisticMemoMutationPtr& mutation)
{
    // Compares pointers, not contents. If two changes to one memo overlap and the first fails, the
    // map already holds the second, so the late failure leaves the newer projection in place.
    if (!mutation || m_mutations.value(memoId) != mutation)
        return;
    m_mutations.remove(memoId);
    rebuild();
}

// The write is already under way when it gets here, since QCoro starts a task when its function is
// called. A failure withdraws the projection and is thrown on to the caller; success leaves the
// projection in place and flushes the sync.
QCoro::Task<> SupabaseMemoStore::finishWrite(QCoro::Task<> write, QString memoId, OptimisticMemoMutationPtr mutation)
{
    QPointer<SupabaseMemoStore> self(this);
    // The store may be destroyed during the wait. Its share of the local source would go with it,
    // so the coroutine holds one of its own until the write has finished.
    const std::shared_ptr<MemoLocalDataSource> keepSourceAlive = m_local;
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    // The caller learns of the failure even if the store is gone; only the withdrawal needs the
    // store.
    if (failure) {
        if (self)
            self->withdrawProjection(memoId, mutation);
        std::rethrow_exception(failure);
    }
    // A disposed store has disposed its sync as well, so there is nothing to flush.
    if (self && !self->m_disposed)
        self->m_sync->flush();
}

}  // namespace orsel
