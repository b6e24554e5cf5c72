/*
 * Lets a test drive a store from both sides: counters show how often start, resume, flush and
 * dispose were called, while setIssueCount and failStart decide what comes back. No data is synced
 * here, so the issue count changes only when a test sets it.
 */
#pragma once

#include "features/memos/data/supabase_memo_store_sync.h"

#include <exception>

namespace orsel::test {

// A sync engine that counts what the store asks of it.
class FakeStoreSync final : public MemoStoreSync {
    Q_OBJECT

public:
    QCoro::Task<> start() override;
    QCoro::Task<> resume() override;
    void flush() override { ++m_flushCount; }
    void dispose() override;
    [[nodiscard]] std::int64_t issueCount() const override { return m_issueCount; }

    void setIssueCount(std::int64_t count);
    // The next start fails with this error.
    void failStart(std::exception_ptr error) { m_startFailure = std::move(error); }

    [[nodiscard]] int startCount() const { return m_startCount; }
    [[nodiscard]] int resumeCount() const { return m_resumeCount; }
    [[nodiscard]] int flushCount() const { return m_flushCount; }
    [[nodiscard]] int disposeCount() const { return m_disposeCount; }

private:
    // Null while no failure is waiting; start clears it as it throws.
    std::exception_ptr m_startFailure;
    std::int64_t m_issueCount = 0;
    int m_startCount = 0;
    int m_resumeCount = 0;
    int m_flushCount = 0;
    int m_disposeCount = 0;
};

}  // namespace orsel::test
