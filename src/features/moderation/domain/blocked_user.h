/*
 * Pairs a blocked user's id with the name to show. There are no setters, and the getters return
 * references into the object.
 */
#pragma once

#include <QString>

namespace orsel {

class BlockedUser final {
public:
    BlockedUser(QString userId, QString displayName)
        : m_userId(std::move(userId)), m_displayName(std::move(displayName))
    {
    }

    [[nodiscard]] const QString& userId() const { return m_userId; }
    [[nodiscard]] const QString& displayName() const { return m_displayName; }

private:
    QString m_userId;
    QString m_displayName;
};

}  // namespace orsel
