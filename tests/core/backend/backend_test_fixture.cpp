#include "backend_test_fixture.h"

#include "core/backend/backend_auth.h"

namespace orsel::test {

BackendTestFixture::BackendTestFixture()
{
    if (!backend.start())
        throw std::runtime_error("the test backend could not listen");
}

BackendClientOptions BackendTestFixture::options() const
{
    BackendClientOptions options;
    options.projectUrl = backend.url();
    options.publishableKey = backend.publishableKey();
    options.secretStore = secrets;
    options.sessionFolder = folder.path();
    options.requestTimeout = std::chrono::milliseconds(3000);
    options.refreshMargin = std::chrono::milliseconds(1000);
    options.refreshRetryDelay = std::chrono::milliseconds(200);
    options.heartbeatInterval = std::chrono::milliseconds(300);
    options.channelJoinTimeout = std::chrono::milliseconds(2000);
    options.reconnectDelay = std::chrono::milliseconds(100);
    return options;
}

std::unique_ptr<BackendClient> BackendTestFixture::makeClient() const
{
    return makeClient(options());
}

std::unique_ptr<BackendClient> BackendTestFixture::makeClient(const BackendClientOptions& options) const
{
    return std::make_unique<BackendClient>(options);
}

QString BackendTestFixture::signIn(BackendClient& client, const QString& email, const QString& password)
{
    const QString id = backend.userByEmail(email) ? backend.userByEmail(email)->id
                                                  : backend.createUser(email, password, Json{{"full_name", "김하나"}});
    awaitTask(client.auth().signInWithPassword(email, password));
    return id;
}

}  // namespace orsel::test
