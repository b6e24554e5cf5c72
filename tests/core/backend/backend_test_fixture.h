#pragma once

#include "core/backend/backend_client.h"
#include "core/platform/secret_store_memory.h"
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

    [[nodiscard]] BackendClientOptions options() const;
    [[nodiscard]] std::unique_ptr<BackendClient> makeClient() const;
    [[nodiscard]] std::unique_ptr<BackendClient> makeClient(const BackendClientOptions& options) const;
    // Creates a confirmed user and signs the client in.
    QString signIn(BackendClient& client, const QString& email = QStringLiteral("member@example.com"),
                   const QString& password = QStringLiteral("secret-password"));

    TestBackend backend;
    QTemporaryDir folder;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
};

// JSON text with the keys of every object sorted, for comparing maps whose key order is free.
inline QString sortedJsonText(const Json& value)
{
    return QString::fromStdString(nlohmann::json::parse(value.dump()).dump());
}

// Runs the event loop until the task ends and answers its result or throws its failure.
template <typename T> T awaitTask(QCoro::Task<T> task, int limitMs = 10000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("the task did not end in time");
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Runs the task and answers the failure of type E that it must end with.
template <typename E, typename T> E awaitFailure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const E& error) {
        return error;
    }
    throw std::runtime_error("the task did not fail as expected");
}

}  // namespace orsel::test
