// The REST service of the test backend: table reads with the service's filter grammar and
// remote procedures registered by the tests.
#include "test_backend.h"

#include <algorithm>

namespace orsel::test {
namespace {

// Only the code and message vary. The details and hint members are sent as JSON null rather than
// left out, so a client reading them finds them present.
QByteArray restError(const QString& code, const QString& message)
{
    return toJsonBytes(Json{
        {"code", code.toStdString()}, {"details", nullptr}, {"hint", nullptr}, {"message", message.toStdString()}});
}

// Parses "(a,"b,c","d\"e")" into its items; none when the list is malformed.
std::optional<QStringList> parseInList(const QString& text)
{
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList items;
    qsizetype i = 0;
    // The bound is inclusive so that an empty item at the end still counts: "(a,)" gives "a" and
    // an empty item, and "()" gives a single empty item.
    while (i <= inner.size()) {
        QString item;
        if (i < inner.size() && inner[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < inner.size()) {
                const QChar c = inner[i++];
                // A backslash makes the next character literal, so an escaped quote joins the item
                // instead of closing it.
                if (c == QLatin1Char('\\') && i < inner.size()) {
                    item += inner[i++];
                } else if (c == QLatin1Char('"')) {
                    closed = true;
                    break;
                } else {
                    item += c;
                }
            }
            // After the closing quote only a comma or the end of the list may follow; `("a"b)` is
            // malformed, and so is a quote left open.
            if (!closed || (i < inner.size() && inner[i] != QLatin1Char(',')))
                return std::nullopt;
        } else {
            while (i < inner.size() && inner[i] != QLatin1Char(',')) {
                // Parentheses are accepted inside quotes only, so a bare item such as `a(b` spoils
                // the whole list.
                if (inner[i] == QLatin1Char('(') || inner[i] == QLatin1Char(')'))
                    return std::nullopt;
                item += inner[i++];
            }
        }
        items.append(item);
        ++i;  // the comma
    }
    return items;
}

}  // namespace

// Starts the table afresh, without rows or a policy, so setRowPolicy has to come after this call.
// Watchers are kept apart from the tables and stay registered. When a table of that name exists,
// they first hear of each old row as a removal; publishChange is not called for these.
void TestBackend::createTable(const QString& table, QStringList keyColumns)
{
    if (const auto old = m_tables.find(table); old != m_tables.end()) {
        // The old rows are moved out before any watcher runs, so a watcher that reads the table
        // finds it empty, and the loop walks a list that no watcher can change.
        const std::vector<Json> gone = std::move(old->second.rows);
        old->second.rows.clear();
        old->second.positions.clear();
        for (const Json& row : gone)
            rowChanged(table, &row, nullptr);
    }
    m_tables[table] = Table{std::move(keyColumns), {}, {}, {}};
}

// The policy decides per caller and row what a REST read returns; rows(), row() and forEachRow()
// ignore it. Naming an unknown table here creates one without key columns.
void TestBackend::setRowPolicy(const QString& table, RowPolicy policy)
{
    m_tables[table].policy = std::move(policy);
}

// Watchers add up and are called in the order of registration. Rows already in the table are not
// replayed to a new one.
void TestBackend::watchRows(const QString& table, RowWatcher watcher)
{
    m_rowWatchers[table].push_back(std::move(watcher));
}

// An insert passes null for before, a removal passes null for after, and an update passes both.
// The pointers are good only during the call, so a watcher that keeps a row must copy it. A
// watcher must not register another for the same table from inside the call, as that may move the
// vector being walked.
void TestBackend::rowChanged(const QString& table, const Json* before, const Json* after)
{
    const auto watchers = m_rowWatchers.find(table);
    if (watchers == m_rowWatchers.end())
        return;
    for (const RowWatcher& watcher : watchers->second)
        watcher(before, after);
}

// Only the key columns are compared, so the key may be a whole row. A key column absent from
// either side means no match, while a table without key columns matches on any row.
bool TestBackend::keyMatches(const Table& table, const Json& row, const Json& key) const
{
    for (const QString& column : table.keyColumns) {
        const std::string name = column.toStdString();
        if (!row.contains(name) || !key.contains(name) || row.at(name) != key.at(name))
            return false;
    }
    return true;
}

// Builds the index entry for a row or key. Values "a" and "bc" give "1:a2:bc", while "ab" and "c"
// give "2:ab1:c". There is none when a key column is absent or not text, and such rows are found
// by scanning instead.
std::optional<std::string> TestBackend::textKey(const Table& table, const Json& row)
{
    if (!row.is_object())
        return std::nullopt;
    std::string key;
    for (const QString& column : table.keyColumns) {
        const auto value = row.find(column.toStdString());
        if (value == row.end() || !value->is_string())
            return std::nullopt;
        // Each value with its length first, so that no two keys run together into one text.
        const auto& text = value->get_ref<const std::string&>();
        key += std::to_string(text.size()) + ':' + text;
    }
    return key;
}

// Returns the first matching row's place in the vector. The result holds only until rows are
// removed, since a removal shifts the rows behind it.
std::optional<std::size_t> TestBackend::positionOf(const Table& table, const Json& key) const
{
    // Text never equals another kind of value, so a text key meets only the rows in the index.
    if (const std::optional<std::string> text = textKey(table, key)) {
        const auto it = table.positions.find(*text);
        return it == table.positions.end() ? std::nullopt : std::optional(it->second);
    }
    // Reached when the key has no text form, for example {"id": 7}; the rows are then compared one
    // by one.
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        if (keyMatches(table, table.rows[i], key))
            return i;
    }
    return std::nullopt;
}

