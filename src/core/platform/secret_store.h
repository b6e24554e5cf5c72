#pragma once

#include "core/util/app_failure.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orsel {

// The store cannot be reached or refused the operation.
class SecretStoreError : public AppFailure {
public:
    using AppFailure::AppFailure;
};

// The operating system's store for secrets (the persisted login). Every operation may fail with
// SecretStoreError; reading an absent key answers none.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<std::optional<QString>> readSecret(QString key) = 0;
    virtual QCoro::Task<> writeSecret(QString key, QString value) = 0;
    // Deleting an absent key succeeds.
    virtual QCoro::Task<> deleteSecret(QString key) = 0;
};

}  // namespace orsel
