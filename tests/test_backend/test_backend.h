#pragma once

#include "core/json/json.h"
#include "test_http_server.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class QWebSocket;

namespace orsel::test {

class TestBackend;

// The text form in which the service compares a column with a filter value; empty for null.
[[nodiscard]] QString columnText(const Json& row, const QString& column);

// Thrown by a procedure handler: answered with the database error body of the service.
struct TestBackendFailure {
    QString code;
    QString message;
    int status = 400;
};

struct ProcedureCall {
    QString name;
    Json params = Json::object();
    // The signed-in caller, none for a request with only the publishable key.
    std::optional<QString> userId;

    // The caller's id; without a login it throws the refusal the service's access rules give.
    [[nodiscard]] QString requireUser() const;
};

using ProcedureHandler = std::function<Json(TestBackend&, const ProcedureCall&)>;
// Row-level access: whether the user (none without a login) may see the row.
using RowPolicy = std::function<bool(const std::optional<QString>& userId, const Json& row)>;
// Told of every change of a table's rows once it is made: before is null for an insert, after is
// null for a delete. A watcher must not change a table itself.
using RowWatcher = std::function<void(const Json* before, const Json* after)>;

struct MailedCode {
    QString email;
    QString kind;  // "signup" or "recovery"
    QString code;
    QString redirectTo;
};

struct LoggedRequest {
    QByteArray method;
    QString path;
    QByteArray rawQuery;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
};

struct TestUser {
    QString id;
    QString email;
    QString password;
    bool confirmed = true;
    Json metadata = Json::object();
};

// The loopback stand-in for the backend service: auth, REST tables and procedures, storage and
// realtime over in-memory state, with fault injection and a request log. Everything runs on the
// thread that created it. Later files register their procedures with registerProcedure().
class TestBackend final : public QObject {
    Q_OBJECT

public:
    explicit TestBackend(QObject* parent = nullptr);
    ~TestBackend() override;

    // Listens on 127.0.0.1, on a free port when port is 0.
    bool start(quint16 port = 0);
    // Plays the service going away: refuses connections and drops the open ones, keeping all its
    // state; start() on the same port brings it back.
    void stop();
    [[nodiscard]] QUrl url() const;
    [[nodiscard]] QString publishableKey() const { return QStringLiteral("test-publishable-key"); }
    // The control routes ("/__control/...") answer only a request whose header kControlSecretHeader
    // holds this secret: anything else on the machine could otherwise read mailed codes or add
    // users and rows. It is new for every backend and known only to the harness that made it;
    // nothing prints it.
    static constexpr const char* kControlSecretHeader = "x-control-secret";
    // What the service answers for a token whose account was deleted.
    static inline const QString kUserGoneMessage = QStringLiteral("User from sub claim in JWT does not exist");
    [[nodiscard]] QByteArray controlSecret() const { return m_controlSecret; }

    // --- auth
    QString createUser(const QString& email, const QString& password, Json metadata = Json::object(),
                       bool confirmed = true);
    [[nodiscard]] std::optional<TestUser> user(const QString& userId) const;
    [[nodiscard]] std::optional<TestUser> userByEmail(const QString& email) const;
    // Deletes the account as the service does: its password sign-in, its refresh tokens and its
    // codes are gone, every call with its access tokens is refused, and the address is free again.
    void deleteUser(const QString& userId);
    void setEmailConfirmationRequired(bool required) { m_confirmationRequired = required; }
    void setAccessTokenLifetime(std::chrono::milliseconds lifetime) { m_tokenLifetime = lifetime; }
    [[nodiscard]] QList<MailedCode> mails() const { return m_mails; }
    [[nodiscard]] std::optional<QString> lastCode(const QString& email, const QString& kind) const;
    // Every access token issued so far answers "expired" from now on.
    void expireAccessTokens();
    // Every refresh token issued so far is refused from now on.
    void revokeRefreshTokens();
    // The user of a valid access token of an existing account.
    [[nodiscard]] std::optional<QString> userForAccessToken(const QString& token) const;

