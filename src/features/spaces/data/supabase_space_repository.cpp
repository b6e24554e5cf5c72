/*
 * Reads and changes the user's spaces through the backend client. loadSpaces joins four answers by
 * space id: memberships and spaces come from tables and have to succeed, while counts and members
 * come from procedures and have fallbacks. The procedures that change something go through call,
 * which turns database errors into SpaceFailure. Answers are checked for their shape as they are
 * read, and a wrong one raises BackendProtocolError. The membership stream carries no data to the
 * caller, just the news that a reload is due.
 */
#include "features/spaces/data/supabase_space_repository.h"

#include "core/async/mapped_failure.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/backend/row_stream.h"
#include "core/backend/table_query.h"
#include "core/log/debug_log.h"
#include "core/util/app_failure.h"
#include "features/spaces/domain/space_failure.h"

#include <algorithm>
#include <cmath>

namespace orsel {
namespace {

// Replaces a PostgrestError by a SpaceFailure with the same message. With no other handler here,
// any other exception leaves unchanged.
[[noreturn]] void rethrowMapped(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestError& failure) {
        throw SpaceFailure(failure.message());
    }
}

// The error names both the row and the key, as in: A spaces row without a text "name".
QString requiredText(const Json& row, const char* key, const QString& what)
{
    const std::optional<QString> value = jsonString(row, key);
    if (!value)
        throw BackendProtocolError(what + QStringLiteral(" without a text \"") + QLatin1String(key) +
                                   QStringLiteral("\""));
    return *value;
}

// One procedure answer as rows: a list of objects, a single object as one row, anything else as
// no rows. An element that is not an object makes the answer malformed.
std::vector<Json> rpcRows(const Json& answer, const QString& procedure)
{
    if (answer.is_object())
        return {answer};
    if (!answer.is_array())
        return {};
    std::vector<Json> rows;
    for (const Json& element : answer) {
        if (!element.is_object())
            throw BackendProtocolError(procedure + QStringLiteral(" answered a row that is not an object"));
        rows.push_back(element);
    }
    return rows;
}

}  // namespace

SupabaseSpaceRepository::SupabaseSpaceRepository(BackendClient& client) : m_client(client) {}

// Used by the procedures whose refusal the user's action has to report. The loading methods call
// the client directly, so their errors are not mapped.
QCoro::Task<Json> SupabaseSpaceRepository::call(QString procedure, std::optional<Json> params)
{
    return withMappedFailure(m_client.rpc(std::move(procedure), std::move(params)), rethrowMapped);
}

