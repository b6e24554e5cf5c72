/*
 * Plays accounts, spaces and memberships on the test backend: construction creates the tables with
 * their row policies, then registers the procedures that work on them. Spaces and memberships live
 * in the backend's rows, and membership is looked up there on each check, so a change made by a
 * test or a procedure counts at once. The set-up methods write the same rows without a signed-in
 * caller. A refused call throws TestBackendFailure, which carries a code and a message.
 */
#include "account_procedures.h"

#include "core/util/uuid.h"
#include "test_backend.h"

#include <QDateTime>
#include <QTimeZone>

#include <set>

namespace orsel::test {

AccountContract::AccountContract(TestBackend& backend) : m_backend(backend)
{
    installTables();
    installAccountProcedures();
    installSpaceProcedures();
    installModerationProcedures();
}

void AccountContract::installTables()
{
    m_backend.createTable(QStringLiteral("spaces"), {QStringLiteral("id")});
    m_backend.createTable(QStringLiteral("space_members"), {QStringLiteral("space_id"), QStringLiteral("user_id")});
    m_backend.createTable(QStringLiteral("user_blocks"),
                          {QStringLiteral("blocker_id"), QStringLiteral("blocked_user_id")});
    m_backend.createTable(QStringLiteral("user_reports"), {QStringLiteral("id")});
    m_backend.createTable(QStringLiteral("memo_reports"), {QStringLiteral("id")});
    // Members see their spaces and everybody's memberships of those spaces; nobody else sees them.
    m_backend.setRowPolicy(QStringLiteral("spaces"), [this](const std::optional<QString>& userId, const Json& row) {
        // A call without a user stops at the first test, before the optional is read. In this
        // table the row's own id is the space id; the policy below takes it from space_id.
        return userId && isMember(QString::fromStdString(row.value("id", "")), *userId);
    });
    m_backend.setRowPolicy(QStringLiteral("space_members"),
                           [this](const std::optional<QString>& userId, const Json& row) {
                               return userId && isMember(QString::fromStdString(row.value("space_id", "")), *userId);
                           });
    // These three tables show no row to any user, not even to the one a row is about. The
    // procedures are not bound by this: delete_my_account reads user_blocks through rows().
    const auto nobody = [](const std::optional<QString>&, const Json&) { return false; };
    m_backend.setRowPolicy(QStringLiteral("user_blocks"), nobody);
    m_backend.setRowPolicy(QStringLiteral("user_reports"), nobody);
    m_backend.setRowPolicy(QStringLiteral("memo_reports"), nobody);
}

void AccountContract::installAccountProcedures()
{
    m_backend.registerProcedure(QStringLiteral("check_signup_email_available"),
                                [](TestBackend& backend, const ProcedureCall& call) -> Json {
                                    const QString email = textParam(call, "p_email").trimmed().toLower();
                                    return !backend.userByEmail(email).has_value();
                                });
    // The order matters: memberships go first, so that the count afterwards shows which spaces are
    // empty; then the memos, those spaces and at last the user.
    m_backend.registerProcedure(
        QStringLiteral("delete_my_account"), [this](TestBackend& backend, const ProcedureCall& call) -> Json {
            const QString userId = callerOf(call);
            // Maps a space id to the user id of its next owner. Leaving the parameter out counts
            // as an empty map, but an explicit null is no object and is refused before anything
            // changes.
            const Json successors = call.params.value("p_successors", Json::object());
            if (!successors.is_object())
                throw TestBackendFailure{QStringLiteral("22023"), QStringLiteral("p_successors must be an object")};
            QStringList spaceIds;
            for (const Json& member : backend.rows(QStringLiteral("space_members"))) {
                if (member.value("user_id", "") != userId.toStdString())
                    continue;
                const std::string spaceId = member.value("space_id", "");
                spaceIds.append(QString::fromStdString(spaceId));
                // The successor is promoted while the leaving user's row is still there. A space
                // without an entry just loses this member, and no other role changes.
                if (successors.contains(spaceId))
                    backend.updateRow(QStringLiteral("space_members"),
                                      {{"space_id", spaceId}, {"user_id", successors.at(spaceId)}},
                                      {{"role", "owner"}});
                backend.deleteRow(QStringLiteral("space_members"),
                                  {{"space_id", spaceId}, {"user_id", userId.toStdString()}});
            }
            // Blocks by or of the user go with the account.
            for (const Json& block : backend.rows(QStringLiteral("user_blocks"))) {
                if (block.value("blocker_id", Json()) == Json(userId.toStdString()) ||
                    block.value("blocked_user_id", Json()) == Json(userId.toStdString()))
                    backend.deleteRow(QStringLiteral("user_blocks"), block);
            }
            // Counted only now that the user's own rows are gone: a space they had alone counts 0
            // and is removed, one shared with a single other member counts 1 and stays.
            QSet<QString> spacesLeftEmpty;
            for (const QString& spaceId : spaceIds) {
                if (memberCount(spaceId) == 0)
                    spacesLeftEmpty.insert(spaceId);
            }
            forgetMemosOf(userId, spacesLeftEmpty);
            for (const QString& spaceId : spacesLeftEmpty)
                backend.deleteRow(QStringLiteral("spaces"), {{"id", spaceId.toStdString()}});
            // Kept outside the tables, so a test can still read which successors were sent after
            // the user is gone.
            m_deletedAccounts.insert(userId, successors);
            backend.deleteUser(userId);
            return nullptr;
        });
}

void AccountContract::forgetMemosOf(const QString& userId, const QSet<QString>& spacesLeftEmpty)
{
    // As the account dialog promises: what the user kept alone goes with the account, and what they
    // wrote in a shared space stays without an author.
    const Json user(userId.toStdString());
    // Remembers which memos went, because their receipts may belong to other users and would not
    // be found by the user id alone.
    std::set<Json> deletedMemoIds;
    for (const Json& memo : m_backend.rows(QStringLiteral("memos"))) {
        const Json key{{"id", memo.value("id", Json())}};
        // The space is tested before the author: in an emptied space each memo goes, whoever wrote
        // it, while elsewhere only the deleted user's memos are touched.
        if (spacesLeftEmpty.contains(QString::fromStdString(memo.value("space_id", "")))) {
            m_backend.deleteRow(QStringLiteral("memos"), key);
            deletedMemoIds.insert(key.at("id"));
        } else if (memo.value("author_id", Json()) == user) {
            m_backend.updateRow(QStringLiteral("memos"), key, {{"author_id", nullptr}});
        }
    }
    // A receipt goes for either of two reasons: its memo was deleted above, or the deleted user
    // was its reader. Other readers' receipts for surviving memos stay.
    for (const Json& receipt : m_backend.rows(QStringLiteral("memo_receipts"))) {
        if (deletedMemoIds.contains(receipt.value("memo_id", Json())) || receipt.value("user_id", Json()) == user)
            m_backend.deleteRow(QStringLiteral("memo_receipts"),
                                {{"memo_id", receipt.value("memo_id", Json())}, {"user_id", receipt.value("user_id", Json())}});
    }
}

QString AccountContract::callerOf(const ProcedureCall& call)
{
    if (!call.userId)
        throw TestBackendFailure{QStringLiteral("28000"), kNotAuthenticated};
    return *call.userId;
}

QString AccountContract::textParam(const ProcedureCall& call, const char* name)
{
    // An absent parameter and one of another type, null included, fail alike; an empty string
    // passes.
    const auto it = call.params.find(name);
    if (it == call.params.end() || !it->is_string())
        throw TestBackendFailure{QStringLiteral("22023"),
                                 QStringLiteral("missing text parameter ") + QLatin1String(name)};
    return QString::fromStdString(it->get<std::string>());
}

QString AccountContract::displayNameOf(const QString& userId) const
{
    const std::optional<TestUser> user = m_backend.user(userId);
    if (!user)
        return QStringLiteral("알 수 없는 사용자");
    return metadataNameOf(userId).value_or(user->email.section(QLatin1Char('@'), 0, 0));
}

std::optional<QString> AccountContract::metadataNameOf(const QString& userId) const
{
    const std::optional<TestUser> user = m_backend.user(userId);
    if (!user)
        return std::nullopt;
    // The keys are tried in this order, and an empty or non-text value does not end the search: an
    // empty display_name with nickname "Mina" gives "Mina".
    for (const char* key : {"display_name", "nickname", "full_name"}) {
        const auto it = user->metadata.find(key);
        if (it != user->metadata.end() && it->is_string() && !it->get<std::string>().empty())
            return QString::fromStdString(it->get<std::string>());
    }
    return std::nullopt;
}

bool AccountContract::isMember(const QString& spaceId, const QString& userId) const
{
    return roleOf(spaceId, userId).has_value();
}

std::optional<QString> AccountContract::roleOf(const QString& spaceId, const QString& userId) const
{
    // No value means no membership, which isMember relies on; a row that lacks a role still counts
    // as a plain member.
    const std::optional<Json> row = m_backend.row(
        QStringLiteral("space_members"), {{"space_id", spaceId.toStdString()}, {"user_id", userId.toStdString()}});
    return row ? std::optional(QString::fromStdString(row->value("role", "member"))) : std::nullopt;
}

int AccountContract::memberCount(const QString& spaceId) const
{
    int count = 0;
    for (const Json& row : m_backend.rows(QStringLiteral("space_members")))
        count += row.value("space_id", "") == spaceId.toStdString() ? 1 : 0;
    return count;
}

QString AccountContract::newInviteCode()
{
    // Eight characters without the easily confused 0, O, 1 and I.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    // Without its hyphens the id is 32 hex digits, of which the code uses the first 16, two for
    // each character.
    const QString seed = newUuidV4().remove(QLatin1Char('-'));
    QString code;
    // The alphabet has 32 characters, so the remainder is always a valid index: "2a" is 42, which
    // leaves 10 and gives L; "ff" is 255, which leaves 31 and gives 9.
    for (int i = 0; i < 8; ++i)
        code += alphabet.at(seed.mid(i * 2, 2).toInt(nullptr, 16) % alphabet.size());
    return code;
}

QString AccountContract::nextCreatedAt()
{
    // Strictly increasing, so "newest first" is well defined.
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Counts seconds from a fixed base instead of reading the clock, so spaces made within one
    // instant still differ. The fields have fixed widths, so the texts sort in the order of
    // creation.
    return base.addSecs(++m_sequence).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QString AccountContract::addSpace(const QString& name, const QString& ownerId, bool isPersonal)
{
    const QString id = newUuidV4();
    m_backend.upsertRow(QStringLiteral("spaces"), {{"id", id.toStdString()},
                                                   {"name", name.toStdString()},
                                                   {"is_personal", isPersonal},
                                                   {"owner_id", ownerId.toStdString()},
                                                   {"invite_code", newInviteCode().toStdString()},
                                                   {"created_at", nextCreatedAt().toStdString()}});
    // Ownership is stored twice, as owner_id in the space and as a role here; roleOf and the row
    // policies read only this row. The announcement comes last because it reads the space back and
    // its listener may expect a complete space.
    addMember(id, ownerId, QStringLiteral("owner"));
    announceInviteCode(id);
    return id;
}

void AccountContract::announceInviteCode(const QString& spaceId) const
{
    const std::optional<Json> row = space(spaceId);
    // Nobody joins a personal space, so its code is no one's to hand out.
    if (!m_inviteCodeListener || !row || row->value("is_personal", false))
        return;
    // Runs inside the call that made the code, so from addSpace the listener hears of it before
    // the caller has the space id.
    m_inviteCodeListener(IssuedInviteCode{QString::fromStdString(row->value("name", "")),
                                          QString::fromStdString(row->value("invite_code", ""))});
}

void AccountContract::addMember(const QString& spaceId, const QString& userId, const QString& role)
{
    // The key is space and user, so adding a present member again sets the role instead of making
    // a second membership. The member limit is not applied here.
    m_backend.upsertRow(
        QStringLiteral("space_members"),
        {{"space_id", spaceId.toStdString()}, {"user_id", userId.toStdString()}, {"role", role.toStdString()}});
}

QString AccountContract::inviteCode(const QString& spaceId) const
{
    // An unknown space gives an empty string. Unlike the listener, this also gives the code of a
    // personal space.
    const std::optional<Json> row = space(spaceId);
    return row ? QString::fromStdString(row->value("invite_code", "")) : QString();
}

std::optional<Json> AccountContract::space(const QString& spaceId) const
{
    return m_backend.row(QStringLiteral("spaces"), {{"id", spaceId.toStdString()}});
}

void AccountContract::setNewMemoCount(const QString& spaceId, const QString& userId, double count)
{
    // The count is a set value, independent of the memo rows; setting it again for the same space
    // and user replaces it.
    m_newMemoCounts.insert(spaceId + QLatin1Char('/') + userId, count);
}

}  // namespace orsel::test