    // --- tables
    // Makes the table empty; the watchers of a table made again are told its rows are gone.
    void createTable(const QString& table, QStringList keyColumns);
    void setRowPolicy(const QString& table, RowPolicy policy);
    void watchRows(const QString& table, RowWatcher watcher);
    // Inserts or, when a row with the same key exists, replaces it; realtime subscribers are told.
    void upsertRow(const QString& table, Json row);
    // Merges `changes` into the row whose key columns match `key`; false when there is none.
    bool updateRow(const QString& table, const Json& key, const Json& changes);
    bool deleteRow(const QString& table, const Json& key);
    [[nodiscard]] std::vector<Json> rows(const QString& table) const;
    // The row whose key columns match `key`, found by its key rather than by reading the table.
    [[nodiscard]] std::optional<Json> row(const QString& table, const Json& key) const;
    // Every row in table order, without copying the table; `visit` must not change it.
    void forEachRow(const QString& table, const std::function<void(const Json&)>& visit) const;

    // --- procedures
    void registerProcedure(const QString& name, ProcedureHandler handler);

    // --- storage
    [[nodiscard]] std::optional<QByteArray> object(const QString& bucket, const QString& path) const;
    [[nodiscard]] QString objectContentType(const QString& bucket, const QString& path) const;
    void putObject(const QString& bucket, const QString& path, QByteArray content,
                   const QString& contentType = QStringLiteral("application/octet-stream"));

    // --- faults; a route is a path prefix such as "/auth/v1/token" or "/rest/v1/rpc/join_space"
    void failNext(const QString& route, int count, int status, Json body);
    void delayNext(const QString& route, int count, std::chrono::milliseconds delay);
    void neverAnswerNext(const QString& route, int count);
    // While bytesPerTick is above 0, every HTTP request is read and answered at most that many bytes
    // per tick: a slow link whose bytes keep moving. 0 ends it.
    void throttleTransfers(qint64 bytesPerTick, std::chrono::milliseconds tick = std::chrono::milliseconds(20));
    // The next count requests of the route (of that method only, when one is given) wait until
    // releaseHeld(), so a test decides when they are answered.
    void holdNext(const QString& route, int count = 1, const QByteArray& method = {});
    // Answers every held request, in the order they came.
    void releaseHeld();
    // Drops the faults not yet used up: later requests are answered as usual.
    void clearFaults();
    [[nodiscard]] int heldCount() const { return static_cast<int>(m_held.size()); }
    void dropWebSockets();
    // Sends every joined channel a message of the event with this payload, as a broken or hostile
    // service could; raw text goes to every realtime connection as it stands.
    void sendToChannels(const QString& event, const Json& payload);
    void sendRawToWebSockets(const QString& text);
    void refuseNextJoins(int count, const QString& reason = QStringLiteral("join refused"));
    // While false, heartbeats get no reply (a connection that silently died).
    void setHeartbeatsAnswered(bool answered) { m_answerHeartbeats = answered; }
    [[nodiscard]] int webSocketCount() const;

    // --- request log
    [[nodiscard]] QList<LoggedRequest> requests() const { return m_log; }
    [[nodiscard]] QList<LoggedRequest> requests(const QString& route) const;
    void clearRequestLog() { m_log.clear(); }
    // Every message the realtime clients sent, in order (heartbeats included).
    [[nodiscard]] QList<Json> webSocketMessages() const { return m_socketLog; }
    [[nodiscard]] QList<Json> webSocketMessages(const QString& event) const;

Q_SIGNALS:
    void requestReceived(const QString& path);
    // A code was mailed (a sign-up or a recovery), at the moment it is mailed.
    void mailSent(const orsel::test::MailedCode& mail);
    void channelJoined(const QString& topic);

private:
    struct Table {
        QStringList keyColumns;
        std::vector<Json> rows;
        RowPolicy policy;
        // Where each row whose key values are all text sits in `rows`, by its key; rows with other
        // key values (only hostile tests write them) are found by reading the table.
        std::unordered_map<std::string, std::size_t> positions;
    };
    enum class TokenRefusal { none, expired, userGone };
    struct TokenCheck {
        std::optional<QString> userId;
        TokenRefusal refusal = TokenRefusal::none;
    };
    struct AccessToken {
        QString userId;
        qint64 expiresAtMs = 0;
    };
    struct Fault {
        QString route;
        int remaining = 0;
        int status = 0;
        Json body;
        std::chrono::milliseconds delay{0};
        bool neverAnswer = false;
        bool hold = false;
        // Empty: any method.
        QByteArray method;
    };
    struct HeldRequest {
        TestHttpRequest request;
        TestHttpResponder responder;
    };
    struct Binding {
        int id = 0;
        QString event;  // "*", "INSERT", "UPDATE", "DELETE"
        QString schema;
        QString table;
        QString filterColumn;
        QString filterValue;
    };
    struct Channel {
        QString topic;
        QString joinRef;
        std::optional<QString> userId;
        std::vector<Binding> bindings;
    };
    struct Peer {
        QWebSocket* socket = nullptr;
        std::map<QString, Channel> channels;
    };

