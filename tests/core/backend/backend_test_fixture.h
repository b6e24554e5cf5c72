#pragma once

#include "await_task.h"

#include "core/backend/backend_client.h"
#include "core/platform/qt_timer_factory.h"
#include "in_memory_secret_store.h"
#include "test_backend.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orsel::test {

// A started test backend, a login folder and an in-memory secret store shared by every client
// made here, so that a second client plays a restart of the program.
class BackendTestFixture {
public:
    BackendTestFixture();
    // Delivers what the clients of the test left in flight, after they are gone.
    ~BackendTestFixture();
    BackendTestFixture(const BackendTestFixture&) = delete;
    BackendTestFixture& operator=(const BackendTestFixture&) = delete;

    [[nodiscard]] BackendClientOptions options() const;
    [[nodiscard]] std::unique_ptr<BackendClient> makeClient() const;
    [[nodiscard]] std::unique_ptr<BackendClient> makeClient(const BackendClientOptions& options) const;
    // Creates a confirmed user and signs the client in.
    QString signIn(BackendClient& client, const QString& email = QStringLiteral("member@example.com"),
                   const QString& password = QStringLiteral("secret-password"));
    // Signs a user in with a patient client, then answers a client with a short request timeout
    // that restores that login, so only the requests a test means to hang ever meet the short limit.
    [[nodiscard]] std::unique_ptr<BackendClient>
    makeImpatientClient(std::chrono::milliseconds requestTimeout,
                        const QString& email = QStringLiteral("member@example.com"));

    TestBackend backend;
    QTemporaryDir folder;
    // Real timers and the wall clock, unless a test hands a client its own.
    mutable QtTimerFactory timers;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
};

// JSON text with the keys of every object sorted, for comparing maps whose key order is free.
inline QString sortedJsonText(const Json& value)
{
    return QString::fromStdString(nlohmann::json::parse(value.dump()).dump());
}

}  // namespace orsel::test
