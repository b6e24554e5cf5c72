#pragma once

#include "features/auth/domain/recent_account_store.h"

#include <memory>

namespace orsel {

class PreferenceStore;

// The recent e-mail under "auth.recent_account_email" of the synchronous-style preferences.
// Keeps no state: every call takes the shared preference handle again.
class SharedPreferencesRecentAccountStore final : public RecentAccountStore {
public:
    explicit SharedPreferencesRecentAccountStore(std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<std::optional<QString>> readEmail() override;
    QCoro::Task<> writeEmail(QString email) override;
    QCoro::Task<> clear() override;

    static inline const QString kEmailKey = QStringLiteral("auth.recent_account_email");

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

}  // namespace orsel