    void handle(const TestHttpRequest& request, TestHttpResponder responder);
    void route(const TestHttpRequest& request, const TestHttpResponder& responder);
    // The user a request's bearer token speaks for; none for the publishable key or a refused token.
    [[nodiscard]] TokenCheck bearerUser(const TestHttpRequest& request) const;
    [[nodiscard]] TokenCheck checkAccessToken(const QString& token) const;
    bool checkApiKey(const TestHttpRequest& request, const TestHttpResponder& responder) const;
    bool checkControlSecret(const TestHttpRequest& request, const TestHttpResponder& responder) const;
    void handleControl(const TestHttpRequest& request, const TestHttpResponder& responder);

    // auth (test_backend_auth.cpp)
    void handleAuth(const TestHttpRequest& request, const TestHttpResponder& responder);
    Json issueSession(const TestUser& user);
    QString mailCode(const QString& email, const QString& kind, const QString& redirectTo = {});
    static Json userJson(const TestUser& user);

    // rest (test_backend_rest.cpp)
    void handleRest(const TestHttpRequest& request, const TestHttpResponder& responder);
    void handleTableRead(const QString& table, const TestHttpRequest& request, const TestHttpResponder& responder,
                         const std::optional<QString>& userId);
    [[nodiscard]] bool keyMatches(const Table& table, const Json& row, const Json& key) const;
    [[nodiscard]] static std::optional<std::string> textKey(const Table& table, const Json& row);
    [[nodiscard]] std::optional<std::size_t> positionOf(const Table& table, const Json& key) const;
    static void reindex(Table& table);
    void rowChanged(const QString& table, const Json* before, const Json* after);

    // storage (test_backend_storage.cpp)
    void handleStorage(const TestHttpRequest& request, const TestHttpResponder& responder);

    // realtime (test_backend_realtime.cpp)
    void onWebSocket(QWebSocket* socket);
    void onSocketMessage(QWebSocket* socket, const QString& text);
    void sendToSocket(QWebSocket* socket, const QString& topic, const QString& event, const Json& payload,
                      const Json& ref, const Json& joinRef = nullptr);
    void publishChange(const QString& table, const QString& type, const Json& record, const Json& oldRecord);

    TestHttpServer* m_server = nullptr;
    QByteArray m_controlSecret;

    QHash<QString, TestUser> m_users;
    QHash<QString, AccessToken> m_accessTokens;
    QHash<QString, QString> m_refreshTokens;  // token -> user id
    QList<MailedCode> m_mails;
    bool m_confirmationRequired = true;
    std::chrono::milliseconds m_tokenLifetime{3600 * 1000};

    std::map<QString, Table> m_tables;
    std::map<QString, std::vector<RowWatcher>> m_rowWatchers;
    std::map<QString, ProcedureHandler> m_procedures;

    struct StoredObject {
        QByteArray content;
        QString contentType;
    };
    std::map<QString, StoredObject> m_objects;  // "bucket/path"
    struct SignedToken {
        QString key;  // "bucket/path"
        qint64 expiresAtMs = 0;
    };
    QHash<QString, SignedToken> m_signedTokens;

    QList<Fault> m_faults;
    QList<HeldRequest> m_held;
    QList<LoggedRequest> m_log;

    QHash<QWebSocket*, Peer> m_peers;
    QList<Json> m_socketLog;
    int m_refuseJoins = 0;
    bool m_answerHeartbeats = true;
    QString m_refuseReason;
    int m_nextBindingId = 1;
};

}  // namespace orsel::test
