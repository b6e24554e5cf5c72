#pragma once

#include "core/platform/secret_store.h"

#include <QHash>

#include <chrono>

namespace orsel::test {

// Keeps secrets in memory; tests share one instance between client instances to play a restart,
// and switch it unavailable to play a machine without a secret store.
class InMemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> readSecret(QString key) override;
    QCoro::Task<> writeSecret(QString key, QString value) override;
    QCoro::Task<> deleteSecret(QString key) override;

    void setAvailable(bool available) { m_available = available; }
    // Reads answer only after this delay (a slow or stuck store).
    void setReadDelay(std::chrono::milliseconds delay) { m_readDelay = delay; }
    [[nodiscard]] bool contains(const QString& key) const { return m_secrets.contains(key); }
    [[nodiscard]] std::optional<QString> secret(const QString& key) const;
    [[nodiscard]] QList<QString> keys() const { return m_secrets.keys(); }
    // Reads that have answered (or failed) so far, so a test can wait for a late answer.
    [[nodiscard]] int answeredReads() const { return m_answeredReads; }

private:
    void requireAvailable() const;

    QHash<QString, QString> m_secrets;
    bool m_available = true;
    std::chrono::milliseconds m_readDelay{0};
    int m_answeredReads = 0;
};

}  // namespace orsel::test
