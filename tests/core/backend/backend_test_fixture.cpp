/*
 * Starts a test backend and builds clients for it, all with the same login folder and secret
 * store, so that one client can restore the login another has saved. options() holds the settings,
 * and a test that needs others changes its copy before it calls makeClient. signIn and
 * makeImpatientClient add a user who is logged in.
 */
#include "backend_test_fixture.h"

#include "core/backend/backend_auth.h"
#include "late_answers.h"

#include <QTest>

namespace orsel::test {

BackendTestFixture::BackendTestFixture()
{
    if (!backend.start())
        throw std::runtime_error("the test backend could not listen");
}

BackendTestFixture::~BackendTestFixture()
{
    // Stopped first: the contracts a test registered may be gone already.
    backend.stop();
    deliverLateAnswers();
}

BackendClientOptions BackendTestFixture::options() const
{
    BackendClientOptions options;
    options.projectUrl = backend.url();
    options.publishableKey = backend.publishableKey();
    options.secretStore = secrets;
    options.sessionFolder = folder.path();
    options.timers = &timers;
    options.clock = systemUtcClock();
    // Only a hung request reaches this; a loaded machine never does.
    options.requestTimeout = std::chrono::milliseconds(60000);
    options.refreshMargin = std::chrono::milliseconds(1000);
    options.refreshRetryDelay = std::chrono::milliseconds(200);
    // A heartbeat or join answered late on a loaded machine must not look like a lost connection.
    options.heartbeatInterval = std::chrono::milliseconds(5000);
    options.channelJoinTimeout = std::chrono::milliseconds(30000);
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
    // A user who exists already is left alone, so a test can create one with its own metadata
    // first; the default name goes only to an unknown email.
    const QString id = backend.userByEmail(email) ? backend.userByEmail(email)->id
                                                  : backend.createUser(email, password, Json{{"full_name", "김하나"}});
    awaitTask(client.auth().signInWithPassword(email, password));
    return id;
}

std::unique_ptr<BackendClient> BackendTestFixture::makeImpatientClient(std::chrono::milliseconds requestTimeout,
                                                                       const QString& email)
{
    {
        auto patient = makeClient();
        signIn(*patient, email);
        // Saving goes on after the sign-in has answered, so the patient client must live until the
        // store holds a key.
        if (!QTest::qWaitFor([this] { return !secrets->keys().isEmpty(); }, 30000))
            throw std::runtime_error("the login was not saved");
    }
    BackendClientOptions impatient = options();
    impatient.requestTimeout = requestTimeout;
    auto client = makeClient(impatient);
    // A session can be there before its tokens have been read from the store. Awaiting the token
    // here finishes that read before the test's own requests begin.
    if (!client->auth().currentSession() || !awaitTask(client->auth().accessToken()))
        throw std::runtime_error("the saved login was not restored");
    return client;
}

}  // namespace orsel::test
