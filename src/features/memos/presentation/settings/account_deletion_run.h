#pragma once

#include "features/auth/domain/account_deletion_owned_space.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace orsel {

// One account deletion in flight. It owns itself: the deletion goes on to its end when the screen
// that started it, or the whole signed-in tree, is removed meanwhile (a successful deletion takes
// them down before it ends). Whoever still shows something listens to finished(); the run is
// deleted after it.
class AccountDeletionRun final : public QObject {
    Q_OBJECT

public:
    using DeleteAccount = std::function<QCoro::Task<bool>(AccountSuccessors)>;

    // Made without a parent and deleted by itself once finished() is out; connect to it, then start.
    AccountDeletionRun(DeleteAccount deleteAccount, AccountSuccessors successors);

    // Runs deleteAccount with the successors; finished() may come before this returns.
    void start();

    [[nodiscard]] bool isRunning() const { return m_running; }

Q_SIGNALS:
    // No answer and a failure count as not deleted.
    void finished(bool deleted);

private:
    static QCoro::Task<> drive(AccountDeletionRun* run, DeleteAccount deleteAccount, AccountSuccessors successors);

    DeleteAccount m_deleteAccount;
    AccountSuccessors m_successors;
    bool m_running = false;
};

}  // namespace orsel
