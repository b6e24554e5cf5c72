/*
 * Runs one account deletion as a detached coroutine, reports the outcome through finished() and
 * then disposes of the object. start() hands the callback and a copy of the successors to drive(),
 * whose frame owns them from then on.
 */
#include "features/memos/presentation/settings/account_deletion_run.h"

#include "core/log/debug_log.h"
#include "core/util/app_failure.h"

#include <QPointer>

#include <utility>

namespace orsel {

AccountDeletionRun::AccountDeletionRun(DeleteAccount deleteAccount, AccountSuccessors successors)
    : m_deleteAccount(std::move(deleteAccount)), m_successors(std::move(successors))
{
}

void AccountDeletionRun::start()
{
    // Starting is possible once: the callback is moved out below, so later calls find it empty.
    if (m_running || !m_deleteAccount)
        return;
    m_running = true;
    // The frame keeps itself until the deletion ends; nothing else holds the task.
    [[maybe_unused]] auto running = drive(this, std::exchange(m_deleteAccount, {}), m_successors);
}

QCoro::Task<> AccountDeletionRun::drive(AccountDeletionRun* run, DeleteAccount deleteAccount,
                                        AccountSuccessors successors)
{
    const QPointer<AccountDeletionRun> guard(run);
    bool deleted = false;
    try {
        deleted = co_await deleteAccount(std::move(successors));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Account deletion failed: ") + describeError(error));
    }
    if (!guard)
        co_return;
    run->m_running = false;
    Q_EMIT run->finished(deleted);
    // Deferred, because start() or a slot of finished() may still be on the stack.
    run->deleteLater();
}

}  // namespace orsel
