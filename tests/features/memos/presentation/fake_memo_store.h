/*
 * A memo store for page tests that has no memos and whose edits finish at once without effect, so
 * a test can watch when it is started and resumed and decide how a resume ends.
 */
#pragma once

#include "core/presentation/pending_result.h"
#include "features/memos/application/memo_store.h"

namespace orsel::test {

// A memo store that counts its start, resume and disposal. With holdResume set, each resumeSync
// waits until the test releases it (oldest first).
class FakeMemoStore final : public MemoStore {
    Q_OBJECT

public:
    int initializeCalls = 0;
    int resumeCalls = 0;
    // Read as resumeSync begins; a later change leaves calls already waiting as they are.
    bool holdResume = false;
    // Makes resumeSync throw AppFailure; with holdResume also set, it throws after the release.
    bool failResume = false;

    ~FakeMemoStore() override;
    // Does nothing when no resume waits.
    void releaseResume();

    [[nodiscard]] QList<MemoPtr> memos() const override { return {}; }
    [[nodiscard]] QList<MemoPtr> doneMemos() const override { return {}; }
    [[nodiscard]] QString currentUserId() const override { return QStringLiteral("user-1"); }
    [[nodiscard]] QString currentUserName() const override { return QStringLiteral("하늘"); }
    // Tells the listeners of a change although no data changed.
    void announce() { notifyListeners(); }

    QCoro::Task<> initialize() override;
    QCoro::Task<> resumeSync() override;
    QCoro::Task<> addMemo(NewMemo) override { co_return; }
    QCoro::Task<> updateMemo(MemoEdit) override { co_return; }
    QCoro::Task<> addMemoItem(NewMemoItem) override { co_return; }
    QCoro::Task<> updateMemoItem(MemoItemEdit) override { co_return; }
    QCoro::Task<> toggleMemoItem(MemoItemRef) override { co_return; }
    QCoro::Task<> deleteMemoItem(MemoItemRef) override { co_return; }
    QCoro::Task<> deleteMemo(QString) override { co_return; }
    QCoro::Task<> markSeen(QString) override { co_return; }
    QCoro::Task<> markDone(QString) override { co_return; }
    QCoro::Task<> reopen(QString) override { co_return; }
    QCoro::Task<> reorderMemo(MemoMove) override { co_return; }

private:
    // Oldest first; an entry shares its result with the coroutine that waits on it.
    QList<PendingResult<bool>> m_heldResumes;
};

}  // namespace orsel::test
