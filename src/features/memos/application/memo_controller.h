#pragma once

#include "core/time/clock.h"
#include "features/memos/application/memo_store.h"

#include <functional>
#include <memory>

namespace orsel {

// The memo store that keeps its memos in memory only: used when the application runs without a
// backend. Every change goes through the transforms of Memo; ids are made locally.
class MemoController final : public MemoStore {
    Q_OBJECT

public:
    explicit MemoController(QList<MemoPtr> memos, Clock clock = systemLocalClock(), QObject* parent = nullptr);

    // A controller over three sample memos, dated relative to the clock's current time.
    [[nodiscard]] static std::unique_ptr<MemoController> demo(Clock clock = systemLocalClock());

    [[nodiscard]] QList<MemoPtr> memos() const override { return m_memos; }
    [[nodiscard]] QList<MemoPtr> doneMemos() const override;
    [[nodiscard]] QString currentUserId() const override;
    [[nodiscard]] QString currentUserName() const override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> resumeSync() override;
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

private:
    // Applies transform to the first memo with that id and notifies when it answered another memo.
    void replace(const QString& memoId, const std::function<MemoPtr(const Memo&)>& transform);
    [[nodiscard]] qsizetype indexOf(const QString& memoId) const;
    [[nodiscard]] MemoPtr find(const std::optional<QString>& memoId) const;
    void renumber(const MemoMove& move);

    Clock m_clock;
    QList<MemoPtr> m_memos;
    qint64 m_counter = 0;
};

}  // namespace orsel
