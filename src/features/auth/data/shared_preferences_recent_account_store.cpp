/*
 * Keeps one e-mail address under one preference key. Writing normalises the address and reading
 * trims it again, so a blank value is neither stored nor handed out.
 */
#include "features/auth/data/shared_preferences_recent_account_store.h"

#include "core/platform/preference_store.h"
#include "features/auth/domain/pending_auth_state.h"

namespace orsel {

SharedPreferencesRecentAccountStore::SharedPreferencesRecentAccountStore(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{
}

QCoro::Task<std::optional<QString>> SharedPreferencesRecentAccountStore::readEmail()
{
    auto preferences = m_preferences;
    const auto cache = co_await preferences->cache();
    // A missing key and text of spaces alone both become empty here and end as none.
    const QString email = cache->getString(kEmailKey).value_or(QString()).trimmed();
    if (email.isEmpty())
        co_return std::nullopt;
    co_return email;
}

QCoro::Task<> SharedPreferencesRecentAccountStore::writeEmail(QString email)
{
    const QString normalized = normalizedAccountEmail(email);
    // A blank address leaves the stored one in place; removing it is the work of clear.
    if (normalized.isEmpty())
        co_return;
    auto preferences = m_preferences;
    const auto cache = co_await preferences->cache();
    co_await cache->setString(kEmailKey, normalized);
}

QCoro::Task<> SharedPreferencesRecentAccountStore::clear()
{
    auto preferences = m_preferences;
    const auto cache = co_await preferences->cache();
    co_await cache->remove(kEmailKey);
}

}  // namespace orsel