// Rebuilds the whole index, which is needed whenever rows shift or a key text changes. Rows
// without a text key get no entry.
void TestBackend::reindex(Table& table)
{
    table.positions.clear();
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        // The first of two rows with one key is the one a lookup finds, as reading in order would.
        if (std::optional<std::string> text = textKey(table, table.rows[i]))
            table.positions.emplace(std::move(*text), i);
    }
}

// Replaces the row with the same key or appends a new one. A replacement is complete: columns
// absent from the new row are gone afterwards, unlike in updateRow.
void TestBackend::upsertRow(const QString& table, Json row)
{
    // An unknown table is created here without key columns. Object rows then all share one key and
    // each upsert replaces the last, so createTable must come first to hold several rows.
    Table& target = m_tables[table];
    if (const std::optional<std::size_t> position = positionOf(target, row)) {
        // The index needs no change, because a row found by its key has the same key values as the
        // new one.
        const Json before = std::exchange(target.rows[*position], row);
        rowChanged(table, &before, &row);
        // The new row is passed twice, so the previous values reach the row watchers but not
        // publishChange.
        publishChange(table, QStringLiteral("UPDATE"), row, row);
        return;
    }
    // The entry is made before the append because the current size is the place the row will take:
    // with three rows stored, the new one gets position 3.
    if (std::optional<std::string> text = textKey(target, row))
        target.positions.emplace(std::move(*text), target.rows.size());
    target.rows.push_back(row);
    rowChanged(table, nullptr, &row);
    publishChange(table, QStringLiteral("INSERT"), row, Json::object());
}

// Merges the changes into the first row with this key and leaves its other columns alone. Without
// a match it returns false and notifies nobody.
bool TestBackend::updateRow(const QString& table, const Json& key, const Json& changes)
{
    Table& target = m_tables[table];
    const std::optional<std::size_t> position = positionOf(target, key);
    if (!position)
        return false;
    Json& existing = target.rows[*position];
    // The reference points into the table, so the old state has to be copied before the merge
    // overwrites it.
    const Json before = existing;
    for (const auto& [column, value] : changes.items())
        existing[column] = value;
    // Watchers get a copy, since one that changes the table could leave the reference dangling.
    const Json row = existing;
    // The changes may touch key columns. The index is rebuilt only when the key text differs, or
    // when the row gains or loses one.
    if (textKey(target, before) != textKey(target, row))
        reindex(target);
    rowChanged(table, &before, &row);
    publishChange(table, QStringLiteral("UPDATE"), row, row);
    return true;
}

