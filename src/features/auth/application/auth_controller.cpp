/*
 * Keeps the sign-in stage, the session and the feedback texts in step from three sides: operations
 * the screens start, changes the repository reports, and state read back from two stores at
 * construction. Backend operations pass through run, which admits one at a time, turns an
 * exception into the error text and announces before and after. Sign-in leaves the stage to
 * handleAuthChange, while code checks, password updates, deletion and sign-out also set it
 * themselves. Code that resumes after an await checks isGone before it touches a member, because
 * the controller can be disposed or deleted during the wait.
 */
#include "features/auth/application/auth_controller.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/domain/pending_auth_state_store.h"
#include "features/auth/domain/recent_account_store.h"
#include "features/moderation/domain/service_terms.h"

#include <QPointer>

#include <stdexcept>

namespace orsel {
namespace {

// The three account messages are thrown as AuthFailure inside an operation, so run places them in
// errorMessage word for word.
const QString kNoAccountMessage = QStringLiteral("가입된 계정이 없습니다. 이메일 주소를 확인하거나 회원가입해주세요.");
const QString kEmailTakenMessage = QStringLiteral("이미 가입된 이메일입니다. 로그인하거나 비밀번호를 찾아주세요.");
const QString kRecoveryAccountMissingMessage =
    QStringLiteral("가입된 계정을 찾을 수 없습니다. 이메일 주소를 다시 확인해주세요.");
// Thrown by requireRepositorySession. From verifyConfirmation it ends in errorMessage; from
// updatePassword it leaves the task as an exception, because that call stands after run.
const QString kSessionMissingMessage = QStringLiteral("인증 세션을 확인하지 못했습니다. 다시 시도해주세요.");

// Notices are set inside an action, after run has cleared the old feedback, so they reach the
// listeners with run's closing announcement.
const QString kSignUpNotice = QStringLiteral(
    "가입 확인 메일을 보냈습니다. 메일이 오지 않으면 이미 가입된 이메일인지 확인하고 로그인 또는 비밀번호 찾기를 "
    "이용하세요.");
const QString kCodeMailedNotice = QStringLiteral("메일로 보낸 인증번호를 입력하세요.");
const QString kCodeResentNotice = QStringLiteral("새 인증번호를 보냈습니다.");

QString messageFor(const std::exception& error)
{
    // An AuthFailure carries text meant for the screen and is shown unchanged; other exceptions go
    // through describeError.
    if (const auto* failure = dynamic_cast<const AuthFailure*>(&error))
        return failure->message();
    return describeError(error);
}

bool isGone(const QPointer<AuthController>& self)
{
    // The pointer turns null when the QObject is deleted; a disposed controller may still exist,
    // so both states are asked for.
    return !self || self->isDisposed();
}

// Preference failures never fail an operation: they cost one debug line.
QCoro::Task<> loggingFailure(QCoro::Task<> task, QString prefix)
{
    // Works on its own parameters alone, so a write under way can finish after the controller is
    // gone.
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        debugLine(prefix + describeError(error));
    }
}

}  // namespace

AuthController::AuthController(std::shared_ptr<PendingAuthStateStore> pendingAuthStateStore,
                               std::shared_ptr<RecentAccountStore> recentAccountStore,
                               std::shared_ptr<AuthRepository> repository, QObject* parent)
    : ChangeNotifier(parent), m_pendingAuthStateStore(std::move(pendingAuthStateStore)),
      m_recentAccountStore(std::move(recentAccountStore)), m_repository(std::move(repository))
{
    // The members are set directly rather than through setStage: nobody listens yet, and either
    // outcome already fits the rule that signedIn has a session and signedOut has none.
    m_session = m_repository->currentSession();
    m_stage = m_session ? AuthFlowStage::signedIn : AuthFlowStage::signedOut;
    // The callback holds a bare this, so the subscription handle must not outlive the controller;
    // it is a member, and dispose drops it earlier.
    m_subscription = m_repository->listenAuthChanges([this](const AppAuthChange& change) { handleAuthChange(change); });
    startWithoutWaiting(restoreRecentAccount(), QStringLiteral("Recent account could not be restored: "));
    // Takes effect only when there is no session, so a signed-in start is not pulled back to
    // entering a code.
    startWithoutWaiting(restorePendingAuthState(), QStringLiteral("Pending auth state could not be restored: "));
    if (m_session && m_session->user().email())
        startWithoutWaiting(rememberRecentAccount(*m_session->user().email()),
                            QStringLiteral("Recent account could not be saved: "));
}

