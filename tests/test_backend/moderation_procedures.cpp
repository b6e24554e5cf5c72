/*
 * Registers the procedures by which a caller reports a user or a memo, blocks or unblocks another
 * user, and lists their own blocks. Each handler takes the caller from callerOf before it reads
 * any parameter, and bad input is refused by throwing TestBackendFailure. Reports are only written
 * here, while the user_blocks rows that block_user writes are the ones unblock_user deletes and
 * get_my_blocked_users reads. Blocking also removes rows from space_members, and unblocking does
 * not bring them back.
 */
#include "account_procedures.h"

#include "core/util/uuid.h"
#include "test_backend.h"

#include <QDateTime>

namespace orsel::test {
namespace {

// reasonParam accepts exactly these spellings, case included, so a new reason has to be added here
// before a report can carry it.
const QStringList kReasons{QStringLiteral("inappropriate"), QStringLiteral("harassment"), QStringLiteral("illegal"),
                           QStringLiteral("other")};

// A missing p_details takes the null default, so leaving it out and sending null store the same
// thing. An empty string passes unchanged, while a number or an object is refused.
Json detailsParam(const ProcedureCall& call)
{
    const Json details = call.params.value("p_details", Json());
    if (!details.is_null() && !details.is_string())
        throw TestBackendFailure{QStringLiteral("22023"), QStringLiteral("p_details must be text or null")};
    return details;
}

std::string reasonParam(const ProcedureCall& call)
{
    const Json reason = call.params.value("p_reason", Json());
    // The type is tested first because get<std::string>() throws a Json type error on anything but
    // a string, and a missing reason is null here. The caller gets 22023 in both cases.
    if (!reason.is_string() || !kReasons.contains(QString::fromStdString(reason.get<std::string>())))
        throw TestBackendFailure{QStringLiteral("22023"), QStringLiteral("invalid report reason")};
    return reason.get<std::string>();
}

}  // namespace

void AccountContract::installModerationProcedures()
{
    m_backend.registerProcedure(
        QStringLiteral("report_user"), [](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            // The braced row is built before upsertRow is entered, so a refused parameter throws
            // while the table is still untouched. Each call makes its own id, so reporting the
            // same user twice gives two different ids.
            backend.upsertRow(QStringLiteral("user_reports"),
                              {{"id", newUuidV4().toStdString()},
                               {"reporter_id", userId.toStdString()},
                               {"space_id", textParam(call, "p_space_id").toStdString()},
                               {"reported_user_id", textParam(call, "p_reported_user_id").toStdString()},
                               {"reason", reasonParam(call)},
                               {"details", detailsParam(call)}});
            return nullptr;
        });
    m_backend.registerProcedure(
        QStringLiteral("report_memo"), [](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            backend.upsertRow(QStringLiteral("memo_reports"), {{"id", newUuidV4().toStdString()},
                                                               {"reporter_id", userId.toStdString()},
                                                               {"memo_id", textParam(call, "p_memo_id").toStdString()},
                                                               {"reason", reasonParam(call)},
                                                               {"details", detailsParam(call)}});
            return nullptr;
        });
    m_backend.registerProcedure(
        QStringLiteral("block_user"), [this](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            const QString blocked = textParam(call, "p_blocked_user_id");
            // This has to come before the loop: if blocked were the caller, isMember would hold
            // for each of the caller's own spaces and they would leave every shared one.
            if (blocked == userId)
                throw TestBackendFailure{QStringLiteral("P0001"), QStringLiteral("cannot block yourself")};
            // The blocker leaves every shared space the two are in together.
            for (const Json& row : backend.rows(QStringLiteral("space_members"))) {
                const QString spaceId = QString::fromStdString(row.value("space_id", ""));
                // Goes on only with the caller's own membership rows, and only where the blocked
                // user is a member too. With the caller in A and B and the blocked user in B and
                // C, only B gets past this.
                if (row.value("user_id", "") != userId.toStdString() || !isMember(spaceId, blocked))
                    continue;
                const std::optional<Json> shared = space(spaceId);
                // Personal spaces keep their membership row. A space row without is_personal
                // counts as shared.
                if (shared && !shared->value("is_personal", false))
                    backend.deleteRow(QStringLiteral("space_members"),
                                      {{"space_id", spaceId.toStdString()}, {"user_id", userId.toStdString()}});
            }
            backend.upsertRow(
                QStringLiteral("user_blocks"),
                {{"blocker_id", userId.toStdString()},
                 {"blocked_user_id", blocked.toStdString()},
                 {"blocked_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
            return nullptr;
        });
    m_backend.registerProcedure(
        QStringLiteral("unblock_user"), [](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            // The key names the caller as blocker, so this lifts only a block the caller made, not
            // one the other user made against them.
            backend.deleteRow(QStringLiteral("user_blocks"),
                              {{"blocker_id", userId.toStdString()},
                               {"blocked_user_id", textParam(call, "p_blocked_user_id").toStdString()}});
            return nullptr;
        });
    m_backend.registerProcedure(
        QStringLiteral("get_my_blocked_users"), [this](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            Json rows = Json::array();
            for (const Json& row : backend.rows(QStringLiteral("user_blocks"))) {
                if (row.value("blocker_id", "") != userId.toStdString())
                    continue;
                const QString blocked = QString::fromStdString(row.value("blocked_user_id", ""));
                const std::optional<QString> name = metadataNameOf(blocked);
                // A user without a name is listed with null rather than left out. Both arms are
                // wrapped in Json because a string and nullptr have no common type.
                rows.push_back({{"user_id", blocked.toStdString()},
                                {"display_name", name ? Json(name->toStdString()) : Json(nullptr)},
                                {"blocked_at", row.value("blocked_at", "")}});
            }
            return rows;
        });
}

}  // namespace orsel::test
