/*
 * Memo operations pass through enter(), which records the call, waits at the gate and may throw;
 * what an operation does to the fake's own state comes after that, so a failed call leaves only
 * its record. Most operations change no memo, and a test sets the list itself through setMemos().
 * Starting and resuming sync bypass enter(): they have their own counters, and held resumes queue
 * up until released.
 */
#include "screens_fake_memo_store.h"

#include "core/util/app_failure.h"

#include <QCoroSignal>

namespace orsel::test {

ScreensFakeMemoStore::ScreensFakeMemoStore(QList<MemoPtr> memos, QObject* parent)
    : MemoStore(parent), m_memos(std::move(memos))
{
}

void ScreensFakeMemoStore::setMemos(QList<MemoPtr> memos)
{
    m_memos = std::move(memos);
    notifyListeners();
}

QList<MemoPtr> ScreensFakeMemoStore::doneMemos() const
{
    QList<MemoPtr> done;
    for (const MemoPtr& memo : m_memos) {
        if (memo->isDone())
            done.append(memo);
    }
    return done;
}

QCoro::Task<> ScreensFakeMemoStore::enter(QString operation, QString argument)
{
    // An empty argument adds no trailing space, so the key is "addMemo" alone but "deleteMemo m2"
    // with an id. The same text is looked up in failing.
    const QString call = argument.isEmpty() ? operation : operation + QLatin1Char(' ') + argument;
    calls.append(call);
    // The gate is looked at once, on entry, whereas failing is read after the wait, so a test can
    // still choose the outcome of a held call.
    if (gate)
        co_await qCoro(gate, &ScreensCallGate::opened);
    if (failing.contains(call))
        throw AppFailure(QStringLiteral("실패: ") + call);
}

ScreensFakeMemoStore::~ScreensFakeMemoStore()
{
    // Completes the resumes still waiting, which would otherwise stay suspended. The value is
    // ignored by resumeSync(), so such a call still throws if failResume was set when it began.
    for (const auto& held : m_heldResumes)
        held.complete(false);
}

QCoro::Task<> ScreensFakeMemoStore::initialize()
{
    ++initializeCalls;
    co_return;
}

QCoro::Task<> ScreensFakeMemoStore::resumeSync()
{
    ++resumeCalls;
    // Read before waiting: the store may be gone when the wait ends.
    const bool fail = failResume;
    if (holdResume) {
        PendingResult<bool> held;
        m_heldResumes.append(held);
        co_await held;
    }
    if (fail)
        throw AppFailure(QStringLiteral("sync refused"));
}

void ScreensFakeMemoStore::releaseResume()
{
    // Taken off the list before it completes, so the destructor cannot complete it a second time.
    // Does nothing when no resume is held.
    if (!m_heldResumes.isEmpty())
        m_heldResumes.takeFirst().complete(true);
}

QCoro::Task<> ScreensFakeMemoStore::addMemo(NewMemo memo)
{
    co_await enter(QStringLiteral("addMemo"), QString());
    addedMemos.append(memo);
}

QCoro::Task<> ScreensFakeMemoStore::updateMemo(MemoEdit edit)
{
    co_await enter(QStringLiteral("updateMemo"), edit.memoId);
}

QCoro::Task<> ScreensFakeMemoStore::addMemoItem(NewMemoItem item)
{
    co_await enter(QStringLiteral("addMemoItem"), item.memoId);
}

QCoro::Task<> ScreensFakeMemoStore::updateMemoItem(MemoItemEdit edit)
{
    co_await enter(QStringLiteral("updateMemoItem"), edit.itemId);
}

QCoro::Task<> ScreensFakeMemoStore::toggleMemoItem(MemoItemRef item)
{
    co_await enter(QStringLiteral("toggleMemoItem"), item.itemId);
}

QCoro::Task<> ScreensFakeMemoStore::deleteMemoItem(MemoItemRef item)
{
    co_await enter(QStringLiteral("deleteMemoItem"), item.itemId);
}

QCoro::Task<> ScreensFakeMemoStore::deleteMemo(QString memoId)
{
    // A failure throws here, before the list is touched, so the memo stays shown and listeners
    // hear nothing.
    co_await enter(QStringLiteral("deleteMemo"), memoId);
    QList<MemoPtr> rest;
    for (const MemoPtr& memo : m_memos) {
        if (memo->id() != memoId)
            rest.append(memo);
    }
    setMemos(rest);
}

QCoro::Task<> ScreensFakeMemoStore::markSeen(QString memoId)
{
    co_await enter(QStringLiteral("markSeen"), memoId);
}

QCoro::Task<> ScreensFakeMemoStore::markDone(QString memoId)
{
    co_await enter(QStringLiteral("markDone"), memoId);
}

QCoro::Task<> ScreensFakeMemoStore::reopen(QString memoId)
{
    co_await enter(QStringLiteral("reopen"), memoId);
}

QCoro::Task<> ScreensFakeMemoStore::reorderMemo(MemoMove move)
{
    co_await enter(QStringLiteral("reorderMemo"), move.memoId);
    moves.append(move);
}

}  // namespace orsel::test