QCoro::Task<QList<SharedSpace>> SupabaseSpaceRepository::loadSpaces(SpaceListRequest request)
{
    TableQuery membershipQuery(QStringLiteral("space_members"));
    membershipQuery.select(QStringLiteral("space_id,role")).eq(QStringLiteral("user_id"), request.userId);
    const std::vector<Json> membershipRows = co_await m_client.select(std::move(membershipQuery));
    // A user without memberships is spared the three further requests, and the id filter below is
    // never built from an empty list.
    if (membershipRows.empty())
        co_return QList<SharedSpace>();

    std::vector<Membership> memberships;
    QStringList spaceIds;
    QHash<QString, QString> roles;
    for (const Json& row : membershipRows) {
        const QString spaceId = requiredText(row, "space_id", QStringLiteral("A space_members row"));
        const QString role = requiredText(row, "role", QStringLiteral("A space_members row"));
        memberships.push_back({spaceId, role});
        // Each id enters the filter once. Should a space appear in two rows, the later role
        // replaces the earlier one in the lookup.
        if (!spaceIds.contains(spaceId))
            spaceIds << spaceId;
        roles.insert(spaceId, role);
    }

    TableQuery spaceQuery(QStringLiteral("spaces"));
    spaceQuery.select(QStringLiteral("id,name,is_personal"))
        .in(QStringLiteral("id"), spaceIds)
        .order(QStringLiteral("created_at"), true, true);
    const std::vector<Json> spaceRows = co_await m_client.select(std::move(spaceQuery));

    const QHash<QString, int> counts = co_await loadNewMemoCounts();
    // The memberships are handed over for the fallback list and must not be used here afterwards.
    const QHash<QString, QList<SpaceMember>> members = co_await loadMembers(std::move(memberships), request);

    QList<SharedSpace> personal;
    QList<SharedSpace> shared;
    for (const Json& row : spaceRows) {
        const QString id = requiredText(row, "id", QStringLiteral("A spaces row"));
        const QString name = requiredText(row, "name", QStringLiteral("A spaces row"));
        const auto personalFlag = row.find("is_personal");
        // A missing or null flag counts as not personal; a value of another type fails the whole
        // load.
        if (personalFlag != row.end() && !personalFlag->is_null() && !personalFlag->is_boolean())
            throw BackendProtocolError(QStringLiteral("A spaces row with a non-boolean \"is_personal\""));
        const bool isPersonal = personalFlag != row.end() && personalFlag->is_boolean() && personalFlag->get<bool>();
        // The lookups fill gaps with defaults: the role member, a count of 0 and an empty member
        // list.
        SharedSpace space(
            {id, name, roles.value(id, QStringLiteral("member")), counts.value(id, 0), members.value(id), isPersonal});
        (isPersonal ? personal : shared).append(std::move(space));
    }
    // Each group keeps the query's order. Rows A (shared), P (personal), B (shared) become P, A,
    // B, so SpaceController's fallback to the first space lands on the personal one when there is
    // one.
    co_return personal + shared;
}

QCoro::Task<QHash<QString, int>> SupabaseSpaceRepository::loadNewMemoCounts()
{
    QHash<QString, int> counts;
    try {
        const Json answer = co_await m_client.rpc(QStringLiteral("get_my_space_new_memo_counts"));
        for (const Json& row : rpcRows(answer, QStringLiteral("get_my_space_new_memo_counts"))) {
            const QString spaceId = requiredText(row, "space_id", QStringLiteral("A new-memo count row"));
            const std::optional<double> count = jsonNumber(row, "new_memo_count");
            // NaN and infinity are refused here, because the clamp below could not turn NaN into a
            // number that fits an int.
            if (!count || !std::isfinite(*count))
                throw BackendProtocolError(QStringLiteral("A new-memo count row without a number"));
            // Clamped before the cast, since converting a double outside the range of int is
            // undefined. A count of 3.7 becomes 3, and 5e12 becomes 1000000000.
            counts.insert(spaceId, static_cast<int>(std::trunc(std::clamp(*count, -1e9, 1e9))));
        }
    } catch (const BackendClosedError&) {
        // A closed client ends the whole load instead of passing for a list without counts.
        throw;
    } catch (const std::exception& error) {
        // The counts only decorate the list: without them every space shows 0.
        debugLine(QStringLiteral("New memo counts could not be loaded: ") + describeError(error));
        // Rows read before the failure are dropped too, so the counts are either complete or all
        // absent.
        counts.clear();
    }
    co_return counts;
}

QCoro::Task<QHash<QString, QList<SpaceMember>>>
SupabaseSpaceRepository::loadMembers(std::vector<Membership> memberships, SpaceListRequest request)
{
    QHash<QString, QList<SpaceMember>> members;
    try {
        const Json answer = co_await m_client.rpc(QStringLiteral("get_my_space_members"));
        for (const Json& row : rpcRows(answer, QStringLiteral("get_my_space_members"))) {
            const QString what = QStringLiteral("A space member row");
            const QString spaceId = requiredText(row, "space_id", what);
            // The first row of a space creates its list, and later rows are appended in the order
            // of the answer.
            members[spaceId].append(SpaceMember(requiredText(row, "user_id", what),
                                                requiredText(row, "display_name", what),
                                                requiredText(row, "role", what)));
        }
        co_return members;
    } catch (const BackendClosedError&) {
        throw;
    } catch (const std::exception& error) {
        // A failed or malformed member list falls back to the user alone in each space.
        debugLine(QStringLiteral("Space members could not be loaded: ") + describeError(error));
    }
    // Lists filled before the failure are discarded, so real members and the fallback do not mix.
    members.clear();
    // The fallback needs no further request: a user who is in spaces A and B appears in both,
    // under the display name from the request and with the role of each membership.
    for (const Membership& membership : memberships)
        members[membership.spaceId].append(SpaceMember(request.userId, request.displayName, membership.role));
    co_return members;
}