AuthController::~AuthController() = default;

void AuthController::dispose()
{
    // Dropping the handle ends the subscription before the base class is disposed, so no further
    // change is delivered to a disposed controller.
    m_subscription.reset();
    ChangeNotifier::dispose();
}

// The frame of every backend operation. The action is taken by value on purpose: the closure, and
// with it what the action's coroutine captured, stays in this coroutine's frame until the awaited
// task has ended.
QCoro::Task<bool> AuthController::run(std::function<QCoro::Task<>()> action)
{
    // A second operation during a running one is turned away, not queued: it answers false at once
    // and leaves errorMessage as it was.
    if (m_busy || isDisposed())
        co_return false;
    m_busy = true;
    // Cleared before the first announcement, so the listeners see the busy state without the
    // feedback of the previous operation.
    clearTransientFeedback();
    notifyListeners();
    QPointer<AuthController> self(this);
    // Kept in a local until the controller is known to be still there; the answer below needs it
    // even when it is not.
    std::optional<QString> failure;
    try {
        co_await action();
    } catch (const std::exception& error) {
        failure = messageFor(error);
    }
    if (isGone(self))
        co_return !failure;
    // On success this stores none. The message, the end of busy and whatever the action changed
    // are announced together.
    m_errorMessage = failure;
    m_busy = false;
    notifyListeners();
    co_return !failure;
}

// Checks the address, signs in, then remembers the address. The stage is not set here: it follows
// from the signedIn change that handleAuthChange receives.
QCoro::Task<bool> AuthController::signIn(SignInCredentials credentials)
{
    return run([this, credentials]() -> QCoro::Task<> {
        QPointer<AuthController> self(this);
        // A copy of the shared pointer keeps the repository alive across the awaits even if the
        // controller is deleted; the other operations do the same.
        auto repository = m_repository;
        // An unknown address fails here, before any password leaves the computer.
        if (co_await repository->isEmailAvailableForSignUp(credentials.email))
            throw AuthFailure(kNoAccountMessage);
        co_await repository->signIn(credentials);
        if (isGone(self))
            co_return;
        // Reached only after the password was accepted, so a mistyped address is not remembered. A
        // failed write costs a debug line and does not fail the sign-in.
        co_await rememberRecentAccount(credentials.email);
    });
}

// Ends in one of two ways: with a session at once, where the stage is left to handleAuthChange, or
// with a code to be confirmed, where this method moves to signupVerification.
QCoro::Task<bool> AuthController::signUp(SignUpDetails details)
{
    return run([this, details]() -> QCoro::Task<> {
        QPointer<AuthController> self(this);
        auto repository = m_repository;
        if (!co_await repository->isEmailAvailableForSignUp(details.email))
            throw AuthFailure(kEmailTakenMessage);
        SignUpRequest request{details, kCurrentTermsVersion};
        const AccountSignUpResult result = co_await repository->signUp(std::move(request));
        if (!result.needsConfirmation || isGone(self))
            co_return;
        co_await rememberRecentAccount(details.email);
        if (isGone(self))
            co_return;
        // Stored before the stage changes, so that a program closed while the code is awaited
        // comes back to the same step through restorePendingAuthState.
        co_await rememberPendingVerification(PendingAuthFlow::signupVerification, details.email);
        if (isGone(self))
            co_return;
        setStage(AuthFlowStage::signupVerification);
        m_notice = kSignUpNotice;
    });
}

QCoro::Task<bool> AuthController::requestPasswordReset(QString email)
{
    return run([this, email]() -> QCoro::Task<> {
        QPointer<AuthController> self(this);
        auto repository = m_repository;
        // The sign-up check is used the other way round: an address still available for sign-up
        // has no account to recover.
        if (co_await repository->isEmailAvailableForSignUp(email))
            throw AuthFailure(kRecoveryAccountMissingMessage);
        PasswordResetRequest request{email, kPasswordResetRedirect};
        co_await repository->requestPasswordReset(std::move(request));
        if (isGone(self))
            co_return;
        co_await rememberPendingVerification(PendingAuthFlow::recoveryVerification, email);
        if (isGone(self))
            co_return;
        setStage(AuthFlowStage::recoveryVerification);
        m_notice = kCodeMailedNotice;
    });
}