bool TestBackend::deleteRow(const QString& table, const Json& key)
{
    Table& target = m_tables[table];
    const std::optional<std::size_t> position = positionOf(target, key);
    if (!position)
        return false;
    // Copied out because the erase destroys the stored row, while the watchers and publishChange
    // still need its values.
    const Json row = target.rows[*position];
    target.rows.erase(target.rows.begin() + static_cast<std::ptrdiff_t>(*position));
    // Rows behind the gap move down by one, so after removing position 1 of four the old 2 and 3
    // are 1 and 2. This precedes the notifications so that a watcher can already look rows up.
    reindex(target);
    rowChanged(table, &row, nullptr);
    publishChange(table, QStringLiteral("DELETE"), Json::object(), row);
    return true;
}

// Returns a copy that later changes do not affect; an unknown table gives an empty list and is not
// created.
std::vector<Json> TestBackend::rows(const QString& table) const
{
    const auto it = m_tables.find(table);
    return it == m_tables.end() ? std::vector<Json>() : it->second.rows;
}

std::optional<Json> TestBackend::row(const QString& table, const Json& key) const
{
    const auto it = m_tables.find(table);
    if (it == m_tables.end())
        return std::nullopt;
    const std::optional<std::size_t> position = positionOf(it->second, key);
    return position ? std::optional(it->second.rows[*position]) : std::nullopt;
}

// Visits the stored rows without copying them, so the visitor must not add or remove rows of this
// table.
void TestBackend::forEachRow(const QString& table, const std::function<void(const Json&)>& visit) const
{
    const auto it = m_tables.find(table);
    if (it == m_tables.end())
        return;
    for (const Json& row : it->second.rows)
        visit(row);
}

