#pragma once

#include "core/time/clock.h"
#include "features/auth/domain/auth_repository.h"

namespace orsel {

class BackendClient;

// The auth repository over the backend client. Auth and database refusals become AuthFailure with
// the service's message; every other error passes unchanged.
class SupabaseAuthRepository final : public AuthRepository {
public:
    explicit SupabaseAuthRepository(BackendClient& client, Clock clock = systemLocalClock());

    [[nodiscard]] std::optional<AppAuthSession> currentSession() const override;
    [[nodiscard]] std::unique_ptr<QObject>
    listenAuthChanges(std::function<void(const AppAuthChange&)> listener) override;

    QCoro::Task<> signIn(SignInCredentials credentials) override;
    QCoro::Task<AccountSignUpResult> signUp(SignUpRequest request) override;
    QCoro::Task<bool> isEmailAvailableForSignUp(QString email) override;
    QCoro::Task<> requestPasswordReset(PasswordResetRequest request) override;
    QCoro::Task<> resendSignupCode(QString email) override;
    QCoro::Task<> verifySignupCode(VerificationCodeEntry entry) override;
    QCoro::Task<> verifyRecoveryCode(VerificationCodeEntry entry) override;
    QCoro::Task<> updatePassword(QString password) override;
    // A blank nickname is sent as null: the service merges metadata keys, so leaving the key out
    // would keep the old nickname.
    QCoro::Task<SignedInUser> updateProfile(ProfileUpdate update) override;
    // After the procedure, signs out and ignores a sign-out failure; the local session ends anyway.
    QCoro::Task<> deleteAccount(AccountSuccessors successors) override;
    QCoro::Task<> signOut() override;

private:
    BackendClient& m_client;
    Clock m_clock;
};

}  // namespace orsel
