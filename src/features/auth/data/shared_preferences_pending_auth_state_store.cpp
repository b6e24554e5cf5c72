/*
 * Maps a pending verification to two preference keys and back. The two writes are separate, so
 * read accepts an entry only when both parts are usable and otherwise answers none.
 */
#include "features/auth/data/shared_preferences_pending_auth_state_store.h"

#include "core/platform/preference_store.h"

namespace orsel {

SharedPreferencesPendingAuthStateStore::SharedPreferencesPendingAuthStateStore(
    std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{
}

QCoro::Task<std::optional<PendingAuthState>> SharedPreferencesPendingAuthStateStore::read()
{
    auto preferences = m_preferences;
    const auto cache = co_await preferences->cache();
    const std::optional<QString> email = cache->getString(kEmailKey);
    const std::optional<QString> flowName = cache->getString(kFlowKey);
    // A missing part or a blank address means nothing is pending; the keys are left as they are.
    if (!email || normalizedAccountEmail(*email).isEmpty() || !flowName)
        co_return std::nullopt;
    if (const auto flow = pendingAuthFlowFromName(*flowName))
        co_return PendingAuthState(*flow, *email);
    // Text that names no known flow could never be resumed, so the entry is removed instead of
    // being met again at each start.
    co_await clear();
    co_return std::nullopt;
}

QCoro::Task<> SharedPreferencesPendingAuthStateStore::write(PendingAuthState state)
{
    auto preferences = m_preferences;
    const auto cache = co_await preferences->cache();
    // With nothing stored before, a stop between the two writes leaves a flow without an address,
    // which read takes as none.
    co_await cache->setString(kFlowKey, pendingAuthFlowName(state.flow()));
    co_await cache->setString(kEmailKey, state.email());
}

QCoro::Task<> SharedPreferencesPendingAuthStateStore::clear()
{
    auto preferences = m_preferences;
    const auto cache = co_await preferences->cache();
    co_await cache->remove(kFlowKey);
    co_await cache->remove(kEmailKey);
}

}  // namespace orsel
