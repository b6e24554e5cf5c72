#pragma once

#include "core/json/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

namespace orsel {

class BackendClient;
class RealtimeChannel;
class RealtimeClient;

struct RowStreamOptions {
    QString table;
    QStringList keyColumns;
    QString filterColumn;
    QString filterValue;
    QString schema = QStringLiteral("public");
};

// The live set of one table's rows that match one equality filter: it joins a realtime channel,
// reads the current rows, then applies every insert, update and delete by key. rowsChanged()
// carries the whole set after the first read and after every change. A refusal, an error or a
// lost connection ends the stream with failed(); it never starts again by itself.
class RowStream final : public QObject {
    Q_OBJECT

public:
    RowStream(BackendClient& client, RealtimeClient& realtime, RowStreamOptions options);
    ~RowStream() override;

    [[nodiscard]] const std::vector<Json>& rows() const { return m_rows; }
    [[nodiscard]] bool hasEnded() const { return m_ended; }
    // Leaves the channel; nothing is emitted afterwards.
    void cancel();

Q_SIGNALS:
    void rowsChanged(const std::vector<Json>& rows);
    void failed(const QString& message);

private:
    QCoro::Task<> start();
    void onChange(const Json& change);
    void apply(const Json& change);
    void end(const QString& message);
    [[nodiscard]] bool sameKey(const Json& a, const Json& b) const;
    [[nodiscard]] bool matchesFilter(const Json& row) const;

    BackendClient& m_client;
    QPointer<RealtimeClient> m_realtime;
    RowStreamOptions m_options;
    QPointer<RealtimeChannel> m_channel;
    std::vector<Json> m_rows;
    std::vector<Json> m_pending;
    bool m_loaded = false;
    bool m_ended = false;
};

}  // namespace orsel
