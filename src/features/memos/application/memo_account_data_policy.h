#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

namespace orsel {

struct AccountDeletionSteps {
    // Deletes every local row, cached photo and staged photo of the user.
    std::function<QCoro::Task<>()> clearLocalData;
    // Answers whether the backend deleted the account.
    std::function<QCoro::Task<bool>()> deleteAccount;
    // Told when clearing local data failed after the account was deleted.
    std::function<void(const std::exception&)> onCleanupError;
    // Disposes and forgets the open memo store.
    std::function<QCoro::Task<>()> releaseLocalStore;
    // Resumes the open store's sync.
    std::function<QCoro::Task<>()> resumeLocalStore;
};

// Deletes the account on the backend first; local data is released and cleared only after that
// succeeded, so a refusal loses nothing and syncing resumes. An error of deleteAccount passes on.
QCoro::Task<bool> deleteAccountPreservingLocalDataOnFailure(AccountDeletionSteps steps);

}  // namespace orsel
