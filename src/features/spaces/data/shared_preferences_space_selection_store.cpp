/*
 * Keeps the last selected space as one string per user, under a key that ends in the user id, so
 * users of one computer do not overwrite each other's choice.
 */
#include "features/spaces/data/shared_preferences_space_selection_store.h"

#include "core/platform/preference_store.h"

namespace orsel {

SharedPreferencesSpaceSelectionStore::SharedPreferencesSpaceSelectionStore(
    const std::shared_ptr<PreferenceStore>& preferences)
    : m_preferences(preferences->async())
{
}

QString SharedPreferencesSpaceSelectionStore::keyFor(const QString& userId)
{
    return QStringLiteral("spaces.selectedSpaceId.") + userId;
}

QCoro::Task<std::optional<QString>> SharedPreferencesSpaceSelectionStore::readSelectedSpaceId(QString userId)
{
    // The copy in the coroutine frame keeps the preferences alive if the store goes during the
    // wait.
    auto preferences = m_preferences;
    co_return co_await preferences->getString(keyFor(userId));
}

QCoro::Task<> SharedPreferencesSpaceSelectionStore::writeSelectedSpaceId(QString userId, QString spaceId)
{
    auto preferences = m_preferences;
    co_await preferences->setString(keyFor(userId), spaceId);
}

}  // namespace orsel
