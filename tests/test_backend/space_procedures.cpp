/*
 * Registers the procedures that make, join and leave spaces, renew invite codes, and list members
 * and new-memo counts. The handlers work on the tables spaces and space_members and read them
 * again at each call, so what one call changes the next one sees. Where a handler can refuse, it
 * does so before it writes, by throwing TestBackendFailure, so a refused call leaves the tables as
 * they were.
 */
#include "account_procedures.h"

#include "test_backend.h"

namespace orsel::test {

void AccountContract::installSpaceProcedures()
{
    m_backend.registerProcedure(
        QStringLiteral("ensure_personal_space"), [this](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            // Looks for a personal space the caller already owns and returns its id, so calling
            // this repeatedly does not add a second one. addSpace is reached only when the scan
            // finds none.
            for (const Json& row : backend.rows(QStringLiteral("spaces"))) {
                if (row.value("is_personal", false) && row.value("owner_id", "") == userId.toStdString())
                    return row.value("id", "");
            }
            return addSpace(QStringLiteral("나의 공간"), userId, true).toStdString();
        });
    m_backend.registerProcedure(
        QStringLiteral("create_space"), [this](TestBackend&, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            // Trimmed before the test, so a name of blanks alone is refused like an empty one, and
            // "  Home " becomes "Home".
            const QString name = textParam(call, "p_name").trimmed();
            if (name.isEmpty())
                throw TestBackendFailure{QStringLiteral("22023"), QStringLiteral("space name required")};
            const QString id = addSpace(name, userId);
            // The space has to exist before its code can be asked for by id. Each inner pair
            // starts with a string, which makes Json build an object here and not an array.
            return {{"space_id", id.toStdString()}, {"invite_code", inviteCode(id).toStdString()}};
        });
    m_backend.registerProcedure(
        QStringLiteral("join_space"), [this](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            // A typed " ab12 " is looked up as "AB12". The stored code is compared as it stands,
            // so codes must be stored in upper case to be found.
            const QString code = textParam(call, "p_invite_code").trimmed().toUpper();
            for (const Json& row : backend.rows(QStringLiteral("spaces"))) {
                // Personal spaces are passed over before their code is compared, so no code can
                // lead into one.
                if (row.value("is_personal", false) || QString::fromStdString(row.value("invite_code", "")) != code)
                    continue;
                const QString spaceId = QString::fromStdString(row.value("id", ""));
                // Asked before the limit, so a member who tries again in a full space hears that
                // they are already in it, not that it is full.
                if (isMember(spaceId, userId))
                    throw TestBackendFailure{QStringLiteral("P0001"), kAlreadyMember};
                // The count is taken before the caller is added: with a limit of 10, a space of 9
                // lets the caller in as the tenth and a space of 10 refuses.
                if (memberCount(spaceId) >= m_memberLimit)
                    throw TestBackendFailure{QStringLiteral("P0001"), kMemberLimitReached};
                addMember(spaceId, userId);
                return spaceId.toStdString();
            }
            throw TestBackendFailure{QStringLiteral("P0001"), kInvalidInviteCode};
        });
    m_backend.registerProcedure(
        QStringLiteral("leave_space"), [this](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            const QString spaceId = textParam(call, "p_space_id");
            const std::optional<Json> row = space(spaceId);
            // An unknown space and one the caller is not in get the same answer, so the reply does
            // not tell whether the id exists. Testing row first also makes the use of row-> below
            // valid.
            if (!row || !isMember(spaceId, userId))
                throw TestBackendFailure{QStringLiteral("P0001"), QStringLiteral("space not found")};
            if (row->value("is_personal", false))
                throw TestBackendFailure{QStringLiteral("P0001"), QStringLiteral("personal space cannot be left")};
            // The key holds both columns, so only the caller's membership goes; the other members
            // and the row in spaces are not touched here.
            backend.deleteRow(QStringLiteral("space_members"),
                              {{"space_id", spaceId.toStdString()}, {"user_id", userId.toStdString()}});
            return nullptr;
        });
    m_backend.registerProcedure(QStringLiteral("rotate_invite_code"),
                                [this](TestBackend& backend, const ProcedureCall& call) -> Json {
                                    const QString userId = callerOf(call);
                                    const QString spaceId = textParam(call, "p_space_id");
                                    // Tested before a new code is made, so a refused call leaves
                                    // the present code working.
                                    if (roleOf(spaceId, userId) != QStringLiteral("owner"))
                                        throw TestBackendFailure{QStringLiteral("P0001"), kOwnerRequired};
                                    const QString code = newInviteCode();
                                    // Replaces the only code the row holds, so join_space no
                                    // longer finds the old one. It comes before
                                    // announceInviteCode, which is given just the space id and not
                                    // the new code.
                                    backend.updateRow(QStringLiteral("spaces"), {{"id", spaceId.toStdString()}},
                                                      {{"invite_code", code.toStdString()}});
                                    announceInviteCode(spaceId);
                                    return {{"invite_code", code.toStdString()}};
                                });
    m_backend.registerProcedure(QStringLiteral("get_my_space_members"),
                                [this](TestBackend& backend, const ProcedureCall& call) -> Json {
                                    const QString userId = callerOf(call);
                                    Json rows = Json::array();
                                    for (const Json& row : backend.rows(QStringLiteral("space_members"))) {
                                        const QString spaceId = QString::fromStdString(row.value("space_id", ""));
                                        // The question is about the caller, not the row's own
                                        // user, so the result holds everyone in the caller's
                                        // spaces, the caller included. Someone who shares two
                                        // spaces with the caller appears twice, once for each.
                                        if (!isMember(spaceId, userId))
                                            continue;
                                        const QString memberId = QString::fromStdString(row.value("user_id", ""));
                                        rows.push_back({{"space_id", row.value("space_id", "")},
                                                        {"user_id", row.value("user_id", "")},
                                                        {"display_name", displayNameOf(memberId).toStdString()},
                                                        {"role", row.value("role", "member")}});
                                    }
                                    return rows;
                                });
    m_backend.registerProcedure(
        QStringLiteral("get_my_space_new_memo_counts"),
        [this](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            Json rows = Json::array();
            for (const Json& row : backend.rows(QStringLiteral("space_members"))) {
                // Unlike get_my_space_members, this keeps only the caller's own rows, as the
                // counts are personal.
                if (row.value("user_id", "") != userId.toStdString())
                    continue;
                const QString spaceId = QString::fromStdString(row.value("space_id", ""));
                // Counts are keyed "space/user", so code that fills m_newMemoCounts must join the
                // two ids in the same order with the same slash.
                const auto count = m_newMemoCounts.constFind(spaceId + QLatin1Char('/') + userId);
                // A space with no stored count is left out of the answer rather than listed with
                // 0.
                if (count != m_newMemoCounts.cend())
                    rows.push_back({{"space_id", spaceId.toStdString()}, {"new_memo_count", *count}});
            }
            return rows;
        });
}

}  // namespace orsel::test