// The stage decides which mail is sent again; the recovery code has no resend of its own, so the
// reset is simply requested once more.
QCoro::Task<bool> AuthController::resendConfirmation(QString email)
{
    return run([this, email]() -> QCoro::Task<> {
        QPointer<AuthController> self(this);
        auto repository = m_repository;
        if (m_stage == AuthFlowStage::signupVerification) {
            co_await repository->resendSignupCode(email);
        } else if (m_stage == AuthFlowStage::recoveryVerification) {
            PasswordResetRequest request{email, kPasswordResetRedirect};
            co_await repository->requestPasswordReset(std::move(request));
        } else {
            // Outside the two verification stages nothing is sent and no notice is set, yet run
            // still answers true because nothing failed.
            co_return;
        }
        if (!isGone(self))
            m_notice = kCodeResentNotice;
    });
}

QCoro::Task<bool> AuthController::verifyConfirmation(VerificationCodeEntry entry)
{
    return run([this, entry]() -> QCoro::Task<> {
        QPointer<AuthController> self(this);
        auto repository = m_repository;
        // Decided together with the kind of code, since an auth change arriving during the await
        // can move m_stage before the result is applied.
        AuthFlowStage next;
        if (m_stage == AuthFlowStage::signupVerification) {
            co_await repository->verifySignupCode(entry);
            next = AuthFlowStage::signedIn;
        } else if (m_stage == AuthFlowStage::recoveryVerification) {
            co_await repository->verifyRecoveryCode(entry);
            next = AuthFlowStage::passwordUpdate;
        } else {
            co_return;
        }
        if (isGone(self))
            co_return;
        // A wrong code throws above and never gets here, so the pending entry stays and the code
        // can be tried again.
        co_await clearPendingVerification();
        if (isGone(self))
            co_return;
        // A confirmed sign-up ends in signedIn, a confirmed recovery in passwordUpdate, even if an
        // auth change has set another stage meanwhile. Without a session this throws, and run
        // shows the message.
        setStage(next, requireRepositorySession());
        // Takes away the request to enter a code, which no longer applies.
        m_notice.reset();
    });
}

QCoro::Task<bool> AuthController::updatePassword(QString password)
{
    QPointer<AuthController> self(this);
    // Arguments of a co_await are built as named objects first: GCC 12 destroys a lambda or a
    // braced temporary inside a co_await expression twice.
    std::function<QCoro::Task<>()> action = [this, password]() -> QCoro::Task<> {
        auto repository = m_repository;
        co_await repository->updatePassword(password);
    };
    // By the time this returns, run has cleared busy and announced, but the stage is still the old
    // one.
    const bool saved = co_await run(std::move(action));
    if (!saved || isGone(self))
        co_return saved;
    setStage(AuthFlowStage::signedIn, requireRepositorySession());
    // A second announcement is needed because the stage changed after the one run made.
    notifyListeners();
    co_return true;
}

QCoro::Task<bool> AuthController::updateProfile(ProfileUpdate update)
{
    QPointer<AuthController> self(this);
    // The action hands its result out through this shared slot: a std::function needs copyable
    // captures, and each copy of the closure then points to the same optional.
    auto user = std::make_shared<std::optional<SignedInUser>>();
    std::function<QCoro::Task<>()> action = [this, update, user]() -> QCoro::Task<> {
        auto repository = m_repository;
        *user = co_await repository->updateProfile(update);
    };
    const bool saved = co_await run(std::move(action));
    if (!saved || isGone(self) || !*user)
        co_return saved;
    // Only the user inside the session is replaced; the stage stays. Like the stage in
    // updatePassword, this comes after run's announcement and needs its own.
    m_session = AppAuthSession(std::move(**user));
    notifyListeners();
    co_return true;
}

// A refusal by the service throws at the first await, so the remembered address, the pending entry
// and the stage are left alone.
QCoro::Task<bool> AuthController::deleteAccount(AccountSuccessors successors)
{
    return run([this, successors]() -> QCoro::Task<> {
        QPointer<AuthController> self(this);
        auto repository = m_repository;
        co_await repository->deleteAccount(successors);
        if (isGone(self))
            co_return;
        // Unlike signOut, deletion also forgets the recent address, since it no longer belongs to
        // an account.
        co_await forgetRecentAccount();
        if (isGone(self))
            co_return;
        co_await clearPendingVerification();
        if (isGone(self))
            co_return;
        setStage(AuthFlowStage::signedOut);
        clearTransientFeedback();
    });
}

