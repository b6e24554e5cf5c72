/*
 * Sets the boundary between the sign-in flow and the backend, with plain structs that carry the
 * inputs. The account operations are coroutines that take their arguments by value, so the
 * coroutine frame owns them across suspension and the caller need not keep its own copies alive.
 * The current session is read synchronously, without awaiting.
 */
#pragma once

#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/auth/domain/app_auth_change.h"
#include "features/auth/domain/sign_up_result.h"
#include "features/auth/domain/signed_in_user.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orsel {

struct SignInCredentials {
    QString email;
    QString password;
};

struct SignUpDetails {
    QString email;
    QString fullName;
    QString nickname;
    QString password;
};

struct SignUpRequest {
    SignUpDetails details;
    QString termsVersion;
};

struct PasswordResetRequest {
    QString email;
    QString redirectTo;
};

struct VerificationCodeEntry {
    QString code;
    QString email;
};

struct ProfileUpdate {
    QString fullName;
    std::optional<QString> nickname;
};

// Every account operation of the sign-in flow. Backend refusals arrive as AuthFailure.
class AuthRepository {
public:
    // Virtual, so deleting an implementation through this interface runs its own destructor.
    virtual ~AuthRepository() = default;

    [[nodiscard]] virtual std::optional<AppAuthSession> currentSession() const = 0;
    // The listener gets the latest state at once, then every change, until the returned object
    // is deleted.
    [[nodiscard]] virtual std::unique_ptr<QObject>
    listenAuthChanges(std::function<void(const AppAuthChange&)> listener) = 0;

    virtual QCoro::Task<> signIn(SignInCredentials credentials) = 0;
    // A completed task does not by itself mean signed in: look at needsConfirmation before
    // treating the user as having a session.
    virtual QCoro::Task<AccountSignUpResult> signUp(SignUpRequest request) = 0;
    virtual QCoro::Task<bool> isEmailAvailableForSignUp(QString email) = 0;
    virtual QCoro::Task<> requestPasswordReset(PasswordResetRequest request) = 0;
    virtual QCoro::Task<> resendSignupCode(QString email) = 0;
    virtual QCoro::Task<> verifySignupCode(VerificationCodeEntry entry) = 0;
    virtual QCoro::Task<> verifyRecoveryCode(VerificationCodeEntry entry) = 0;
    virtual QCoro::Task<> updatePassword(QString password) = 0;
    virtual QCoro::Task<SignedInUser> updateProfile(ProfileUpdate update) = 0;
    // The map holds one successor per space id; inserting a second one for the same space replaces
    // the first.
    virtual QCoro::Task<> deleteAccount(AccountSuccessors successors) = 0;
    virtual QCoro::Task<> signOut() = 0;
};

}  // namespace orsel
