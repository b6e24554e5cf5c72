#pragma once

#include "features/auth/domain/pending_auth_state.h"

#include <QCoroTask>

#include <optional>

namespace orsel {

// A verification waiting for its mailed code, kept so the code form reopens after a restart.
class PendingAuthStateStore {
public:
    virtual ~PendingAuthStateStore() = default;

    virtual QCoro::Task<std::optional<PendingAuthState>> read() = 0;
    virtual QCoro::Task<> write(PendingAuthState state) = 0;
    virtual QCoro::Task<> clear() = 0;
};

}  // namespace orsel
