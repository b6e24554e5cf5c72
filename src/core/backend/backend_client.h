#pragma once

#include "core/backend/auth_types.h"
#include "core/backend/backend_client_options.h"
#include "core/backend/table_query.h"
#include "core/json/json.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace orsel {

class BackendAuth;
class BackendHttp;
class BackendStorage;
class RealtimeChannel;
class RealtimeClient;
class RowStream;
struct RowStreamOptions;

// The one client of the backend service, created once with the project address and publishable
// key and shared by every caller: auth, remote procedures and table reads, storage, realtime.
class BackendClient final : public QObject {
    Q_OBJECT

public:
    explicit BackendClient(BackendClientOptions options, QObject* parent = nullptr);
    ~BackendClient() override;

    [[nodiscard]] BackendAuth& auth() const { return *m_auth; }
    [[nodiscard]] BackendStorage& storage() const { return *m_storage; }
    [[nodiscard]] RealtimeClient& realtime() const { return *m_realtime; }
    [[nodiscard]] const BackendClientOptions& options() const { return m_options; }

    // Calls a remote procedure with its "p_" parameters (none sends an empty object) and answers
    // the decoded JSON: a list, a map, a scalar or null. Refusals throw PostgrestError.
    QCoro::Task<Json> rpc(QString name, std::optional<Json> params = std::nullopt);
    QCoro::Task<std::vector<Json>> select(TableQuery query);
    // At most one row: none for no row, PostgrestError "PGRST116" for more than one.
    QCoro::Task<std::optional<Json>> selectMaybeSingle(TableQuery query);

    // A realtime channel named `name` (the topic is "realtime:" and the name); it joins again
    // by itself after a lost connection.
    [[nodiscard]] RealtimeChannel* channel(const QString& name);
    // Leaves and deletes the channel.
    QCoro::Task<> removeChannel(RealtimeChannel* channel);
    // The live row set of one table and one equality filter; see RowStream.
    [[nodiscard]] std::unique_ptr<RowStream> streamRows(RowStreamOptions options);

    // HTTP requests sent and not yet answered, of every part of the client.
    [[nodiscard]] int requestsInFlight() const;

Q_SIGNALS:
    // The realtime connection came up or went down; for callers outside the backend layer, which
    // cannot see the realtime client itself.
    void realtimeConnectionChanged(bool connected);

private:
    QCoro::Task<Json> restRequest(QByteArray method, QByteArray encodedPathAndQuery, QByteArray body,
                                  QString operation);

    BackendClientOptions m_options;
    std::unique_ptr<BackendHttp> m_http;
    std::unique_ptr<BackendAuth> m_auth;
    std::unique_ptr<BackendStorage> m_storage;
    std::unique_ptr<RealtimeClient> m_realtime;
};

}  // namespace orsel
