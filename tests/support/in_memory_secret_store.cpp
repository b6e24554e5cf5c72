/*
 * Secrets live in a hash, and each store operation throws while the store is switched unavailable.
 * The lookup in secret() skips both that check and the read delay, so a test can inspect the
 * contents at any time.
 */
#include "in_memory_secret_store.h"

#include <QCoroTimer>

namespace orsel::test {

void InMemorySecretStore::requireAvailable() const
{
    if (!m_available)
        throw SecretStoreError(QStringLiteral("No secret store is available"));
}

std::optional<QString> InMemorySecretStore::secret(const QString& key) const
{
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QString>> InMemorySecretStore::readSecret(QString key)
{
    if (m_readDelay.count() > 0)
        co_await QCoro::sleepFor(m_readDelay);
    // Counted before the check, which may throw. Availability is judged after the delay, so a
    // switch made during the wait decides the outcome.
    ++m_answeredReads;
    requireAvailable();
    co_return secret(key);
}

QCoro::Task<> InMemorySecretStore::writeSecret(QString key, QString value)
{
    requireAvailable();
    m_secrets.insert(key, value);
    co_return;
}

QCoro::Task<> InMemorySecretStore::deleteSecret(QString key)
{
    requireAvailable();
    m_secrets.remove(key);
    co_return;
}

}  // namespace orsel::test
