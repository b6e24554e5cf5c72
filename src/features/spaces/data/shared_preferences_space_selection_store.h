#pragma once

#include "features/spaces/application/space_selection_store.h"

#include <memory>

namespace orsel {

class AsyncPreferences;
class PreferenceStore;

// The selection under "spaces.selectedSpaceId." followed by the user id, in the asynchronous
// preferences: every read and write goes to the file.
class SharedPreferencesSpaceSelectionStore final : public SpaceSelectionStore {
public:
    explicit SharedPreferencesSpaceSelectionStore(const std::shared_ptr<PreferenceStore>& preferences);

    QCoro::Task<std::optional<QString>> readSelectedSpaceId(QString userId) override;
    QCoro::Task<> writeSelectedSpaceId(QString userId, QString spaceId) override;

    [[nodiscard]] static QString keyFor(const QString& userId);

private:
    std::shared_ptr<AsyncPreferences> m_preferences;
};

}  // namespace orsel
