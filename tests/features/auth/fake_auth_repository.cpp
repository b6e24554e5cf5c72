/*
 * Answers auth calls from values that a test sets on public fields. An operation goes through
 * step(), which records it, waits for a held latch and then throws a planned failure; session
 * changes and return values come after that. Auth changes travel separately: emitChange() reaches
 * the listeners but leaves session alone, while a sign-in sets session and tells no listener, so a
 * test that needs both must do both.
 */
#include "fake_auth_repository.h"

namespace orsel::test {

AppAuthSession sessionFor(const QString& userId, const std::optional<QString>& email, Json metadata)
{
    return AppAuthSession(SignedInUser(userId, email, std::move(metadata)));
}

std::unique_ptr<QObject> FakeAuthRepository::listenAuthChanges(std::function<void(const AppAuthChange&)> listener)
{
    auto handle = std::make_unique<QObject>();
    // The handle is the connection's context object, so deleting it ends the listening. The caller
    // must keep it for as long as it wants changes.
    connect(this, &FakeAuthRepository::changed, handle.get(),
            [listener](const AppAuthChange& change) { listener(change); });
    listener(latest);
    return handle;
}

void FakeAuthRepository::emitChange(const AppAuthChange& change)
{
    // Stored before the signal, so a listener added during delivery starts from the new change.
    latest = change;
    Q_EMIT changed(change);
}

std::shared_ptr<CallLatch> FakeAuthRepository::hold(const QString& operation)
{
    auto latch = std::make_shared<CallLatch>();
    m_holds.insert(operation, latch);
    return latch;
}

QCoro::Task<> FakeAuthRepository::step(QString operation, QString detail)
{
    calls << (detail.isEmpty() ? operation : operation + QLatin1Char(':') + detail);
    // take() removes the latch, so it holds one call and the next one passes. The failure is
    // looked up only after the wait, so a failNext() made while the call is held still hits that
    // call.
    if (const auto latch = m_holds.take(operation))
        co_await latch->wait();
    if (const auto failure = m_failures.take(operation))
        std::rethrow_exception(failure);
}

QCoro::Task<> FakeAuthRepository::signIn(SignInCredentials credentials)
{
    co_await step(QStringLiteral("signIn"), credentials.email);
    if (sessionAfterSignIn)
        session = sessionAfterSignIn;
}

QCoro::Task<AccountSignUpResult> FakeAuthRepository::signUp(SignUpRequest request)
{
    // Kept before step(), so a test can read the request of a held or failed call.
    lastSignUp = request;
    co_await step(QStringLiteral("signUp"), request.details.email);
    co_return AccountSignUpResult{signUpNeedsConfirmation};
}

QCoro::Task<bool> FakeAuthRepository::isEmailAvailableForSignUp(QString email)
{
    co_await step(QStringLiteral("isEmailAvailableForSignUp"), email);
    co_return emailAvailable;
}

QCoro::Task<> FakeAuthRepository::requestPasswordReset(PasswordResetRequest request)
{
    lastPasswordReset = request;
    co_await step(QStringLiteral("requestPasswordReset"), request.email);
}

QCoro::Task<> FakeAuthRepository::resendSignupCode(QString email)
{
    co_await step(QStringLiteral("resendSignupCode"), email);
}

QCoro::Task<> FakeAuthRepository::verifySignupCode(VerificationCodeEntry entry)
{
    co_await step(QStringLiteral("verifySignupCode"), entry.email);
    if (sessionAfterSignIn)
        session = sessionAfterSignIn;
}

QCoro::Task<> FakeAuthRepository::verifyRecoveryCode(VerificationCodeEntry entry)
{
    co_await step(QStringLiteral("verifyRecoveryCode"), entry.email);
    if (sessionAfterSignIn)
        session = sessionAfterSignIn;
}

QCoro::Task<> FakeAuthRepository::updatePassword(QString)
{
    co_await step(QStringLiteral("updatePassword"));
}

QCoro::Task<SignedInUser> FakeAuthRepository::updateProfile(ProfileUpdate update)
{
    co_await step(QStringLiteral("updateProfile"), update.fullName);
    if (profileAnswer)
        co_return SignedInUser(*profileAnswer);
    co_return SignedInUser(QStringLiteral("user-1"), std::nullopt, Json{{"full_name", update.fullName.toStdString()}});
}

QCoro::Task<> FakeAuthRepository::deleteAccount(AccountSuccessors successors)
{
    lastSuccessors = successors;
    co_await step(QStringLiteral("deleteAccount"));
}

QCoro::Task<> FakeAuthRepository::signOut()
{
    co_await step(QStringLiteral("signOut"));
}

}  // namespace orsel::test
