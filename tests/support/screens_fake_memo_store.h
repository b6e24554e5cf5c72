#pragma once

#include "core/presentation/pending_result.h"

#include "features/memos/application/memo_store.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace orsel::test {

// Opens a held store call from the test.
class ScreensCallGate final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// A memo store for screen tests: holds a memo list, records every call as "<operation> <argument>",
// fails the operations named in failing, and holds calls while a gate is set.
class ScreensFakeMemoStore final : public MemoStore {
    Q_OBJECT

public:
    explicit ScreensFakeMemoStore(QList<MemoPtr> memos = {}, QObject* parent = nullptr);
    ~ScreensFakeMemoStore() override;

    void setMemos(QList<MemoPtr> memos);
    // "<operation> <memo id>" keys, for instance "deleteMemo m2" or "addMemo".
    QSet<QString> failing;
    // While set, every call waits until the gate opens.
    ScreensCallGate* gate = nullptr;
    QStringList calls;
    QList<NewMemo> addedMemos;
    QList<MemoMove> moves;
    // The store's start and the page's resumes; with holdResume set, each resume waits until the
    // test releases it (oldest first).
    int initializeCalls = 0;
    int resumeCalls = 0;
    bool holdResume = false;
    bool failResume = false;
    void releaseResume();

    [[nodiscard]] QList<MemoPtr> memos() const override { return m_memos; }
    [[nodiscard]] QList<MemoPtr> doneMemos() const override;
    [[nodiscard]] QString currentUserId() const override { return QStringLiteral("me"); }
    [[nodiscard]] QString currentUserName() const override { return QStringLiteral("나나"); }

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
    // Records the call, waits for the gate, and throws when the call is listed as failing.
    QCoro::Task<> enter(QString operation, QString argument);

    QList<MemoPtr> m_memos;
    QList<PendingResult<bool>> m_heldResumes;
};

}  // namespace orsel::test
