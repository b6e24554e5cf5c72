/*
 * Carries moderation calls to the backend in two ways. Reports, blocks and the blocked list are
 * remote procedures and go through call, which maps their failures with rethrowMapped. The terms
 * acceptance lives in the signed-in user's metadata, so it is read from the auth session and
 * written by a metadata update that maps its failures in its own catch block. Answers are checked
 * for shape before use, and a wrong shape raises BackendProtocolError, which is not turned into a
 * ModerationFailure.
 */
#include "features/moderation/data/supabase_moderation_repository.h"

#include "core/async/mapped_failure.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "features/moderation/domain/moderation_failure.h"
#include "features/moderation/domain/service_terms.h"

namespace orsel {
namespace {

const QString kBlockedUserFallbackName = QStringLiteral("차단한 사용자");

// Rethrows the stored exception to sort it by type. A ModerationFailure is passed on as it is, and
// an exception that matches no clause leaves the function unchanged, so there is no path that
// returns.
[[noreturn]] void rethrowMapped(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ModerationFailure&) {
        throw;
    } catch (const AuthApiError& failure) {
        throw ModerationFailure(failure.message());
    } catch (const PostgrestError& failure) {
        throw ModerationFailure(failure.message());
    }
}

// Blank details are sent as null.
Json normalizedDetails(const std::optional<QString>& details)
{
    // A missing value and "   " both end up empty and become null, while "  spam " is sent as
    // "spam".
    const QString trimmed = details.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(trimmed.toStdString());
}

BlockedUser blockedUserFromRow(const Json& row)
{
    if (!row.is_object())
        throw BackendProtocolError(QStringLiteral("get_my_blocked_users answered a row that is not an object"));
    const std::optional<QString> userId = jsonString(row, "user_id");
    const auto name = row.find("display_name");
    // An absent or null name is accepted and gets the fallback below. A name of another type, such
    // as a number, is refused like a missing user id, and an empty string is kept as the name.
    const bool nameMissing = name == row.end() || name->is_null();
    if (!userId || (!nameMissing && !name->is_string()))
        throw BackendProtocolError(QStringLiteral("get_my_blocked_users answered a malformed row"));
    return BlockedUser(*userId,
                       nameMissing ? kBlockedUserFallbackName : QString::fromStdString(name->get<std::string>()));
}

}  // namespace

SupabaseModerationRepository::SupabaseModerationRepository(BackendClient& client, Clock clock)
    : m_client(client), m_clock(std::move(clock))
{
}

// Not a coroutine itself: it returns the task made by withMappedFailure, so awaiting call raises
// the mapped error.
QCoro::Task<Json> SupabaseModerationRepository::call(QString procedure, std::optional<Json> params)
{
    return withMappedFailure(m_client.rpc(std::move(procedure), std::move(params)), rethrowMapped);
}

QCoro::Task<> SupabaseModerationRepository::reportUser(UserReport report)
{
    // The keys are the parameter names of the database procedure and must match it exactly.
    // toStdString converts the text to UTF-8.
    std::optional<Json> params = Json{{"p_space_id", report.spaceId.toStdString()},
                                      {"p_reported_user_id", report.userId.toStdString()},
                                      {"p_reason", moderationReportReasonRpcValue(report.reason).toStdString()},
                                      {"p_details", normalizedDetails(report.details)}};
    co_await call(QStringLiteral("report_user"), std::move(params));
}

QCoro::Task<> SupabaseModerationRepository::reportMemo(MemoReport report)
{
    std::optional<Json> params = Json{{"p_memo_id", report.memoId.toStdString()},
                                      {"p_reason", moderationReportReasonRpcValue(report.reason).toStdString()},
                                      {"p_details", normalizedDetails(report.details)}};
    co_await call(QStringLiteral("report_memo"), std::move(params));
}

QCoro::Task<> SupabaseModerationRepository::blockUser(QString userId)
{
    std::optional<Json> params = Json{{"p_blocked_user_id", userId.toStdString()}};
    co_await call(QStringLiteral("block_user"), std::move(params));
}

QCoro::Task<> SupabaseModerationRepository::unblockUser(QString userId)
{
    std::optional<Json> params = Json{{"p_blocked_user_id", userId.toStdString()}};
    co_await call(QStringLiteral("unblock_user"), std::move(params));
}

QCoro::Task<QList<BlockedUser>> SupabaseModerationRepository::loadBlockedUsers()
{
    const Json answer = co_await call(QStringLiteral("get_my_blocked_users"), std::nullopt);
    if (!answer.is_array())
        throw BackendProtocolError(QStringLiteral("get_my_blocked_users did not answer a list"));
    QList<BlockedUser> users;
    // One malformed row throws and fails the whole load, so a caller never receives a shortened
    // list.
    for (const Json& row : answer)
        users.append(blockedUserFromRow(row));
    co_return users;
}

QCoro::Task<bool> SupabaseModerationRepository::hasAcceptedCurrentTerms()
{
    const std::optional<AuthUser> user = m_client.auth().currentUser();
    // Exact equality: another version string counts as not accepted, so changing
    // kCurrentTermsVersion asks users again. Without a signed-in user the answer is false, not an
    // error.
    co_return user&& jsonString(user->metadata, kTermsVersionKey) == kCurrentTermsVersion;
}

QCoro::Task<> SupabaseModerationRepository::acceptCurrentTerms()
{
    const std::optional<AuthUser> user = m_client.auth().currentUser();
    // Unlike the read above, which answers false, saving needs a signed-in user and fails without
    // one.
    if (!user)
        throw ModerationFailure(QStringLiteral("로그인이 필요합니다."));
    // Names and any other keys must survive: the update replaces the whole metadata.
    Json metadata = user->metadata.is_object() ? user->metadata : Json::object();
    metadata[kTermsVersionKey] = kCurrentTermsVersion.toStdString();
    // Stored in UTC, so the text does not depend on the device's time zone.
    metadata[kTermsAcceptedAtKey] = m_clock().toUtc().toIsoText().toStdString();
    try {
        co_await m_client.auth().updateMetadata(std::move(metadata));
    } catch (...) {
        rethrowMapped(std::current_exception());
    }
}

}  // namespace orsel