QCoro::Task<bool> AuthController::signOut()
{
    return run([this]() -> QCoro::Task<> {
        QPointer<AuthController> self(this);
        auto repository = m_repository;
        co_await repository->signOut();
        if (isGone(self))
            co_return;
        // The recent address is kept on purpose of the flow: only a pending code is dropped, so
        // the next sign-in can still offer the address.
        co_await clearPendingVerification();
        if (isGone(self))
            co_return;
        setStage(AuthFlowStage::signedOut);
        clearTransientFeedback();
    });
}

// Purely local, so it bypasses run and works while an operation is busy. Outside the verification
// stages it does nothing.
void AuthController::cancelConfirmation()
{
    if (isDisposed() || !isVerificationStage())
        return;
    setStage(AuthFlowStage::signedOut);
    // A QCoro task runs at once up to its first suspension, so the pending address is already
    // reset when the listeners are told below.
    startWithoutWaiting(clearPendingVerification(), QStringLiteral("Pending auth state could not be cleared: "));
    clearTransientFeedback();
    notifyListeners();
}

void AuthController::clearFeedback()
{
    // With nothing to clear there is no announcement, which spares the screens an update without a
    // change.
    if (isDisposed() || (!m_errorMessage && !m_notice))
        return;
    clearTransientFeedback();
    notifyListeners();
}

// Applies a change reported by the repository, whether or not an operation here caused it. It does
// not look at busy, so it can run between two steps of an operation.
void AuthController::handleAuthChange(const AppAuthChange& change)
{
    if (isDisposed())
        return;
    const std::optional<AppAuthSession>& session = change.session;
    const std::optional<QString> email = session ? session->user().email() : std::nullopt;
    // Done before the stage is chosen and for each kind of event, so any session with an address
    // updates the recent account.
    const QString remembered = email ? noteRecentAccount(*email) : QString();
    switch (change.event) {
    case AppAuthEvent::signedIn:
        // The event alone is not enough: without a session setStage could fall back on the old
        // one, so such an event changes nothing.
        if (session) {
            startWithoutWaiting(clearPendingVerification(),
                                QStringLiteral("Pending auth state could not be cleared: "));
            setStage(AuthFlowStage::signedIn, session);
            clearTransientFeedback();
        }
        break;
    case AppAuthEvent::signedOut:
        // A code being entered survives a signed-out event.
        if (!isVerificationStage()) {
            setStage(AuthFlowStage::signedOut);
            clearTransientFeedback();
        }
        break;
    case AppAuthEvent::passwordRecovery:
        if (session) {
            startWithoutWaiting(clearPendingVerification(),
                                QStringLiteral("Pending auth state could not be cleared: "));
            setStage(AuthFlowStage::passwordUpdate, session);
            clearTransientFeedback();
        }
        break;
    case AppAuthEvent::other:
        if (!session) {
            // Only the two stages that rest on a session fall back to signedOut; a code being
            // entered survives here too.
            if (m_stage == AuthFlowStage::signedIn || m_stage == AuthFlowStage::passwordUpdate) {
                setStage(AuthFlowStage::signedOut);
                clearTransientFeedback();
            }
        } else {
            // Profile changes and token refreshes reach the screens.
            m_session = session;
            // Only signedOut moves on. In passwordUpdate a token refresh replaces the session but
            // must not skip the new password.
            if (m_stage == AuthFlowStage::signedOut)
                setStage(AuthFlowStage::signedIn, session);
        }
        break;
    }
    // The screens hear of the change, the address already taken, before it is written down: the
    // write waits for the disk, and the next screen's first requests need not wait for it.
    QPointer<AuthController> self(this);
    // A listener may dispose or delete the controller during this call, hence the check before the
    // next member call.
    notifyListeners();
    if (!remembered.isEmpty() && !isGone(self))
        startWithoutWaiting(storeRecentAccount(remembered), QStringLiteral("Recent account could not be saved: "));
}

// Keeps stage and session together: signedIn and passwordUpdate need a session, the other stages
// drop it. It does not announce; the callers do that once their other changes are made.
void AuthController::setStage(AuthFlowStage stage, const std::optional<AppAuthSession>& session)
{
    if (stage == AuthFlowStage::signedIn || stage == AuthFlowStage::passwordUpdate) {
        // A given session wins, otherwise the one already held is kept. With neither, the throw
        // comes before any member is changed, so stage and session stay a valid pair.
        std::optional<AppAuthSession> next = session ? session : m_session;
        if (!next)
            throw std::logic_error(
                (authFlowStageText(stage) + QStringLiteral(" requires an authenticated session.")).toStdString());
        m_session = std::move(next);
    } else {
        m_session.reset();
    }
    m_stage = stage;
}

