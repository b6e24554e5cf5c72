#pragma once

#include "call_latch.h"
#include "features/auth/domain/auth_repository.h"

#include <QHash>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace orsel::test {

[[nodiscard]] AppAuthSession sessionFor(const QString& userId, const std::optional<QString>& email,
                                        Json metadata = Json::object());

// An auth repository whose answers a test scripts. Every call is recorded as "operation:email"
// (or the bare operation); a latch holds an operation until opened; a failure makes it throw.
class FakeAuthRepository final : public QObject, public AuthRepository {
    Q_OBJECT

public:
    [[nodiscard]] std::optional<AppAuthSession> currentSession() const override { return session; }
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
    QCoro::Task<SignedInUser> updateProfile(ProfileUpdate update) override;
    QCoro::Task<> deleteAccount(AccountSuccessors successors) override;
    QCoro::Task<> signOut() override;

    // Sends a change to every listener and keeps it as the latest state for new listeners.
    void emitChange(const AppAuthChange& change);
    // A latch the next call of the operation waits for.
    std::shared_ptr<CallLatch> hold(const QString& operation);
    void failNext(const QString& operation, std::exception_ptr failure) { m_failures.insert(operation, failure); }

    std::optional<AppAuthSession> session;
    AppAuthChange latest;
    bool emailAvailable = false;
    bool signUpNeedsConfirmation = true;
    // The session that a verified code or a password sign-in leaves behind.
    std::optional<AppAuthSession> sessionAfterSignIn;
    std::optional<SignedInUser> profileAnswer;
    QStringList calls;
    std::optional<SignUpRequest> lastSignUp;
    std::optional<PasswordResetRequest> lastPasswordReset;
    std::optional<AccountSuccessors> lastSuccessors;

Q_SIGNALS:
    void changed(const orsel::AppAuthChange& change);

private:
    QCoro::Task<> step(QString operation, QString detail = {});

    QHash<QString, std::shared_ptr<CallLatch>> m_holds;
    QHash<QString, std::exception_ptr> m_failures;
};

}  // namespace orsel::test
