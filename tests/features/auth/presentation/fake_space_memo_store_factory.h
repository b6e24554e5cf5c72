#pragma once

#include "call_latch.h"
#include "features/memos/application/space_memo_store_factory.h"
#include "features/spaces/application/space_selection_store.h"

#include <QHash>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace orsel::test {

// What the stores and the factory of one session were asked, in order: "create:<space>",
// "names:<space>", "resume:<space>", "add:<space>:<text>", "dispose:<space>", "clearSpace:<space>",
// "clearAllLocalData" and "dispose" (the factory).
using SessionLog = std::shared_ptr<QStringList>;

// The store of one space that only records what it is asked.
class FakeSpaceMemoStore final : public SpaceMemoStore {
    Q_OBJECT

public:
    FakeSpaceMemoStore(MemoStoreRequest request, SessionLog log);

    [[nodiscard]] const QString& spaceId() const override { return m_request.spaceId; }
    void updateAuthorNames(const QMap<QString, QString>& names) override;
    [[nodiscard]] const QMap<QString, QString>& authorNames() const { return m_request.authorNames; }
    void dispose() override;

    [[nodiscard]] QList<MemoPtr> memos() const override { return {}; }
    [[nodiscard]] QList<MemoPtr> doneMemos() const override { return {}; }
    [[nodiscard]] QString currentUserId() const override { return m_request.currentUserId; }
    [[nodiscard]] QString currentUserName() const override { return m_request.currentUserName; }
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> resumeSync() override;
    QCoro::Task<> addMemo(NewMemo memo) override;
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
    MemoStoreRequest m_request;
    SessionLog m_log;
};

// A memo store factory of fake stores. The local data opens at once unless a latch or a failure
// is set; clears wait for their latch while one is set.
class FakeSpaceMemoStoreFactory final : public SpaceMemoStoreFactory {
public:
    explicit FakeSpaceMemoStoreFactory(SessionLog log) : m_log(std::move(log)) {}

    [[nodiscard]] std::unique_ptr<MemoStore> create(MemoStoreRequest request) override;
    [[nodiscard]] std::unique_ptr<SpaceMemoStore> createSpaceStore(MemoStoreRequest request) override;
    QCoro::Task<> clearSpace(QString spaceId) override;
    QCoro::Task<> clearAllLocalData() override;
    QCoro::Task<> openLocalData() override;
    void dispose() override { m_log->append(QStringLiteral("dispose")); }
    [[nodiscard]] MemoAttachmentCache& userAttachmentCache() const override;
    [[nodiscard]] MemoAttachmentPicker& userAttachmentPicker() const override;

    std::shared_ptr<CallLatch> openLatch;
    std::exception_ptr openFailure;
    std::shared_ptr<CallLatch> clearLatch;

private:
    SessionLog m_log;
};

// The last selection of each user, in memory.
class MemorySpaceSelectionStore final : public SpaceSelectionStore {
public:
    QCoro::Task<std::optional<QString>> readSelectedSpaceId(QString userId) override;
    QCoro::Task<> writeSelectedSpaceId(QString userId, QString spaceId) override;

    QHash<QString, QString> selected;
};

}  // namespace orsel::test