// Asks the repository instead of m_session, because setStage drops m_session on entering a
// verification stage and the session gained by a code is first known there.
AppAuthSession AuthController::requireRepositorySession() const
{
    std::optional<AppAuthSession> session = m_repository->currentSession();
    if (!session)
        throw AuthFailure(kSessionMissingMessage);
    return std::move(*session);
}

void AuthController::clearTransientFeedback()
{
    // Resets without announcing, so callers can join it with other changes in one announcement.
    m_errorMessage.reset();
    m_notice.reset();
}

bool AuthController::isVerificationStage() const
{
    return m_stage == AuthFlowStage::signupVerification || m_stage == AuthFlowStage::recoveryVerification;
}

// Reads the last address for the sign-in screen. A failed read is only logged and leaves the
// address as it was.
QCoro::Task<> AuthController::restoreRecentAccount()
{
    QPointer<AuthController> self(this);
    auto store = m_recentAccountStore;
    try {
        std::optional<QString> email = co_await store->readEmail();
        if (isGone(self))
            co_return;
        m_recentAccountEmail = std::move(email);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Recent account could not be restored: ") + describeError(error));
    }
    if (isGone(self))
        co_return;
    // Lowered after a found address, an empty store and a failed read alike, so a screen waiting
    // on the flag is always released.
    m_restoringRecentAccount = false;
    notifyListeners();
}

QCoro::Task<> AuthController::restorePendingAuthState()
{
    QPointer<AuthController> self(this);
    auto store = m_pendingAuthStateStore;
    try {
        const std::optional<PendingAuthState> state = co_await store->read();
        if (isGone(self))
            co_return;
        // Tested after the read, not before: a session or a verification begun during the wait is
        // newer than the stored entry and wins.
        if (state && !m_session && m_stage == AuthFlowStage::signedOut) {
            m_pendingVerificationEmail = state->email();
            setStage(state->flow() == PendingAuthFlow::recoveryVerification ? AuthFlowStage::recoveryVerification
                                                                            : AuthFlowStage::signupVerification);
            m_notice = kCodeMailedNotice;
        }
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Pending auth state could not be restored: ") + describeError(error));
    }
    if (isGone(self))
        co_return;
    notifyListeners();
}

QCoro::Task<> AuthController::rememberRecentAccount(QString email)
{
    const QString normalized = noteRecentAccount(email);
    // An address that normalises to nothing is neither shown nor written, and the previous one
    // stays.
    if (!normalized.isEmpty())
        co_await storeRecentAccount(normalized);
}

QString AuthController::noteRecentAccount(const QString& email)
{
    QString normalized = normalizedAccountEmail(email);
    if (!normalized.isEmpty())
        m_recentAccountEmail = normalized;
    return normalized;
}

QCoro::Task<> AuthController::storeRecentAccount(QString normalized)
{
    auto store = m_recentAccountStore;
    co_await loggingFailure(store->writeEmail(normalized), QStringLiteral("Recent account could not be saved: "));
}

QCoro::Task<> AuthController::forgetRecentAccount()
{
    // Memory first: the screens lose the address even when clearing the store fails.
    m_recentAccountEmail.reset();
    auto store = m_recentAccountStore;
    co_await loggingFailure(store->clear(), QStringLiteral("Recent account could not be cleared: "));
}

QCoro::Task<> AuthController::rememberPendingVerification(PendingAuthFlow flow, QString email)
{
    PendingAuthState state(flow, email);
    // Read before the state is moved into the write below, and set ahead of the wait so the
    // screens need not depend on the disk.
    m_pendingVerificationEmail = state.email();
    auto store = m_pendingAuthStateStore;
    co_await loggingFailure(store->write(std::move(state)), QStringLiteral("Pending auth state could not be saved: "));
}

QCoro::Task<> AuthController::clearPendingVerification()
{
    // Happens before the first suspension, so callers that start this without waiting can announce
    // right after.
    m_pendingVerificationEmail.reset();
    auto store = m_pendingAuthStateStore;
    co_await loggingFailure(store->clear(), QStringLiteral("Pending auth state could not be cleared: "));
}

}  // namespace orsel
