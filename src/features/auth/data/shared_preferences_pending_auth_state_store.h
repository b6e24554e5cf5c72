#pragma once

#include "features/auth/domain/pending_auth_state_store.h"

#include <memory>

namespace orsel {

class PreferenceStore;

// The pending verification as two texts of the synchronous-style preferences. Keeps no state:
// every call takes the shared preference handle again.
class SharedPreferencesPendingAuthStateStore final : public PendingAuthStateStore {
public:
    explicit SharedPreferencesPendingAuthStateStore(std::shared_ptr<PreferenceStore> preferences);

    // None unless both keys hold text; a flow name that matches no flow exactly removes both keys.
    QCoro::Task<std::optional<PendingAuthState>> read() override;
    QCoro::Task<> write(PendingAuthState state) override;
    QCoro::Task<> clear() override;

    static inline const QString kFlowKey = QStringLiteral("auth.pending_verification_flow");
    static inline const QString kEmailKey = QStringLiteral("auth.pending_verification_email");

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

}  // namespace orsel
