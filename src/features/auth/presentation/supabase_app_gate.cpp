/*
 * Turns the state of one AuthController into the page on screen. Each change notification runs
 * handleAuthChanged(), which compares the user id with the last one seen, starts or stops the push
 * notifications, closes the screens above on a sign-out and then calls rebuild(). rebuild() picks
 * a page by a key in the slot, so an unchanged key keeps the page and its state. Account
 * operations travel the other way: buildSpaceGate() hands them down as callbacks, and the session
 * change they cause comes back through the same notification.
 */
#include "features/auth/presentation/supabase_app_gate.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/platform/memo_notification_service.h"
#include "core/presentation/navigator.h"
#include "core/util/app_failure.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/email_auth_page.h"
#include "features/auth/presentation/password_recovery_page.h"
#include "features/auth/presentation/space_gate.h"
#include "features/moderation/presentation/terms_acceptance_gate.h"

namespace orsel {

// The controller is built from m_config and not from config, which has been moved from by then.
// This relies on m_config being declared before m_controller.
SupabaseAppGate::SupabaseAppGate(SupabaseAppGateConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)),
      m_controller(std::make_unique<AuthController>(m_config.pendingAuthStateStore, m_config.recentAccountStore,
                                                    m_config.authRepository)),
      m_slot(this)
{
    setObjectName(QStringLiteral("supabaseAppGate"));
    connect(m_controller.get(), &ChangeNotifier::changed, this, &SupabaseAppGate::handleAuthChanged);
    // A login restored at start turns the toasts on at once.
    handleAuthChanged();
}

SupabaseAppGate::~SupabaseAppGate()
{
    // The order matters. Disconnecting first keeps a late notification from rebuilding pages
    // during teardown. The slot is emptied by hand because child widgets would otherwise be
    // deleted in ~QWidget, after m_controller is gone, while the sign-in and password pages are
    // built on a reference to it.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    m_slot.destroyNow();
    m_controller->dispose();
    if (MemoNotificationService* service = m_config.notificationService)
        startWithoutWaiting(service->dispose(), QStringLiteral("Push notifications could not be released: "));
}

SpaceGate* SupabaseAppGate::spaceGate() const
{
    return m_spaceGate;
}

void SupabaseAppGate::handleAuthChanged()
{
    const std::optional<AppAuthSession>& session = m_controller->session();
    const std::optional<QString> userId = session ? std::optional<QString>(session->user().id()) : std::nullopt;
    // Copied before m_lastUserId changes below, so the sign-out test further down still sees the
    // old user.
    const std::optional<QString> previous = m_lastUserId;
    // A notification with the same user id, such as one for a stage change, takes neither branch.
    // A direct switch from user A to user B activates again without a deactivation in between.
    if (userId && userId != m_lastUserId) {
        m_lastUserId = userId;
        startWithoutWaiting(activatePushNotifications(), QStringLiteral("Push notification activation failed: "));
    } else if (!userId && m_lastUserId) {
        m_lastUserId.reset();
        startWithoutWaiting(deactivatePushNotifications(), QStringLiteral("Push notification deactivation failed: "));
    }
    if (previous && !userId) {
        // Closed before the signed-in subtree is taken down, so that no screen over the inbox
        // outlives the store it shows.
        if (Navigator* navigator = Navigator::of(this))
            navigator->popToFirst();
    }
    rebuild();
}

void SupabaseAppGate::rebuild()
{
    const std::optional<AppAuthSession>& session = m_controller->session();
    if (!session) {
        m_slot.show(QStringLiteral("signIn"), [this](QWidget* parent) {
            return new EmailAuthPage(*m_controller, m_config.servicePages, parent);
        });
        return;
    }
    // A session already exists at this stage, so this has to be tested before the signed-in
    // branch, which would otherwise show the terms gate.
    if (m_controller->stage() == AuthFlowStage::passwordUpdate) {
        // The stage change that follows a saved password rebuilds the gate.
        m_slot.show(QStringLiteral("password"), [this](QWidget* parent) {
            return new PasswordRecoveryPage(
                *m_controller, [] {}, parent);
        });
        return;
    }
    const QString key = QStringLiteral("terms:") + session->user().id();
    // Taken before show(), since afterwards a kept gate could not be told from a new one.
    const bool kept = m_slot.key() == key;
    m_slot.show(key, [this](QWidget* parent) {
        return new TermsAcceptanceGate(
            m_config.moderationRepository,
            [this](ModerationController& moderation, QWidget* gateParent) {
                return buildSpaceGate(moderation, gateParent);
            },
            m_config.servicePages, parent);
    });
    // A kept gate was built with an older copy of the user and needs the new one. m_spaceGate is
    // null until buildSpaceGate() has run, and a gate built later reads the user from the session
    // itself.
    if (kept && m_spaceGate)
        m_spaceGate->updateUser(session->user());
}