// Refused tokens are answered with 401 before any routing. Otherwise the user id, which may be
// none, goes on to the procedure or the row policy.
void TestBackend::handleRest(const TestHttpRequest& request, const TestHttpResponder& responder)
{
    const TokenCheck caller = bearerUser(request);
    if (caller.refusal == TokenRefusal::expired) {
        responder.send(401, restError(QStringLiteral("PGRST303"), QStringLiteral("JWT expired")));
        return;
    }
    if (caller.refusal == TokenRefusal::userGone) {
        responder.send(401, restError(QStringLiteral("PGRST301"), kUserGoneMessage));
        return;
    }
    const std::optional<QString>& userId = caller.userId;
    const QString resource = request.path.mid(9);
    if (resource.startsWith(QLatin1String("rpc/")) && request.method == "POST") {
        const QString name = resource.mid(4);
        const auto it = m_procedures.find(name);
        if (it == m_procedures.end()) {
            responder.send(404,
                           restError(QStringLiteral("PGRST202"), QStringLiteral("Could not find the function public.") +
                                                                     name + QStringLiteral(" in the schema cache")));
            return;
        }
        // An empty body stands for no parameters. A body that parses but is not an object, such as
        // [1], is refused like unreadable JSON.
        const std::optional<Json> params = request.body.isEmpty() ? Json::object() : parseJson(request.body);
        if (!params || !params->is_object()) {
            responder.send(400, restError(QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json")));
            return;
        }
        // A procedure reports an expected error by throwing TestBackendFailure, which carries the
        // status, code and message of the answer. Other exceptions are not caught here.
        try {
            // The copy keeps the callable alive even if the procedure registers another under its
            // own name while running.
            const ProcedureHandler handler = it->second;
            const Json result = handler(*this, ProcedureCall{name, *params, userId});
            // JSON null means that there is no result and gives 204 with an empty body.
            if (result.is_null())
                responder.send(204, QByteArray());
            else
                responder.send(200, toJsonBytes(result));
        } catch (const TestBackendFailure& failure) {
            responder.send(failure.status, restError(failure.code, failure.message));
        }
        return;
    }
    // A GET on "rpc/name" contains a slash and therefore falls through to the 405, as does a POST
    // to a table.
    if (request.method == "GET" && !resource.contains(QLatin1Char('/'))) {
        handleTableRead(resource, request, responder, userId);
        return;
    }
    responder.send(405, restError(QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method")));
}

// Works in a fixed order: row policy, then sorting and filters as the query lists them, then the
// limit, and the choice of columns last.
void TestBackend::handleTableRead(const QString& tableName, const TestHttpRequest& request,
                                  const TestHttpResponder& responder, const std::optional<QString>& userId)
{
    const auto tableIt = m_tables.find(tableName);
    if (tableIt == m_tables.end()) {
        responder.send(404, restError(QStringLiteral("42P01"), QStringLiteral("relation \"public.") + tableName +
                                                                   QStringLiteral("\" does not exist")));
        return;
    }
    const Table& table = tableIt->second;
    std::vector<Json> result;
    // Rows the policy hides are left out silently, so the caller cannot tell them from rows that
    // do not exist.
    for (const Json& row : table.rows) {
        if (!table.policy || table.policy(userId, row))
            result.push_back(row);
    }
    QStringList columns{QStringLiteral("*")};
    std::optional<int> limit;
    // Every parameter other than select, limit and order is taken as a filter on the column it
    // names, and all filters must hold. Select and limit are only remembered here, so their place
    // in the query does not matter.
    for (const auto& [key, value] : request.query) {
        if (key == QLatin1String("select")) {
            columns = value.split(QLatin1Char(','));
            for (QString& column : columns)
                column = column.trimmed();
            continue;
        }
        if (key == QLatin1String("limit")) {
            limit = value.toInt();
            continue;
        }
        if (key == QLatin1String("order")) {
            const QStringList parts = value.split(QLatin1Char('.'));
            const QString column = parts.value(0);
            const bool descending = parts.contains(QStringLiteral("desc"));
            // Without an explicit choice, nulls come last when ascending and first when
            // descending.
            const bool nullsLast = parts.contains(QStringLiteral("nullslast")) ||
                                   (!descending && !parts.contains(QStringLiteral("nullsfirst")));
            // The sort is stable, so rows with equal values keep their earlier order.
            std::stable_sort(result.begin(), result.end(), [&](const Json& a, const Json& b) {
                const std::string name = column.toStdString();
                const bool aNull = !a.contains(name) || a.at(name).is_null();
                const bool bNull = !b.contains(name) || b.at(name).is_null();
                // An absent column counts as null. Two nulls are equal, which gives false both
                // ways as the sort requires; with one null, nullsLast puts the row that has a
                // value first.
                if (aNull || bNull)
                    return aNull != bNull && (nullsLast ? bNull : aNull);
                return descending ? b.at(name) < a.at(name) : a.at(name) < b.at(name);
            });
            continue;
        }
        std::function<bool(const QString&)> test;
        if (value.startsWith(QLatin1String("eq."))) {
            const QString wanted = value.mid(3);
            test = [wanted](const QString& text) { return text == wanted; };
        } else if (value.startsWith(QLatin1String("in."))) {
            const auto items = parseInList(value.mid(3));
            if (!items) {
                responder.send(400, restError(QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse filter (") +
                                                                              value + QStringLiteral(")\"")));
                return;
            }
            test = [items](const QString& text) { return items->contains(text); };
        } else {
            responder.send(400, restError(QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse filter (") +
                                                                          value + QStringLiteral(")\"")));
            return;
        }
        // An absent or null column matches no filter, not even "eq.null". Values are compared as
        // text.
        std::erase_if(result, [&](const Json& row) {
            return !row.contains(key.toStdString()) || row.at(key.toStdString()).is_null() ||
                   !test(columnText(row, key));
        });
    }
    if (limit && static_cast<int>(result.size()) > *limit)
        result.resize(static_cast<size_t>(*limit));
    Json answer = Json::array();
    for (const Json& row : result) {
        if (columns == QStringList{QStringLiteral("*")}) {
            answer.push_back(row);
            continue;
        }
        Json projected = Json::object();
        for (const QString& column : columns) {
            const std::string name = column.toStdString();
            // A requested column that the row lacks is returned as null instead of failing the
            // read.
            projected[name] = row.contains(name) ? row.at(name) : Json(nullptr);
        }
        answer.push_back(projected);
    }
    responder.send(200, toJsonBytes(answer));
}

}  // namespace orsel::test
