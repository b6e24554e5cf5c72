#pragma once

#include "account_procedures.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_test_fixture.h"
#include "core/platform/fake_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/fake_platform.h"
#include "core/platform/memo_notification_service.h"
#include "core/platform/push_notification_coordinator.h"
#include "call_latch.h"
#include "features/memos/application/space_memo_store_factory.h"
#include "memo_procedures.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace orsel {
class MemoInboxPage;
class PreferenceStore;
class RootStack;
class SpaceGate;
class SupabaseAppGate;
}  // namespace orsel

namespace orsel::test {

// The memo toasts as the gates drive them: every call is recorded.
class FakeMemoNotificationService final : public MemoNotificationService {
public:
    QCoro::Task<> activate() override;
    QCoro::Task<> deactivate() override;
    QCoro::Task<> clearNotifications() override;
    [[nodiscard]] bool canOpenNotificationSettings() const override { return knowsSettingsPage; }
    void openNotificationSettings() override { calls << QStringLiteral("openNotificationSettings"); }
    QCoro::Task<> dispose() override;
    [[nodiscard]] PushNotificationCoordinator& coordinator() override { return m_coordinator; }

    QStringList calls;
    // Whether the desktop has a notification settings page.
    bool knowsSettingsPage = true;

private:
    PushNotificationCoordinator m_coordinator;
};

// What the gates asked of the memo store factories of one run: "create:<space>",
// "clearSpace:<space>", "clearAllLocalData", "dispose:<user>", in order.
struct FactoryLog {
    QStringList calls;
    // When set, clearing all local data waits for it.
    std::shared_ptr<CallLatch> clearAllLatch;
};

// The real factory of a user, reporting to a log on the way.
class LoggingMemoStoreFactory final : public SpaceMemoStoreFactory {
public:
    LoggingMemoStoreFactory(std::unique_ptr<SpaceMemoStoreFactory> inner, QString userId,
                            std::shared_ptr<FactoryLog> log);

    [[nodiscard]] std::unique_ptr<MemoStore> create(MemoStoreRequest request) override;
    [[nodiscard]] std::unique_ptr<SpaceMemoStore> createSpaceStore(MemoStoreRequest request) override;
    QCoro::Task<> clearSpace(QString spaceId) override;
    QCoro::Task<> clearAllLocalData() override;
    QCoro::Task<> openLocalData() override;
    void dispose() override;
    [[nodiscard]] MemoAttachmentCache& userAttachmentCache() const override;
    [[nodiscard]] MemoAttachmentPicker& userAttachmentPicker() const override;

private:
    std::shared_ptr<SpaceMemoStoreFactory> m_inner;
    QString m_userId;
    std::shared_ptr<FactoryLog> m_log;
};

// The app gate of one program against the in-process test backend, with the real repositories,
// preference stores and memo store factories (its folders are temporary), fake platform parts and
// recorded memo toasts. The window's first route is the gate, as the application root makes it.
struct GateFixture {
    GateFixture();
    ~GateFixture();

    // A confirmed account; termsAccepted writes the current terms into its metadata.
    QString createUser(const QString& email, const QString& name, bool termsAccepted = true);
    // Signs in with a client of an earlier run, so that the gate starts with a kept login.
    void keepLoginOf(const QString& email);
    void start();

    // The steps a person takes, each waiting for its screen.
    void signInThroughPage(const QString& email, const QString& password = kPassword);
    void acceptTermsThroughPage();

    [[nodiscard]] SpaceGate* spaceGate() const;
    // The inbox the space gate shows, or null.
    [[nodiscard]] MemoInboxPage* inbox() const;
    [[nodiscard]] QWidget* find(const QString& key) const;

    static inline const QString kPassword = QStringLiteral("secret-password");

    BackendTestFixture server;
    AccountContract accounts{server.backend};
    MemoContract memos{server.backend};
    std::unique_ptr<BackendClient> client;
    std::shared_ptr<PreferenceStore> preferences;
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    FakeUrlLauncher browser;
    FakeClipboard clipboard;
    FakeFileDialog dialog;
    FakeDownloadClient downloads;
    FakeMemoNotificationService notifications;
    std::shared_ptr<FactoryLog> factoryLog = std::make_shared<FactoryLog>();
    std::unique_ptr<QWidget> window;
    RootStack* stack = nullptr;
    QPointer<SupabaseAppGate> gate;
};

}  // namespace orsel::test
