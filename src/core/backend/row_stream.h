#pragma once

#include "core/json/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <unordered_map>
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
// carries the whole set after the first read and after every change; rowsArrived() carries only
// what each brought (every row after the first read, the inserted or updated row after a change,
// nothing for a row that left), for listeners that must not go through the whole set each time.
// A refusal, an error or a lost connection ends the stream with failed(); it never starts again
// by itself.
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
    // Emitted before rowsChanged() of the same read or change.
    void rowsArrived(const std::vector<Json>& rows);
    void failed(const QString& message);

private:
    QCoro::Task<> start();
    void onChange(const Json& change);
    // The row the change brought into the set, or none.
    std::optional<Json> apply(const Json& change);
    void end(const QString& message);
    // The key columns' values as one text; none when a key column is missing.
    [[nodiscard]] std::optional<std::string> keyOf(const Json& row) const;
    [[nodiscard]] bool matchesFilter(const Json& row) const;
    void eraseAt(std::size_t index);
    void reindex();

    BackendClient& m_client;
    QPointer<RealtimeClient> m_realtime;
    RowStreamOptions m_options;
    QPointer<RealtimeChannel> m_channel;
    std::vector<Json> m_rows;
    // Position in m_rows by key, so a change finds its row without going through the set.
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<std::string> m_keyNames;
    std::vector<Json> m_pending;
    bool m_loaded = false;
    bool m_ended = false;
};

}  // namespace orsel
