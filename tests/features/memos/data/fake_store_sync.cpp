/*
 * Counts the calls a store makes and lets a test script a failed start or announce a new issue
 * count.
 */
#include "fake_store_sync.h"

namespace orsel::test {

QCoro::Task<> FakeStoreSync::start()
{
    ++m_startCount;
    // The exchange empties the slot, so one failStart fails one start.
    if (std::exception_ptr failure = std::exchange(m_startFailure, nullptr))
        std::rethrow_exception(failure);
    co_return;
}

QCoro::Task<> FakeStoreSync::resume()
{
    ++m_resumeCount;
    co_return;
}

void FakeStoreSync::dispose()
{
    ++m_disposeCount;
    MemoStoreSync::dispose();
}

void FakeStoreSync::setIssueCount(std::int64_t count)
{
    m_issueCount = count;
    notifyListeners();
}

}  // namespace orsel::test
