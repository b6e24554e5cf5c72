/*
 * Carries one space as a value without setters: a caller fills Fields, moves it into SharedSpace
 * and reads it back through the accessors. A new memo count means a new object from copyWith, and
 * equality compares the whole content, the member list and its order included.
 */
#pragma once

#include "features/spaces/domain/space_member.h"

#include <QList>
#include <QString>

namespace orsel {

// One space of the signed-in user with the user's role, the members and the new-memo count.
class SharedSpace final {
public:
    struct Fields {
        QString id;
        QString name;
        QString role;
        int newMemoCount = 0;
        QList<SpaceMember> members;
        bool isPersonal = false;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    explicit SharedSpace(Fields fields) : m_fields(std::move(fields)) {}

    [[nodiscard]] const QString& id() const { return m_fields.id; }
    [[nodiscard]] const QString& name() const { return m_fields.name; }
    [[nodiscard]] const QString& role() const { return m_fields.role; }
    [[nodiscard]] int newMemoCount() const { return m_fields.newMemoCount; }
    [[nodiscard]] const QList<SpaceMember>& members() const { return m_fields.members; }
    [[nodiscard]] bool isPersonal() const { return m_fields.isPersonal; }
    // Exact, case-sensitive match: an empty or differently spelled role counts as not the owner.
    [[nodiscard]] bool isOwner() const { return m_fields.role == QLatin1String("owner"); }

    // Copies all fields and replaces just the count: on a space with 3 new memos, copyWith(0)
    // returns the same space with 0, while this object keeps its 3.
    [[nodiscard]] SharedSpace copyWith(int newMemoCount) const
    {
        Fields fields = m_fields;
        fields.newMemoCount = newMemoCount;
        return SharedSpace(std::move(fields));
    }

    friend bool operator==(const SharedSpace&, const SharedSpace&) = default;

private:
    Fields m_fields;
};

// The answer of creating a space.
struct CreatedSpace {
    QString spaceId;
    QString inviteCode;
};

}  // namespace orsel
