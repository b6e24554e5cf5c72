/*
 * Counts starts and resumes; a held resume waits on a PendingResult that releaseResume() or the
 * destructor completes, so none stays suspended when the store goes.
 */
#include "features/memos/presentation/fake_memo_store.h"

#include "core/util/app_failure.h"

namespace orsel::test {

QCoro::Task<> FakeMemoStore::initialize()
{
    ++initializeCalls;
    co_return;
}

FakeMemoStore::~FakeMemoStore()
{
    for (const auto& held : m_heldResumes)
        held.complete(false);
}

QCoro::Task<> FakeMemoStore::resumeSync()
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

void FakeMemoStore::releaseResume()
{
    // The entry leaves the list before it is completed, so whatever its end sets off sees the list
    // without it.
    if (!m_heldResumes.isEmpty())
        m_heldResumes.takeFirst().complete(true);
}

}  // namespace orsel::test