QCoro::Task<CreatedSpace> SupabaseSpaceRepository::createSpace(QString name)
{
    std::optional<Json> params = Json{{"p_name", name.toStdString()}};
    const Json answer = co_await call(QStringLiteral("create_space"), std::move(params));
    // This check and the required fields below run after the procedure has answered, so a protocol
    // error does not mean that no space was made.
    if (!answer.is_object())
        throw BackendProtocolError(QStringLiteral("create_space did not answer an object"));
    co_return CreatedSpace{requiredText(answer, "space_id", QStringLiteral("The create_space answer")),
                           requiredText(answer, "invite_code", QStringLiteral("The create_space answer"))};
}

QCoro::Task<QString> SupabaseSpaceRepository::joinSpace(QString inviteCode)
{
    std::optional<Json> params = Json{{"p_invite_code", inviteCode.toStdString()}};
    const Json answer = co_await call(QStringLiteral("join_space"), std::move(params));
    // The answer is a bare JSON string and not an object with a field. The check comes before get,
    // so another kind of value raises the protocol error used elsewhere here.
    if (!answer.is_string())
        throw BackendProtocolError(QStringLiteral("join_space did not answer a text id"));
    co_return QString::fromStdString(answer.get<std::string>());
}

QCoro::Task<> SupabaseSpaceRepository::leaveSpace(QString spaceId)
{
    std::optional<Json> params = Json{{"p_space_id", spaceId.toStdString()}};
    // The answer is ignored: finishing without an exception is the success.
    co_await call(QStringLiteral("leave_space"), std::move(params));
}

QCoro::Task<QString> SupabaseSpaceRepository::rotateInviteCode(QString spaceId)
{
    std::optional<Json> params = Json{{"p_space_id", spaceId.toStdString()}};
    const Json answer = co_await call(QStringLiteral("rotate_invite_code"), std::move(params));
    // The new code is required, so an answer without it fails rather than giving the caller an
    // empty code.
    co_return requiredText(answer, "invite_code", QStringLiteral("The rotate_invite_code answer"));
}

QCoro::Task<> SupabaseSpaceRepository::ensurePersonalSpace()
{
    // The procedure takes no parameters. SpaceController calls this on each start, before the
    // first list is loaded, and stops the start if it throws.
    co_await call(QStringLiteral("ensure_personal_space"), std::nullopt);
}

std::unique_ptr<QObject> SupabaseSpaceRepository::watchMemberships(QString userId, std::function<void()> onChange,
                                                                   std::function<void(const QString&)> onError)
{
    // Watches the table that loadSpaces reads first. A change in the spaces table alone, such as a
    // new name, does not come through this stream.
    RowStreamOptions streamOptions{QStringLiteral("space_members"),
                                   {QStringLiteral("space_id"), QStringLiteral("user_id")},
                                   QStringLiteral("user_id"),
                                   std::move(userId)};
    std::unique_ptr<RowStream> stream = m_client.streamRows(std::move(streamOptions));
    // Only the fact of a change matters: the list is read again in full.
    QObject::connect(stream.get(), &RowStream::rowsChanged, stream.get(),
                     [onChange = std::move(onChange)](const std::vector<Json>&) { onChange(); });
    // Both connections have the stream as sender and context, so destroying the returned object
    // ends the callbacks. The caller has to keep it for as long as it wants to be told.
    QObject::connect(stream.get(), &RowStream::failed, stream.get(), std::move(onError));
    return stream;
}

}  // namespace orsel
