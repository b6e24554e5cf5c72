#pragma once

#include "core/async/change_notifier.h"
#include "features/moderation/domain/moderation_repository.h"

#include <QCoroTask>

#include <exception>
#include <memory>

namespace orsel {

// The acceptance of the current service terms for one signed-in user, and the report and block
// actions, which it only forwards. The owner disposes it as a change notifier; results that
// arrive afterwards change nothing.
class ModerationController final : public ChangeNotifier {
    Q_OBJECT

public:
    explicit ModerationController(std::shared_ptr<ModerationRepository> repository, QObject* parent = nullptr);
    ~ModerationController() override;

    [[nodiscard]] bool isInitialized() const { return m_initialized; }
    [[nodiscard]] bool termsAccepted() const { return m_termsAccepted; }
    [[nodiscard]] bool isAcceptingTerms() const { return m_acceptingTerms; }
    // The failure of initialize or of the last acceptTerms.
    [[nodiscard]] std::exception_ptr error() const { return m_error; }

    QCoro::Task<> initialize();
    // False at once while an acceptance runs, and when it fails.
    QCoro::Task<bool> acceptTerms();

    QCoro::Task<> reportUser(UserReport report);
    QCoro::Task<> reportMemo(MemoReport report);
    QCoro::Task<> blockUser(QString userId);
    QCoro::Task<> unblockUser(QString userId);
    QCoro::Task<QList<BlockedUser>> loadBlockedUsers();

private:
    std::shared_ptr<ModerationRepository> m_repository;
    bool m_initialized = false;
    bool m_termsAccepted = false;
    bool m_acceptingTerms = false;
    std::exception_ptr m_error;
};

}  // namespace orsel
