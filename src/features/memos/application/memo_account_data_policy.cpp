/*
 * Runs the caller's steps in a fixed order; a failed local cleanup is only reported and still
 * answers true, because the account is already gone.
 */
#include "features/memos/application/memo_account_data_policy.h"

namespace orsel {

QCoro::Task<bool> deleteAccountPreservingLocalDataOnFailure(AccountDeletionSteps steps)
{
    if (!co_await steps.deleteAccount()) {
        co_await steps.resumeLocalStore();
        co_return false;
    }
    co_await steps.releaseLocalStore();
    try {
        co_await steps.clearLocalData();
    } catch (const std::exception& error) {
        steps.onCleanupError(error);
    }
    co_return true;
}

}  // namespace orsel
