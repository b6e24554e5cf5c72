/*
 * Keeps a live copy of the table rows that match one filter. The constructor binds a channel to
 * the table and starts start(), which joins, reads the rows and then replays the changes that came
 * meanwhile; from then on onChange() applies each change as it arrives. m_rows holds the rows and
 * m_index maps a row's key to its position, so the two must change together. Receivers get
 * rowsArrived() first and rowsChanged() with the full set after it. A failure ends the stream for
 * good.
 */
#include "core/backend/row_stream.h"

#include "core/async/start_without_waiting.h"
#include "core/backend/backend_client.h"
#include "core/backend/realtime_channel.h"
#include "core/backend/realtime_client.h"
#include "core/util/app_failure.h"
#include "core/util/uuid.h"

namespace orsel {
namespace {

// A missing or null column gives empty text. Values other than strings use their JSON form, so the
// number 42 becomes "42" and compares equal to a filter value "42".
QString columnText(const Json& row, const QString& column)
{
    const auto it = row.find(column.toStdString());
    if (it == row.end() || it->is_null())
        return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

}  // namespace

RowStream::RowStream(BackendClient& client, RealtimeClient& realtime, RowStreamOptions options)
    : m_client(client), m_realtime(&realtime), m_options(std::move(options))
{
    for (const QString& column : m_options.keyColumns)
        m_keyNames.push_back(column.toStdString());
    // The random part gives each stream a topic of its own. The channel does not join again by
    // itself, since changes missed during a loss would leave the rows outdated; the loss arrives
    // as failed() instead.
    m_channel = realtime.channel(QStringLiteral("rows:") + m_options.table + QLatin1Char(':') + newUuidV4(), false);
    const QString filter = m_options.filterColumn + QStringLiteral("=eq.") + m_options.filterValue;
    m_channel->onPostgresChange(QStringLiteral("*"), m_options.schema, m_options.table, filter,
                                [this](const Json& change) { onChange(change); });
    connect(m_channel, &RealtimeChannel::failed, this, &RowStream::end);
    // Comes last: the join sends the bindings, so the handler must be registered before it.
    startWithoutWaiting(start(), QStringLiteral("Row stream could not start: "));
}

RowStream::~RowStream()
{
    cancel();
}

// May be called repeatedly: the channel is removed the first time, and later calls find the
// pointer cleared. m_ended stops a start() that is still waiting.
void RowStream::cancel()
{
    m_ended = true;
    if (m_channel && m_realtime) {
        // Cut before the removal, so that a late failure of the channel does not reach end().
        m_channel->disconnect(this);
        startWithoutWaiting(m_realtime->removeChannel(m_channel),
                            QStringLiteral("Row stream channel removal failed: "));
    }
    m_channel.clear();
}

QCoro::Task<> RowStream::start()
{
    // The stream may be deleted during a wait or by a receiver of its signals, so self is tested
    // before members are used again.
    QPointer<RowStream> self(this);
    QPointer<RealtimeChannel> channel = m_channel;
    try {
        co_await channel->subscribe();
    } catch (const std::exception& error) {
        if (self)
            end(describeError(error));
        co_return;
    }
    if (!self || m_ended)
        co_return;
    // The channel is joined before the rows are read, so no change between the two is lost;
    // changes that arrive during the read wait in m_pending.
    std::vector<Json> rows;
    try {
        rows = co_await m_client.select(TableQuery(m_options.table).eq(m_options.filterColumn, m_options.filterValue));
    } catch (const std::exception& error) {
        if (self)
            end(QStringLiteral("The rows could not be read: ") + describeError(error));
        co_return;
    }
    if (!self || m_ended)
        co_return;
    m_rows = std::move(rows);
    reindex();
    m_loaded = true;
    // A row inserted during the read can be both in the result and in a waiting change; with a
    // key, apply() replaces it instead of adding it twice.
    for (const Json& change : std::exchange(m_pending, {}))
        apply(change);
    Q_EMIT rowsArrived(m_rows);
    // A receiver of the first signal may have cancelled or deleted the stream.
    if (!self || m_ended)
        co_return;
    Q_EMIT rowsChanged(m_rows);
}

void RowStream::onChange(const Json& change)
{
    if (m_ended)
        return;
    if (!m_loaded) {
        m_pending.push_back(change);
        return;
    }
    QPointer<RowStream> self(this);
    std::vector<Json> brought;
    if (std::optional<Json> row = apply(change))
        brought.push_back(std::move(*row));
    // Emitted for a removal too, then with an empty list.
    Q_EMIT rowsArrived(brought);
    if (!self || m_ended)
        return;
    Q_EMIT rowsChanged(m_rows);
}

// Joins the key columns' JSON forms: id 1 and name "x" give 1, the separator, "x" in quotes, and
// the separator. The quotes keep the number 1 apart from the text "1". A row that lacks a key
// column has no key.
std::optional<std::string> RowStream::keyOf(const Json& row) const
{
    if (m_keyNames.empty())
        return std::nullopt;
    std::string key;
    for (const std::string& name : m_keyNames) {
        const auto it = row.find(name);
        if (it == row.end())
            return std::nullopt;
        // Control characters are escaped in the dump, so the separator cannot occur inside a value.
        key += it->dump();
        key += '\x1f';
    }
    return key;
}

// Rows without a key get no entry. If two rows share a key, the first keeps it, because emplace
// does not overwrite.
void RowStream::reindex()
{
    m_index.clear();
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        if (std::optional<std::string> key = keyOf(m_rows[index]))
            m_index.emplace(std::move(*key), index);
    }
}

void RowStream::eraseAt(std::size_t index)
{
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
    // Rows leave the set rarely; the positions after the gap are simply counted again.
    reindex();
}

bool RowStream::matchesFilter(const Json& row) const
{
    return columnText(row, m_options.filterColumn) == m_options.filterValue;
}

// Brings one change into the set and returns the row that was added or replaced, or nothing if a
// row left or the change was ignored.
std::optional<Json> RowStream::apply(const Json& change)
{
    const QString type = jsonStringOr(change, "type", {});
    Json record = jsonMemberOr(change, "record", Json::object());
    const Json oldRecord = jsonMemberOr(change, "old_record", Json::object());
    // A change of the service always names its rows as objects; anything else says nothing.
    if (!record.is_object() || !oldRecord.is_object())
        return std::nullopt;
    const bool deleted = type == QLatin1String("DELETE");
    if (!deleted && type != QLatin1String("INSERT") && type != QLatin1String("UPDATE"))
        return std::nullopt;
    // A deletion describes its row in old_record, so the key is taken from there.
    const std::optional<std::string> key = keyOf(deleted ? oldRecord : record);
    const auto existing = key ? m_index.find(*key) : m_index.end();
    // A deleted row, or one updated out of the filter, leaves the set.
    if (deleted || !matchesFilter(record)) {
        if (existing != m_index.end())
            eraseAt(existing->second);
        return std::nullopt;
    }
    if (existing != m_index.end()) {
        // Replaced in place: the row keeps its position and the index stays valid.
        m_rows[existing->second] = record;
    } else {
        // The size before the push is the new row's position. A row without a key is appended but
        // cannot be found by later changes.
        if (key)
            m_index.emplace(*key, m_rows.size());
        m_rows.push_back(record);
    }
    return record;
}

void RowStream::end(const QString& message)
{
    if (m_ended)
        return;
    // Cancelled before the signal, so a receiver sees an ended stream and may delete it; no member
    // is touched afterwards.
    cancel();
    Q_EMIT failed(message);
}

}  // namespace orsel
