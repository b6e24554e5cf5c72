/*
 * Carries out the account operations on the backend client and translates in both directions:
 * requests become auth calls, metadata and remote procedure calls, while users, sessions, events
 * and service refusals come back as the types of the auth domain. Calls pass through guarded, so
 * callers meet AuthFailure rather than the client's own refusals; the sign-out that ends a
 * deletion is the exception. Nothing about the session is cached here: it is asked of the client
 * each time.
 */
#include "features/auth/data/supabase_auth_repository.h"

#include "core/async/mapped_failure.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "features/auth/domain/auth_failure.h"
#include "features/moderation/domain/service_terms.h"

namespace orsel {
namespace {

SignedInUser mapUser(const AuthUser& user)
{
    return SignedInUser(user.id, user.email, user.metadata);
}

std::optional<AppAuthSession> mapSession(const std::optional<AuthSession>& session)
{
    if (!session)
        return std::nullopt;
    // Only the user crosses over; the rest of the client's session stays behind this boundary.
    return AppAuthSession(mapUser(session->user));
}

AppAuthEvent mapEvent(AuthEvent event)
{
    switch (event) {
    case AuthEvent::SignedIn:
        return AppAuthEvent::signedIn;
    case AuthEvent::SignedOut:
        return AppAuthEvent::signedOut;
    case AuthEvent::PasswordRecovery:
        return AppAuthEvent::passwordRecovery;
    default:
        // Events without a case of their own are still passed on, so the listener can pick up the
        // session that comes with them.
        return AppAuthEvent::other;
    }
}

// The one error guard of the library: refusals of the service become AuthFailure.
[[noreturn]] void rethrowMapped(const std::exception_ptr& error)
{
    // Rethrowing is how the type held by the pointer is found. An exception that matches neither
    // clause leaves unchanged, so connection or protocol errors keep their own type.
    try {
        std::rethrow_exception(error);
    } catch (const AuthApiError& failure) {
        throw AuthFailure(failure.message());
    } catch (const PostgrestError& failure) {
        throw AuthFailure(failure.message());
    }
}

template <typename T> QCoro::Task<T> guarded(QCoro::Task<T> task)
{
    return withMappedFailure(std::move(task), rethrowMapped);
}

// Keeps the client's subscription alive exactly as long as the handle the caller holds.
class AuthChangeHandle final : public QObject {
public:
    // Wrapping the subscription in a QObject lets the caller hold it without knowing the client's
    // types; deleting the handle ends it.
    explicit AuthChangeHandle(std::unique_ptr<AuthChangeSubscription> subscription)
        : m_subscription(std::move(subscription))
    {
    }

private:
    std::unique_ptr<AuthChangeSubscription> m_subscription;
};

}  // namespace

// The client is held by reference and must outlive the repository. The clock is passed in and
// supplies the time of acceptance in signUp.
SupabaseAuthRepository::SupabaseAuthRepository(BackendClient& client, Clock clock)
    : m_client(client), m_clock(std::move(clock))
{
}

std::optional<AppAuthSession> SupabaseAuthRepository::currentSession() const
{
    return mapSession(m_client.auth().currentSession());
}

std::unique_ptr<QObject> SupabaseAuthRepository::listenAuthChanges(std::function<void(const AppAuthChange&)> listener)
{
    auto subscription = m_client.auth().subscribe([listener = std::move(listener)](const AuthChange& change) {
        // The mapped change is a temporary that lives for this call only, so a listener must copy
        // what it wants to keep.
        listener(AppAuthChange{mapEvent(change.event), mapSession(change.session)});
    });
    return std::make_unique<AuthChangeHandle>(std::move(subscription));
}

QCoro::Task<> SupabaseAuthRepository::signIn(SignInCredentials credentials)
{
    co_await guarded(m_client.auth().signInWithPassword(credentials.email, credentials.password));
}

QCoro::Task<AccountSignUpResult> SupabaseAuthRepository::signUp(SignUpRequest request)
{
    const SignUpDetails& details = request.details;
    const QString nickname = details.nickname.trimmed();
    Json metadata = Json::object();
    metadata["full_name"] = details.fullName.toStdString();
    // Tested after trimming: a nickname of two spaces counts as none, so the key is left out and
    // display_name takes the full name.
    if (!nickname.isEmpty())
        metadata["nickname"] = nickname.toStdString();
    metadata["display_name"] = (nickname.isEmpty() ? details.fullName : nickname).toStdString();
    metadata[kTermsVersionKey] = request.termsVersion.toStdString();
    // Taken from this computer's clock and converted to UTC, so the text does not depend on the
    // local time zone.
    metadata[kTermsAcceptedAtKey] = m_clock().toUtc().toIsoText().toStdString();
    const SignUpResult answer =
        co_await guarded(m_client.auth().signUp(details.email, details.password, std::move(metadata)));
    // An answer without a session means the address must be confirmed first, so needsConfirmation
    // is true exactly then.
    co_return AccountSignUpResult{!answer.session.has_value()};
}

QCoro::Task<bool> SupabaseAuthRepository::isEmailAvailableForSignUp(QString email)
{
    std::optional<Json> params = Json{{"p_email", email.toStdString()}};
    const Json answer =
        co_await guarded(m_client.rpc(QStringLiteral("check_signup_email_available"), std::move(params)));
    // Any other kind of answer is a broken contract rather than a yes or no, so it is not read as
    // either.
    if (!answer.is_boolean())
        throw BackendProtocolError(QStringLiteral("check_signup_email_available did not answer a boolean"));
    co_return answer.get<bool>();
}

QCoro::Task<> SupabaseAuthRepository::requestPasswordReset(PasswordResetRequest request)
{
    co_await guarded(m_client.auth().sendRecoveryMail(request.email, request.redirectTo));
}

QCoro::Task<> SupabaseAuthRepository::resendSignupCode(QString email)
{
    co_await guarded(m_client.auth().resendSignupCode(email));
}

QCoro::Task<> SupabaseAuthRepository::verifySignupCode(VerificationCodeEntry entry)
{
    co_await guarded(m_client.auth().verifyOtp(entry.email, entry.code, OtpKind::Signup));
}

QCoro::Task<> SupabaseAuthRepository::verifyRecoveryCode(VerificationCodeEntry entry)
{
    co_await guarded(m_client.auth().verifyOtp(entry.email, entry.code, OtpKind::Recovery));
}

QCoro::Task<> SupabaseAuthRepository::updatePassword(QString password)
{
    co_await guarded(m_client.auth().updatePassword(password));
}

QCoro::Task<SignedInUser> SupabaseAuthRepository::updateProfile(ProfileUpdate update)
{
    const QString fullName = update.fullName.trimmed();
    const QString nickname = update.nickname.value_or(QString()).trimmed();
    // The client's own copy of the user is the base for the merge; with no user, or metadata that
    // is not an object, it starts empty.
    const std::optional<AuthUser> current = m_client.auth().currentUser();
    // Other keys (the accepted terms and anything else) must survive the update.
    Json metadata = current && current->metadata.is_object() ? current->metadata : Json::object();
    metadata["full_name"] = fullName.toStdString();
    metadata["display_name"] = (nickname.isEmpty() ? fullName : nickname).toStdString();
    // Written as null instead of being left out as in signUp, because the copied metadata may
    // still hold the earlier nickname.
    metadata["nickname"] = nickname.isEmpty() ? Json(nullptr) : Json(nickname.toStdString());
    // Stays empty after the protocol error below, so that case and an answer without a user end in
    // the same AuthFailure.
    std::optional<AuthUser> updated;
    try {
        updated = co_await guarded(m_client.auth().updateMetadata(std::move(metadata)));
    } catch (const BackendProtocolError&) {
        // The client's word for an answer that carries no user.
    }
    if (!updated)
        throw AuthFailure(QStringLiteral("프로필을 저장하지 못했습니다."));
    co_return mapUser(*updated);
}

QCoro::Task<> SupabaseAuthRepository::deleteAccount(AccountSuccessors successors)
{
    Json map = Json::object();
    for (auto it = successors.cbegin(); it != successors.cend(); ++it)
        map[it.key().toStdString()] = it.value().toStdString();
    std::optional<Json> params = Json{{"p_successors", std::move(map)}};
    // A refusal throws here, before the sign-out, so the user stays signed in to an account that
    // still exists.
    co_await guarded(m_client.rpc(QStringLiteral("delete_my_account"), std::move(params)));
    // By now the deletion has succeeded, and a failed sign-out must not make it look failed to the
    // caller.
    try {
        co_await m_client.auth().signOut();
    } catch (...) {
        // The account is gone either way; the client has ended the local session.
    }
}

QCoro::Task<> SupabaseAuthRepository::signOut()
{
    // Here a refusal does reach the caller, unlike the sign-out that follows a deletion.
    co_await guarded(m_client.auth().signOut());
}

}  // namespace orsel
