#pragma once

#include "core/async/change_notifier.h"
#include "features/auth/domain/auth_flow_stage.h"
#include "features/auth/domain/auth_repository.h"
#include "features/auth/domain/pending_auth_state.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orsel {

class PendingAuthStateStore;
class RecentAccountStore;

// The observable state machine of signing in, signing up, mailed codes, password recovery and
// the signed-in user's account operations. Operations that talk to the backend run one at a time
// (busy) and answer true on success; a failure ends as errorMessage. Nothing changes and nothing
// is announced after dispose, whatever finishes late.
class AuthController final : public ChangeNotifier {
    Q_OBJECT

public:
    AuthController(std::shared_ptr<PendingAuthStateStore> pendingAuthStateStore,
                   std::shared_ptr<RecentAccountStore> recentAccountStore, std::shared_ptr<AuthRepository> repository,
                   QObject* parent = nullptr);
    ~AuthController() override;

    [[nodiscard]] const std::optional<AppAuthSession>& session() const { return m_session; }
    [[nodiscard]] AuthFlowStage stage() const { return m_stage; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const std::optional<QString>& notice() const { return m_notice; }
    [[nodiscard]] const std::optional<QString>& recentAccountEmail() const { return m_recentAccountEmail; }
    [[nodiscard]] const std::optional<QString>& pendingVerificationEmail() const { return m_pendingVerificationEmail; }
    [[nodiscard]] bool isRestoringRecentAccount() const { return m_restoringRecentAccount; }

    QCoro::Task<bool> signIn(SignInCredentials credentials);
    QCoro::Task<bool> signUp(SignUpDetails details);
    QCoro::Task<bool> requestPasswordReset(QString email);
    QCoro::Task<bool> resendConfirmation(QString email);
    QCoro::Task<bool> verifyConfirmation(VerificationCodeEntry entry);
    // Fails with AuthFailure when the saved password leaves no session to continue with.
    QCoro::Task<bool> updatePassword(QString password);
    QCoro::Task<bool> updateProfile(ProfileUpdate update);
    QCoro::Task<bool> deleteAccount(AccountSuccessors successors);
    QCoro::Task<bool> signOut();

    void cancelConfirmation();
    void clearFeedback();
    void dispose() override;

    static inline const QString kPasswordResetRedirect = QStringLiteral("com.orselbim.orsel_bim://login-callback/");

private:
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> action);
    void handleAuthChange(const AppAuthChange& change);
    void setStage(AuthFlowStage stage, const std::optional<AppAuthSession>& session = std::nullopt);
    [[nodiscard]] AppAuthSession requireRepositorySession() const;
    void clearTransientFeedback();
    [[nodiscard]] bool isVerificationStage() const;

    QCoro::Task<> restoreRecentAccount();
    QCoro::Task<> restorePendingAuthState();
    QCoro::Task<> rememberRecentAccount(QString email);
    // The two halves of remembering: the address as the screens read it (answers it normalised,
    // empty when there is none), and writing it to the store.
    QString noteRecentAccount(const QString& email);
    QCoro::Task<> storeRecentAccount(QString normalized);
    QCoro::Task<> forgetRecentAccount();
    QCoro::Task<> rememberPendingVerification(PendingAuthFlow flow, QString email);
    QCoro::Task<> clearPendingVerification();

    std::shared_ptr<PendingAuthStateStore> m_pendingAuthStateStore;
    std::shared_ptr<RecentAccountStore> m_recentAccountStore;
    std::shared_ptr<AuthRepository> m_repository;
    std::unique_ptr<QObject> m_subscription;
    std::optional<AppAuthSession> m_session;
    AuthFlowStage m_stage = AuthFlowStage::signedOut;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_notice;
    std::optional<QString> m_recentAccountEmail;
    std::optional<QString> m_pendingVerificationEmail;
    bool m_restoringRecentAccount = true;
};

}  // namespace orsel
