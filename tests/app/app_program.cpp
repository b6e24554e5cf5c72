/*
 * Assembles a whole program for a test and drives it through its widgets. The constructor wires
 * the fakes into ports; start() then builds the shell, the client, the optional notifications, the
 * root and the window, in that order. signIn() and the queries search the window's widget tree, so
 * start() must have run before them; the queries answer null or false while the page they look for
 * is not up.
 */
#include "app/app_program.h"

#include "app/orsel_bim_app.h"
#include "await_task.h"
#include "core/notifications/windows_memo_notification_service.h"
#include "core/platform/preference_store_file.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/brand_artwork.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"

#include <QAbstractButton>
#include <QDir>

namespace orsel::test {

AppProgram::AppProgram(BackendTestFixture& server, const QString& name) : server(server)
{
    folder = server.folder.filePath(name);
    QDir().mkpath(folder);
    lifecycle.current = AppLifecycleState::resumed;
    // The ports keep addresses of this object's members, so it has to stay where it was built; it
    // can be neither copied nor moved.
    ports.windowManager = &windowManager;
    ports.tray = &tray;
    ports.screenInfo = &screens;
    ports.lifecycle = &lifecycle;
    ports.timers = &timers;
    ports.urlLauncher = &browser;
    ports.clipboard = &clipboard;
    ports.downloads = &downloads;
    ports.makeShareReceiver = FakeShareReceiver::maker(shares);
    ports.clock = timers.localClock();
}

AppProgram::~AppProgram()
{
    // Users go before what they use. Without these resets the notifications, toasts and client
    // would outlast the fakes, which are declared after them.
    window.reset();
    root.reset();
    shell.reset();
    notifications.reset();
    toasts.reset();
    client.reset();
}

void AppProgram::start(std::unique_ptr<ToastLibrary> toastLibrary)
{
    // As the application entry: the shell first, then the toasts, then the root.
    WindowsShell::Ports shellPorts{
        &windowManager, &tray, &screens, folder, [] { return trayIconAsset(); }, color(colors::kWindowBackground)};
    shell = awaitTask(WindowsShell::initialize(std::move(shellPorts)));
    BackendClientOptions options = server.options();
    options.secretStore = secrets;
    options.sessionFolder = folder;
    client = server.makeClient(options);
    if (toastLibrary) {
        toasts = std::move(toastLibrary);
        WindowsMemoNotificationService::Ports toastPorts{toasts.get(), nullptr, std::nullopt};
        notifications = std::make_unique<WindowsMemoNotificationService>(
            *client, [this] { return window && window->isVisible(); },
            // A start by a toast reveals before the window is built.
            [this] {
                ++reveals;
                if (window)
                    window->show();
            },
            toastPorts);
        awaitTask(notifications->start());
    }
    // Without a toast library the notifications pointer is null here, and the root gets no
    // notification service.
    OrselBimAppBackend backend{client.get(), notifications.get(),
                               std::make_shared<PreferenceStoreFile>(folder + QStringLiteral("/preferences")), &dialog};
    // The true selects the development build, which puts no update gate in front of its home.
    root = std::make_unique<OrselBimApp>(shell.get(), ports, nullptr, true, backend, QUrl());
    window = std::make_unique<QWidget>();
    root->build(window.get());
    window->resize(420, 720);
    window->show();
}

void AppProgram::signIn(const QString& email)
{
    // Needs the sign-in page to be showing. It returns right after the click, so a test has to
    // wait for the outcome itself.
    auto* gate = window->findChild<SupabaseAppGate*>();
    gate->findChild<AuthTextField*>(QStringLiteral("emailInput"))->setText(email);
    gate->findChild<AuthTextField*>(QStringLiteral("passwordInput"))->setText(kPassword);
    gate->findChild<QAbstractButton*>(QStringLiteral("authSubmitButton"))->click();
}

SpaceGate* AppProgram::spaceGate() const
{
    auto* gate = window->findChild<SupabaseAppGate*>();
    return gate ? gate->spaceGate() : nullptr;
}

MemoInboxPage* AppProgram::inbox() const
{
    SpaceGate* spaces = spaceGate();
    // The cast gives null while the space gate shows some other page.
    return spaces ? qobject_cast<MemoInboxPage*>(spaces->content()) : nullptr;
}

bool AppProgram::showsInboxOf(const QString& spaceId) const
{
    return inbox() && inbox()->config().space.id == spaceId;
}

bool AppProgram::shows(const QString& content) const
{
    if (!inbox())
        return false;
    // Kept in a local so that both iterators below belong to the same list.
    const QList<MemoPtr> memos = inbox()->controller()->memos();
    return std::any_of(memos.cbegin(), memos.cend(), [&](const MemoPtr& memo) { return memo->content() == content; });
}

void AppProgram::returnToForeground()
{
    // The fake starts out at resumed, so it has to leave that state first for the return to be a
    // change.
    lifecycle.moveTo(AppLifecycleState::inactive);
    lifecycle.moveTo(AppLifecycleState::resumed);
}

}  // namespace orsel::test
