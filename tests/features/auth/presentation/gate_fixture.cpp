/*
 * Runs the app gate in a window against a test backend and drives it through its widgets. The
 * constructor prepares the folders and preferences; accounts and a kept login come next, then
 * start() builds the client, the gate's config and the window. The gate gets real repositories,
 * while its memo store factories are wrapped so that their calls land in factoryLog. The page
 * helpers and find() need the window, so they work only after start().
 */
#include "gate_fixture.h"

#include "core/backend/backend_auth.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/preference_store_file.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/accent_check_box.h"
#include "features/auth/data/shared_preferences_pending_auth_state_store.h"
#include "features/auth/data/shared_preferences_recent_account_store.h"
#include "features/auth/data/supabase_auth_repository.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/supabase_memo_store_factory.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/moderation/data/supabase_moderation_repository.h"
#include "features/moderation/domain/service_terms.h"
#include "features/spaces/data/shared_preferences_space_selection_store.h"
#include "features/spaces/data/supabase_space_repository.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

namespace orsel::test {

QCoro::Task<> FakeMemoNotificationService::activate()
{
    calls << QStringLiteral("activate");
    co_return;
}

QCoro::Task<> FakeMemoNotificationService::deactivate()
{
    calls << QStringLiteral("deactivate");
    co_return;
}

QCoro::Task<> FakeMemoNotificationService::clearNotifications()
{
    calls << QStringLiteral("clearNotifications");
    co_return;
}

QCoro::Task<> FakeMemoNotificationService::dispose()
{
    calls << QStringLiteral("dispose");
    co_return;
}

LoggingMemoStoreFactory::LoggingMemoStoreFactory(std::unique_ptr<SpaceMemoStoreFactory> inner, QString userId,
                                                 std::shared_ptr<FactoryLog> log)
    : m_inner(std::move(inner)), m_userId(std::move(userId)), m_log(std::move(log))
{
}

std::unique_ptr<MemoStore> LoggingMemoStoreFactory::create(MemoStoreRequest request)
{
    // Goes through createSpaceStore() so that both ways of making a store leave the same single
    // log entry.
    return createSpaceStore(std::move(request));
}

std::unique_ptr<SpaceMemoStore> LoggingMemoStoreFactory::createSpaceStore(MemoStoreRequest request)
{
    // The space id is read before the request is moved into the inner factory.
    m_log->calls << QStringLiteral("create:") + request.spaceId;
    return m_inner->createSpaceStore(std::move(request));
}

QCoro::Task<> LoggingMemoStoreFactory::clearSpace(QString spaceId)
{
    const std::shared_ptr<SpaceMemoStoreFactory> inner = m_inner;
    m_log->calls << QStringLiteral("clearSpace:") + spaceId;
    co_await inner->clearSpace(spaceId);
}

QCoro::Task<> LoggingMemoStoreFactory::clearAllLocalData()
{
    // Local copies of the shared pointers keep the inner factory and the log alive while this
    // coroutine is suspended, even if the gate drops the wrapper in the meantime. After a wait the
    // members must not be used.
    const std::shared_ptr<SpaceMemoStoreFactory> inner = m_inner;
    const std::shared_ptr<FactoryLog> log = m_log;
    // Logged before the latch, so a test can see that clearing was asked for while it is still
    // held back.
    log->calls << QStringLiteral("clearAllLocalData");
    if (const auto latch = log->clearAllLatch)
        co_await latch->wait();
    co_await inner->clearAllLocalData();
}

// Not logged: every gate asks it once when it starts, and again on each retry.
QCoro::Task<> LoggingMemoStoreFactory::openLocalData()
{
    const std::shared_ptr<SpaceMemoStoreFactory> inner = m_inner;
    co_await inner->openLocalData();
}

void LoggingMemoStoreFactory::dispose()
{
    m_log->calls << QStringLiteral("dispose:") + m_userId;
    m_inner->dispose();
}

MemoAttachmentCache& LoggingMemoStoreFactory::userAttachmentCache() const
{
    return m_inner->userAttachmentCache();
}

MemoAttachmentPicker& LoggingMemoStoreFactory::userAttachmentPicker() const
{
    return m_inner->userAttachmentPicker();
}

GateFixture::GateFixture()
{
    // The support folder must be set before start(), because the factory builder asks
    // applicationSupportFolder() for the place of each user's attachment cache.
    const QString support = server.folder.filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    setApplicationSupportFolderForTesting(support);
    preferences = std::make_shared<PreferenceStoreFile>(server.folder.filePath(QStringLiteral("preferences")));
    lifecycle.current = AppLifecycleState::resumed;
}

GateFixture::~GateFixture()
{
    // The window goes first: it owns the root stack and the gate, whose repositories were built on
    // a reference to the client. The support folder changes only when both are gone. If start()
    // never ran, both resets do nothing.
    window.reset();
    client.reset();
    setApplicationSupportFolderForTesting(QString());
}

QString GateFixture::createUser(const QString& email, const QString& name, bool termsAccepted)
{
    Json metadata{{"full_name", name.toStdString()}};
    // The version and the time are written together. With termsAccepted false the metadata holds
    // only the name.
    if (termsAccepted) {
        metadata[kTermsVersionKey] = kCurrentTermsVersion.toStdString();
        metadata[kTermsAcceptedAtKey] = "2026-08-10T00:00:00Z";
    }
    return server.backend.createUser(email, kPassword, metadata);
}

void GateFixture::keepLoginOf(const QString& email)
{
    auto earlier = server.makeClient();
    awaitTask(earlier->auth().signInWithPassword(email, kPassword));
    // The earlier client dies when this method returns, so the wait makes sure that its login has
    // reached the shared secrets first. Call this before start(), or the new client is made
    // without it. After 60000 ms, one minute, qFatal ends the test program.
    if (!QTest::qWaitFor([this] { return !server.secrets->keys().isEmpty(); }, 60000))
        qFatal("the login was not kept");
}

void GateFixture::start()
{
    client = server.makeClient();
    BackendClient& backend = *client;
    SupabaseAppGateConfig config;
    config.authRepository = std::make_shared<SupabaseAuthRepository>(backend);
    config.recentAccountStore = std::make_shared<SharedPreferencesRecentAccountStore>(preferences);
    config.pendingAuthStateStore = std::make_shared<SharedPreferencesPendingAuthStateStore>(preferences);
    config.spaceRepository = std::make_shared<SupabaseSpaceRepository>(backend);
    config.moderationRepository = std::make_shared<SupabaseModerationRepository>(backend);
    // Called with a user id, it builds that user's own cache and factory. It captures the fixture
    // and the client by reference, so it must not run after either is gone. The users' factories
    // share one log, which is why a dispose entry names the user.
    config.memoStoreFactoryBuilder = [this, &backend](const QString& userId) -> std::unique_ptr<SpaceMemoStoreFactory> {
        auto cache = std::make_unique<FileMemoAttachmentCache>(
            FileMemoAttachmentCache::Folders{.supportFolder = applicationSupportFolder(),
                                             .userKey = userKeyText(userId)},
            downloads);
        auto real = std::make_unique<SupabaseMemoStoreFactory>(
            SupabaseMemoStoreFactory::Dependencies{.client = backend,
                                                   .attachmentCache = std::move(cache),
                                                   .fileDialog = dialog,
                                                   .userId = userId,
                                                   .buildSync = {},
                                                   .timers = &server.timers,
                                                   .clock = systemUtcClock()});
        return std::make_unique<LoggingMemoStoreFactory>(std::move(real), userId, factoryLog);
    };
    config.spaceSelectionStore = std::make_shared<SharedPreferencesSpaceSelectionStore>(preferences);
    config.notificationService = &notifications;
    config.preferences = preferences;
    config.ports.lifecycle = &lifecycle;
    // The gate runs on the fixture's own timers and their clock, while the memo stores get
    // server.timers and the system clock. A test that moves time has to pick the right one.
    config.ports.timers = &timers;
    config.ports.urlLauncher = &browser;
    config.ports.clipboard = &clipboard;
    config.ports.downloads = &downloads;
    config.ports.makeShareReceiver = FakeShareReceiver::maker();
    config.ports.clock = timers.localClock();
    config.servicePages = ServicePageOpener(&browser, QUrl(QStringLiteral("https://service.example")));

    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    stack = new RootStack(window.get());
    layout->addWidget(stack);
    // The gate needs the navigator, so the stack is built before it. The config is moved away here
    // and must be complete by now.
    gate = new SupabaseAppGate(std::move(config), stack->navigator());
    stack->navigator()->setFirstRoute(gate);
    window->resize(420, 760);
    window->show();
}

void GateFixture::signInThroughPage(const QString& email, const QString& password)
{
    // As a person would: only once the page takes input again.
    if (!QTest::qWaitFor(
            [this] {
                // The button is null until the page is shown and disabled while the page is busy.
                // Waiting for both matters because click() does nothing on a disabled button.
                QWidget* button = find(QStringLiteral("authSubmitButton"));
                return button && button->isEnabled();
            },
            60000))
        qFatal("no sign-in page");
    static_cast<AuthTextField*>(find(QStringLiteral("emailInput")))->setText(email);
    static_cast<AuthTextField*>(find(QStringLiteral("passwordInput")))->setText(password);
    // Returns right after the click without waiting for the outcome; the caller waits for the
    // screen it expects next.
    static_cast<QAbstractButton*>(find(QStringLiteral("authSubmitButton")))->click();
}

void GateFixture::acceptTermsThroughPage()
{
    if (!QTest::qWaitFor([this] { return find(QStringLiteral("acceptTermsCheckbox")); }, 60000))
        qFatal("no terms page");
    static_cast<AccentCheckBox*>(find(QStringLiteral("acceptTermsCheckbox")))->setChecked(true);
    static_cast<QAbstractButton*>(find(QStringLiteral("acceptTermsButton")))->click();
}

SpaceGate* GateFixture::spaceGate() const
{
    // Null before start(), and again once the gate is deleted, since the QPointer then clears
    // itself.
    return gate ? gate->spaceGate() : nullptr;
}

MemoInboxPage* GateFixture::inbox() const
{
    SpaceGate* spaces = spaceGate();
    // The cast also gives null while the space gate shows something other than the inbox.
    return spaces ? qobject_cast<MemoInboxPage*>(spaces->content()) : nullptr;
}

QWidget* GateFixture::find(const QString& key) const
{
    // Only what is shown: screens on their way out are hidden.
    for (QWidget* widget : window->findChildren<QWidget*>(key)) {
        // isVisible() also needs the parents to be shown, so a widget with the same name on a
        // covered, hidden screen is passed over.
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

}  // namespace orsel::test
