#include "core/backend/row_stream.h"

#include "core/async/start_without_waiting.h"
#include "core/backend/backend_client.h"
#include "core/backend/realtime_channel.h"
#include "core/backend/realtime_client.h"
#include "core/util/app_failure.h"
#include "core/util/uuid.h"

#include <algorithm>

namespace orsel {
namespace {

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
    m_channel = realtime.channel(QStringLiteral("rows:") + m_options.table + QLatin1Char(':') + newUuidV4(), false);
    const QString filter = m_options.filterColumn + QStringLiteral("=eq.") + m_options.filterValue;
    m_channel->onPostgresChange(QStringLiteral("*"), m_options.schema, m_options.table, filter,
                                [this](const Json& change) { onChange(change); });
    connect(m_channel, &RealtimeChannel::failed, this, &RowStream::end);
    startWithoutWaiting(start(), QStringLiteral("Row stream could not start: "));
}

RowStream::~RowStream()
{
    cancel();
}

void RowStream::cancel()
{
    m_ended = true;
    if (m_channel && m_realtime) {
        m_channel->disconnect(this);
        startWithoutWaiting(m_realtime->removeChannel(m_channel),
                            QStringLiteral("Row stream channel removal failed: "));
    }
    m_channel.clear();
}

QCoro::Task<> RowStream::start()
{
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
    m_loaded = true;
    for (const Json& change : std::exchange(m_pending, {}))
        apply(change);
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
    apply(change);
    Q_EMIT rowsChanged(m_rows);
}

bool RowStream::sameKey(const Json& a, const Json& b) const
{
    for (const QString& column : m_options.keyColumns) {
        const std::string name = column.toStdString();
        if (!a.contains(name) || !b.contains(name) || a.at(name) != b.at(name))
            return false;
    }
    return !m_options.keyColumns.isEmpty();
}

bool RowStream::matchesFilter(const Json& row) const
{
    return columnText(row, m_options.filterColumn) == m_options.filterValue;
}

void RowStream::apply(const Json& change)
{
    const QString type = jsonStringOr(change, "type", {});
    const Json record = jsonMemberOr(change, "record", Json::object());
    const Json oldRecord = jsonMemberOr(change, "old_record", Json::object());
    // A change of the service always names its rows as objects; anything else says nothing.
    if (!record.is_object() || !oldRecord.is_object())
        return;
    if (type == QLatin1String("DELETE")) {
        std::erase_if(m_rows, [&](const Json& row) { return sameKey(row, oldRecord); });
        return;
    }
    if (type != QLatin1String("INSERT") && type != QLatin1String("UPDATE"))
        return;
    const auto existing =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const Json& row) { return sameKey(row, record); });
    // A row updated out of the filter leaves the set.
    if (!matchesFilter(record)) {
        if (existing != m_rows.end())
            m_rows.erase(existing);
        return;
    }
    if (existing != m_rows.end())
        *existing = record;
    else
        m_rows.push_back(record);
}

void RowStream::end(const QString& message)
{
    if (m_ended)
        return;
    cancel();
    Q_EMIT failed(message);
}

}  // namespace orsel
