/*
 * Runs a local HTTP and WebSocket server that plays the auth, rest and storage routes and can be
 * told to misbehave. A request enters handle, which logs it and applies the first fault that fits;
 * without one it goes to route, where the path prefix picks the handler. A test steers all this
 * either through the C++ methods or through the control routes, which call those same methods and
 * share the same fault list, log and mails.
 */
#include "test_backend.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>

namespace orsel::test {
namespace {

QByteArray jsonBytes(const Json& value)
{
    return toJsonBytes(value);
}

// Looks at every byte of the secret whatever the first difference, so the time an answer takes
// tells nothing about how much of a guess was right.
bool sameSecret(const QByteArray& given, const QByteArray& secret)
{
    // Unequal length counts as a difference from the start; otherwise an input that begins with
    // the whole secret and goes on would pass, as the loop ends at the secret's size. Missing
    // bytes of a shorter input are read as 0 to stay within its bounds.
    unsigned char difference = given.size() == secret.size() ? 0 : 1;
    for (qsizetype i = 0; i < secret.size(); ++i)
        difference |= static_cast<unsigned char>(secret[i] ^ (i < given.size() ? given[i] : '\0'));
    return difference == 0;
}

QByteArray newControlSecret()
{
    // The 32 random bytes become 64 hex characters, plain text that can travel in a request
    // header.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes.toHex();
}

}  // namespace

// Missing and null columns both give a null QString. Text comes back without quotes and anything
// else as its JSON form, so 7 gives "7" and true gives "true".
QString columnText(const Json& row, const QString& column)
{
    const auto it = row.find(column.toStdString());
    if (it == row.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QString ProcedureCall::requireUser() const
{
    // An anonymous call has no userId. A handler that needs a signed-in user calls this first, so
    // the refusal is thrown before it changes anything.
    if (!userId)
        throw TestBackendFailure{QStringLiteral("42501"), QStringLiteral("not authenticated"), 401};
    return *userId;
}

TestBackend::TestBackend(QObject* parent) : QObject(parent), m_controlSecret(newControlSecret())
{
    // The callback and the signal connection both lead back into this object, so the server must
    // not go on serving after the backend is gone.
    m_server = new TestHttpServer(
        [this](const TestHttpRequest& request, TestHttpResponder responder) { handle(request, std::move(responder)); },
        QStringLiteral("/realtime/v1/websocket"), this);
    connect(m_server, &TestHttpServer::webSocketConnected, this, &TestBackend::onWebSocket);
}

TestBackend::~TestBackend()
{
    // The keys are copied so that the loop does not depend on m_peers staying unchanged. Each
    // socket is disconnected from this object before abort(), whose signals would otherwise call
    // into a backend that is being destroyed.
    const auto peers = m_peers.keys();
    for (QWebSocket* socket : peers) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool TestBackend::start(quint16 port)
{
    return m_server->listen(port);
}

void TestBackend::stop()
{
    dropWebSockets();
    m_server->close();
}

QUrl TestBackend::url() const
{
    // The port is asked of the server, so the address is of use only after start has succeeded.
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_server->port()));
}

void TestBackend::handle(const TestHttpRequest& request, TestHttpResponder responder)
{
    // Leaves before the log and the faults, so control calls do not show up in requests() and a
    // fault on a broad prefix such as "/" cannot cut a test off from its controls.
    if (request.path.startsWith(QLatin1String("/__control/"))) {
        route(request, responder);
        return;
    }
    // Logged ahead of the faults, so requests() also lists the requests that were failed, held or
    // never answered.
    m_log.append(LoggedRequest{request.method, request.path, request.rawQuery, request.headers, request.body});
    Q_EMIT requestReceived(request.path);
    for (Fault& fault : m_faults) {
        // Faults are tried in the order they were added, and spent ones stay in the list but are
        // skipped. After failNext with count 2 and delayNext with count 1 on one route, the first
        // two requests fail, the third is delayed and the fourth is served normally.
        if (fault.remaining <= 0 || !request.path.startsWith(fault.route) ||
            (!fault.method.isEmpty() && fault.method != request.method))
            continue;
        --fault.remaining;
        if (fault.neverAnswer)
            return;
        if (fault.hold) {
            m_held.append(HeldRequest{request, responder});
            return;
        }
        if (fault.delay.count() > 0) {
            // The lambda copies request and responder because the references end with this call.
            // With this as context, the timer does not fire once the backend is destroyed. The
            // request is judged when the delay is over, so a token may have expired by then.
            QTimer::singleShot(fault.delay, this, [this, request, responder] { route(request, responder); });
            return;
        }
        responder.send(fault.status, jsonBytes(fault.body));
        return;
    }
    route(request, responder);
}

// Sends the 401 itself, as checkControlSecret does, so on false the caller must return without
// answering again.
bool TestBackend::checkApiKey(const TestHttpRequest& request, const TestHttpResponder& responder) const
{
    if (request.header("apikey") == publishableKey().toUtf8())
        return true;
    responder.send(401, jsonBytes(Json{{"message", "No API key found in request"},
                                       {"hint", "No `apikey` request header or url param was found."}}));
    return false;
}

bool TestBackend::checkControlSecret(const TestHttpRequest& request, const TestHttpResponder& responder) const
{
    if (sameSecret(request.header(kControlSecretHeader), m_controlSecret))
        return true;
    responder.send(401, jsonBytes(Json{{"message", "control routes need the backend's control secret"}}));
    return false;
}

TestBackend::TokenCheck TestBackend::bearerUser(const TestHttpRequest& request) const
{
    const QByteArray authorization = request.header("authorization");
    // Without a Bearer header, as with the publishable key below, the result is a default
    // TokenCheck that names no user, unlike a bad token, which carries a refusal.
    if (!authorization.startsWith("Bearer "))
        return {};
    // "Bearer " is 7 characters long, so "Bearer abc" leaves "abc".
    const QString token = QString::fromUtf8(authorization.mid(7));
    // The publishable key itself is the anonymous role.
    if (token == publishableKey())
        return {};
    return checkAccessToken(token);
}

TestBackend::TokenCheck TestBackend::checkAccessToken(const QString& token) const
{
    const auto it = m_accessTokens.constFind(token);
    // An unknown token is a bad one, which the service words as it words an expired one.
    if (it == m_accessTokens.constEnd() || it->expiresAtMs <= QDateTime::currentMSecsSinceEpoch())
        return {std::nullopt, TokenRefusal::expired};
    // A token can outlast its user, and then gets a refusal of its own. Expiry is tested first, so
    // an expired token of a removed user still counts as expired.
    if (!m_users.contains(it->userId))
        return {std::nullopt, TokenRefusal::userGone};
    return {it->userId, TokenRefusal::none};
}

std::optional<QString> TestBackend::userForAccessToken(const QString& token) const
{
    // The reason for a refusal is dropped here; callers that must word it need checkAccessToken.
    return checkAccessToken(token).userId;
}

// Reached from handle, from the delay timer and from releaseHeld, so a request that was delayed or
// held is neither logged again nor caught by another fault.
void TestBackend::route(const TestHttpRequest& request, const TestHttpResponder& responder)
{
    const QString& path = request.path;
    if (path.startsWith(QLatin1String("/auth/v1/"))) {
        if (checkApiKey(request, responder))
            handleAuth(request, responder);
        return;
    }
    if (path.startsWith(QLatin1String("/rest/v1/"))) {
        if (checkApiKey(request, responder))
            handleRest(request, responder);
        return;
    }
    if (path.startsWith(QLatin1String("/storage/v1/"))) {
        handleStorage(request, responder);
        return;
    }
    if (path.startsWith(QLatin1String("/__control/"))) {
        if (checkControlSecret(request, responder))
            handleControl(request, responder);
        return;
    }
    responder.send(404, jsonBytes(Json{{"message", "no route"}}));
}

void TestBackend::handleControl(const TestHttpRequest& request, const TestHttpResponder& responder)
{
    const QString& path = request.path;
    // A missing or unreadable body becomes an empty object, so the commands run on their defaults:
    // refuse_joins without a body refuses one join.
    const Json body = parseJson(request.body).value_or(Json::object());
    // The prefix "/__control/" is 11 characters long, so "/__control/mails" leaves "mails".
    const QString command = path.mid(11);
    if (command == QLatin1String("mails")) {
        Json list = Json::array();
        for (const MailedCode& mail : m_mails)
            list.push_back(Json{{"email", mail.email.toStdString()},
                                {"kind", mail.kind.toStdString()},
                                {"code", mail.code.toStdString()},
                                {"redirect_to", mail.redirectTo.toStdString()}});
        responder.send(200, jsonBytes(list));
    } else if (command == QLatin1String("users")) {
        const QString id =
            createUser(jsonStringOr(body, "email", {}), jsonStringOr(body, "password", {}),
                       body.value("metadata", Json::object()), jsonBool(body, "confirmed").value_or(true));
        responder.send(200, jsonBytes(Json{{"id", id.toStdString()}}));
    } else if (command == QLatin1String("faults")) {
        const QString route = jsonStringOr(body, "route", {});
        const int count = static_cast<int>(jsonInteger(body, "count").value_or(1));
        // One kind of fault is chosen per call: never_answer wins over delay_ms, and delay_ms over
        // status and body, which are then ignored.
        if (jsonBool(body, "never_answer").value_or(false))
            neverAnswerNext(route, count);
        else if (const auto delay = jsonInteger(body, "delay_ms"))
            delayNext(route, count, std::chrono::milliseconds(*delay));
        else
            failNext(route, count, static_cast<int>(jsonInteger(body, "status").value_or(500)),
                     body.value("body", Json::object()));
        responder.send(200, "{}");
    } else if (command == QLatin1String("drop_websockets")) {
        dropWebSockets();
        responder.send(200, "{}");
    } else if (command == QLatin1String("refuse_joins")) {
        refuseNextJoins(static_cast<int>(jsonInteger(body, "count").value_or(1)),
                        jsonStringOr(body, "reason", QStringLiteral("join refused")));
        responder.send(200, "{}");
    } else if (command == QLatin1String("expire_tokens")) {
        expireAccessTokens();
        responder.send(200, "{}");
    } else if (command == QLatin1String("requests")) {
        Json list = Json::array();
        for (const LoggedRequest& entry : m_log)
            list.push_back(Json{{"method", entry.method.toStdString()},
                                {"path", entry.path.toStdString()},
                                {"query", entry.rawQuery.toStdString()}});
        responder.send(200, jsonBytes(list));
    } else if (command == QLatin1String("tables")) {
        QStringList keys;
        for (const Json& key : body.value("key_columns", Json::array()))
            keys.append(QString::fromStdString(key.get<std::string>()));
        createTable(jsonStringOr(body, "name", {}), keys);
        responder.send(200, "{}");
    } else if (command == QLatin1String("rows")) {
        upsertRow(jsonStringOr(body, "table", {}), body.value("row", Json::object()));
        responder.send(200, "{}");
    } else {
        responder.send(404, jsonBytes(Json{{"message", "unknown control command"}}));
    }
}

void TestBackend::failNext(const QString& route, int count, int status, Json body)
{
    // Appended, not replacing anything, so earlier faults on the same route are used up first. The
    // fault's method is not set here, and handle takes an empty one to fit every method.
    m_faults.append(Fault{route, count, status, std::move(body), std::chrono::milliseconds(0), false});
}

void TestBackend::delayNext(const QString& route, int count, std::chrono::milliseconds delay)
{
    // The delay must be above 0 ms, as that is how handle recognises this kind of fault; the
    // status 0 is only a filler.
    m_faults.append(Fault{route, count, 0, Json(), delay, false});
}

void TestBackend::neverAnswerNext(const QString& route, int count)
{
    m_faults.append(Fault{route, count, 0, Json(), std::chrono::milliseconds(0), true});
}

void TestBackend::throttleTransfers(qint64 bytesPerTick, std::chrono::milliseconds tick)
{
    m_server->setThrottle(bytesPerTick, tick);
}

void TestBackend::holdNext(const QString& route, int count, const QByteArray& method)
{
    // With method POST, a GET to the same route passes without using up the count; an empty method
    // holds either.
    Fault fault{route, count, 0, Json(), std::chrono::milliseconds(0), false};
    fault.hold = true;
    fault.method = method;
    m_faults.append(fault);
}

void TestBackend::releaseHeld()
{
    // Emptying m_held before the loop lets requests that arrive meanwhile be held in a new list
    // without disturbing this one. They are answered in the order they came.
    for (const HeldRequest& held : std::exchange(m_held, {}))
        route(held.request, held.responder);
}

void TestBackend::clearFaults()
{
    // Requests already held or waiting on a delay are not answered by this; held ones still need
    // releaseHeld.
    m_faults.clear();
}

QList<LoggedRequest> TestBackend::requests(const QString& route) const
{
    QList<LoggedRequest> matching;
    for (const LoggedRequest& entry : m_log) {
        // The route is matched as a prefix, so "/rest/v1/memo" finds requests for both "memos" and
        // "memo_receipts". The oldest comes first.
        if (entry.path.startsWith(route))
            matching.append(entry);
    }
    return matching;
}

void TestBackend::registerProcedure(const QString& name, ProcedureHandler handler)
{
    // Registering a name again replaces its handler, so a test can put its own in place of a
    // contract's.
    m_procedures[name] = std::move(handler);
}

}  // namespace orsel::test
