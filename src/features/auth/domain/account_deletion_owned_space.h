#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace orsel {

// A member who can take over a shared space of a user who deletes the account.
class AccountDeletionCandidate final {
public:
    AccountDeletionCandidate(QString userId, QString displayName)
        : m_userId(std::move(userId)), m_displayName(std::move(displayName))
    {
    }

    [[nodiscard]] const QString& userId() const { return m_userId; }
    [[nodiscard]] const QString& displayName() const { return m_displayName; }

private:
    QString m_userId;
    QString m_displayName;
};

// A shared space the user owns and must hand over before the account is deleted.
class AccountDeletionOwnedSpace final {
public:
    AccountDeletionOwnedSpace(QString spaceId, QString name, QList<AccountDeletionCandidate> candidates)
        : m_spaceId(std::move(spaceId)), m_name(std::move(name)), m_candidates(std::move(candidates))
    {
    }

    [[nodiscard]] const QString& spaceId() const { return m_spaceId; }
    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QList<AccountDeletionCandidate>& candidates() const { return m_candidates; }

private:
    QString m_spaceId;
    QString m_name;
    QList<AccountDeletionCandidate> m_candidates;
};

// Space id to the user id that takes the space over.
using AccountSuccessors = QMap<QString, QString>;

}  // namespace orsel