QWidget* SupabaseAppGate::buildSpaceGate(ModerationController& moderation, QWidget* parent)
{
    SpaceGateConfig config;
    config.memoStoreFactoryBuilder = m_config.memoStoreFactoryBuilder;
    config.spaceRepository = m_config.spaceRepository;
    config.spaceSelectionStore = m_config.spaceSelectionStore;
    config.moderationController = &moderation;
    // These callbacks capture this; the destructor empties the slot that holds the gate before the
    // members they use are destroyed.
    config.onSignOut = [this] { return signOut(); };
    config.onUpdateProfile = [this](ProfileUpdate update) { return updateProfile(std::move(update)); };
    config.onDeleteAccount = [this](AccountSuccessors successors) { return deleteAccount(std::move(successors)); };
    if (MemoNotificationService* service = m_config.notificationService) {
        config.onClearNotifications = [service] { return service->clearNotifications(); };
        // A desktop without a known settings page gets no row that would do nothing.
        if (service->canOpenNotificationSettings())
            config.onOpenNotificationSettings = [service] { service->openNotificationSettings(); };
        config.pushNotificationCoordinator = &service->coordinator();
    }
    config.windowsShell = m_config.windowsShell;
    config.ports = m_config.ports;
    config.servicePages = m_config.servicePages;
    config.preferences = m_config.preferences;
    // Built only for a signed-in session: the terms gate exists only then.
    auto* gate = new SpaceGate(std::move(config), m_controller->session()->user(), parent);
    // Held through a QPointer, so it turns null by itself when the slot deletes the gate.
    m_spaceGate = gate;
    return gate;
}

QCoro::Task<> SupabaseAppGate::activatePushNotifications()
{
    MemoNotificationService* service = m_config.notificationService;
    if (!service)
        co_return;
    // The failure is logged and not passed on, so a problem with notifications does not stop the
    // caller.
    try {
        co_await service->activate();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Push notification activation failed: ") + describeError(error));
    }
}

QCoro::Task<> SupabaseAppGate::deactivatePushNotifications()
{
    MemoNotificationService* service = m_config.notificationService;
    if (!service)
        co_return;
    try {
        co_await service->deactivate();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Push notification deactivation failed: ") + describeError(error));
    }
}

// Deactivates while the session still exists, then signs out. A failed deactivation does not keep
// the user signed in, as deactivatePushNotifications() catches it.
QCoro::Task<> SupabaseAppGate::signOut()
{
    QPointer<SupabaseAppGate> guard(this);
    co_await deactivatePushNotifications();
    if (!guard)
        co_return;
    QPointer<AuthController> controller = m_controller.get();
    co_await controller->signOut();
}

QCoro::Task<bool> SupabaseAppGate::updateProfile(ProfileUpdate update)
{
    QPointer<AuthController> controller = m_controller.get();
    co_return co_await controller->updateProfile(std::move(update));
}

// Notifications are switched off before the request and switched on again when the answer is
// false. In that case the user id has not changed, so handleAuthChanged() would not reactivate
// them.
QCoro::Task<bool> SupabaseAppGate::deleteAccount(AccountSuccessors successors)
{
    QPointer<SupabaseAppGate> guard(this);
    co_await deactivatePushNotifications();
    if (!guard)
        co_return false;
    QPointer<AuthController> controller = m_controller.get();
    const bool deleted = co_await controller->deleteAccount(std::move(successors));
    // The gate may be gone after the wait; the answer is still returned to the caller.
    if (!deleted && guard)
        co_await activatePushNotifications();
    co_return deleted;
}

}  // namespace orsel
