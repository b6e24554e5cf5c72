#pragma once

#include "core/platform/secret_store.h"

namespace orsel {

// The secret store of the operating system through QtKeychain (Windows credential store,
// Secret Service on Linux). All entries live under one service name.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);

    QCoro::Task<std::optional<QString>> readSecret(QString key) override;
    QCoro::Task<> writeSecret(QString key, QString value) override;
    QCoro::Task<> deleteSecret(QString key) override;

private:
    QString m_service;
};

}  // namespace orsel
