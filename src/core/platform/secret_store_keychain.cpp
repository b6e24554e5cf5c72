/*
 * Reads, writes and deletes secrets by running one QtKeychain job per call. Each method sets up
 * its job, waits for it in runJob, then turns the job's error code into a result or a
 * SecretStoreError. m_service is read only before the wait; afterwards the methods use just the
 * job, which must be read before any further wait because it is due to be deleted.
 */
#include "core/platform/secret_store_keychain.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace orsel {
namespace {

// Jobs delete themselves later (auto delete), so they are still readable right after finished().
QCoro::Task<> runJob(QKeychain::Job* job)
{
    job->setAutoDelete(true);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

SecretStoreError jobFailure(const QString& what, const QKeychain::Job* job)
{
    // Error 5 while reading gives "The secret could not be read (keychain error 5)".
    return SecretStoreError(what + QStringLiteral(" (keychain error ") + QString::number(job->error()) +
                            QStringLiteral(")"));
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::readSecret(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    co_await runJob(job);
    // Tested before the general error check, because an absent key is an answer here and not a
    // failure.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw jobFailure(QStringLiteral("The secret could not be read"), job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecretStore::writeSecret(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job);
    if (job->error() != QKeychain::NoError)
        throw jobFailure(QStringLiteral("The secret could not be stored"), job);
}

QCoro::Task<> KeychainSecretStore::deleteSecret(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    co_await runJob(job);
    // EntryNotFound passes as success, so deleting the same key twice does not throw.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw jobFailure(QStringLiteral("The secret could not be deleted"), job);
}

}  // namespace orsel
