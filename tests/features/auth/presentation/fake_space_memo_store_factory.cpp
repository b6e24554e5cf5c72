/*
 * Writes calls made to memo stores and their factory into one shared log, so a test can check
 * their order across spaces. The factory hands its log to the stores it creates; the latches and
 * the failure on its fields delay or break opening and clearing. The selection store keeps its
 * answers in a hash and logs nothing.
 */
#include "fake_space_memo_store_factory.h"

#include <QtGlobal>

namespace orsel::test {

FakeSpaceMemoStore::FakeSpaceMemoStore(MemoStoreRequest request, SessionLog log)
    : m_request(std::move(request)), m_log(std::move(log))
{
}

void FakeSpaceMemoStore::updateAuthorNames(const QMap<QString, QString>& names)
{
    m_log->append(QStringLiteral("names:") + spaceId());
    m_request.authorNames = names;
}

void FakeSpaceMemoStore::dispose()
{
    // Checked before the base call, so disposing a store twice logs it once.
    if (!isDisposed())
        m_log->append(QStringLiteral("dispose:") + spaceId());
    SpaceMemoStore::dispose();
}

QCoro::Task<> FakeSpaceMemoStore::resumeSync()
{
    m_log->append(QStringLiteral("resume:") + spaceId());
    co_return;
}

QCoro::Task<> FakeSpaceMemoStore::addMemo(NewMemo memo)
{
    m_log->append(QStringLiteral("add:") + spaceId() + u':' + memo.content);
    co_return;
}

std::unique_ptr<MemoStore> FakeSpaceMemoStoreFactory::create(MemoStoreRequest request)
{
    return createSpaceStore(std::move(request));
}

std::unique_ptr<SpaceMemoStore> FakeSpaceMemoStoreFactory::createSpaceStore(MemoStoreRequest request)
{
    m_log->append(QStringLiteral("create:") + request.spaceId);
    return std::make_unique<FakeSpaceMemoStore>(std::move(request), m_log);
}

QCoro::Task<> FakeSpaceMemoStoreFactory::clearSpace(QString spaceId)
{
    const SessionLog log = m_log;
    log->append(QStringLiteral("clearSpace:") + spaceId);
    if (const std::shared_ptr<CallLatch> latch = clearLatch)
        co_await latch->wait();
}

QCoro::Task<> FakeSpaceMemoStoreFactory::clearAllLocalData()
{
    const SessionLog log = m_log;
    // The log and the latch are copied into the coroutine, which then touches no member after the
    // wait and can outlive the factory. The entry is written after the latch opens, whereas
    // clearSpace() logs before it waits.
    const std::shared_ptr<CallLatch> latch = clearLatch;
    if (latch)
        co_await latch->wait();
    log->append(QStringLiteral("clearAllLocalData"));
}

QCoro::Task<> FakeSpaceMemoStoreFactory::openLocalData()
{
    const std::shared_ptr<CallLatch> latch = openLatch;
    // Read when the call starts: a failure set while the call waits at the latch does not reach
    // it.
    const std::exception_ptr failure = openFailure;
    if (latch)
        co_await latch->wait();
    if (failure)
        std::rethrow_exception(failure);
}

MemoAttachmentCache& FakeSpaceMemoStoreFactory::userAttachmentCache() const
{
    // The session hands its photo cache to no one; only the gate's inbox reads it.
    qFatal("the session does not read the photo cache");
}

MemoAttachmentPicker& FakeSpaceMemoStoreFactory::userAttachmentPicker() const
{
    qFatal("the session does not read the photo picker");
}

QCoro::Task<std::optional<QString>> MemorySpaceSelectionStore::readSelectedSpaceId(QString userId)
{
    const auto it = selected.constFind(userId);
    // A user without a selection gives nullopt, not an empty id.
    co_return it == selected.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySpaceSelectionStore::writeSelectedSpaceId(QString userId, QString spaceId)
{
    selected.insert(userId, spaceId);
    co_return;
}

}  // namespace orsel::test
