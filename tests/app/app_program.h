#pragma once

#include "core/backend/backend_client.h"
#include "core/backend/backend_test_fixture.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/fake_platform.h"
#include "core/platform/fake_window_manager.h"
#include "core/platform/network_download_client.h"
#include "core/platform/platform_ports.h"
#include "in_memory_secret_store.h"
#include "core/platform/toast_library.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace orsel {
class MemoInboxPage;
class OrselBimApp;
class SpaceGate;
class WindowsMemoNotificationService;
class WindowsShell;
}  // namespace orsel

namespace orsel::test {

// One program against the loopback backend: its own login folder and secret store, preferences,
// window and fake platform parts, on the real root with the real gate chain and the real desktop
// shell, so that the window holds the frame and title bar the program draws. The programs of a
// test share the machine's application-support folder, where each user's database has a file of
// its own.
struct AppProgram {
    AppProgram(BackendTestFixture& server, const QString& name);
    ~AppProgram();

    // With a toast library, the program announces other members' memos while its window is hidden.
    void start(std::unique_ptr<ToastLibrary> toastLibrary = nullptr);
    void signIn(const QString& email);

    [[nodiscard]] SpaceGate* spaceGate() const;
    [[nodiscard]] MemoInboxPage* inbox() const;
    [[nodiscard]] bool showsInboxOf(const QString& spaceId) const;
    [[nodiscard]] bool shows(const QString& content) const;
    // The application going to the background and coming back, as a person switching windows.
    void returnToForeground();

    static inline const QString kPassword = QStringLiteral("secret-password");

    BackendTestFixture& server;
    QString folder;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<ToastLibrary> toasts;
    std::unique_ptr<WindowsMemoNotificationService> notifications;
    int reveals = 0;
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    FakeUrlLauncher browser;
    FakeClipboard clipboard;
    // The share receivers of every inbox page the program builds: text shared with the program is
    // handed to the handler there.
    std::shared_ptr<ShareReceiverLog> shares = std::make_shared<ShareReceiverLog>();
    FakeFileDialog dialog;
    NetworkDownloadClient downloads;
    FakeWindowManager windowManager;
    FakeSystemTray tray;
    FakeScreenInfo screens;
    PlatformPorts ports;
    std::unique_ptr<WindowsShell> shell;
    std::unique_ptr<OrselBimApp> root;
    std::unique_ptr<QWidget> window;
};

}  // namespace orsel::test
