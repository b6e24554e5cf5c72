/*
 * Describes one member of a space as a value without setters, compared by all three texts, so a
 * different display name alone makes two members unequal.
 */
#pragma once

#include <QString>

namespace orsel {

class SpaceMember final {
public:
    SpaceMember(QString userId, QString displayName, QString role)
        : m_userId(std::move(userId)), m_displayName(std::move(displayName)), m_role(std::move(role))
    {
    }

    [[nodiscard]] const QString& userId() const { return m_userId; }
    [[nodiscard]] const QString& displayName() const { return m_displayName; }
    [[nodiscard]] const QString& role() const { return m_role; }
    // Exact, case-sensitive match; other texts, the empty one included, answer false.
    [[nodiscard]] bool isOwner() const { return m_role == QLatin1String("owner"); }

    friend bool operator==(const SpaceMember&, const SpaceMember&) = default;

private:
    QString m_userId;
    QString m_displayName;
    QString m_role;
};

}  // namespace orsel
