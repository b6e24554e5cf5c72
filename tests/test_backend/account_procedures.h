#pragma once

#include "core/json/json.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace orsel::test {

class TestBackend;
struct ProcedureCall;

struct IssuedInviteCode {
    QString spaceName;
    QString code;
};

// The account, space and moderation contract of the backend as the test backend plays it: the
// tables "spaces", "space_members" (with realtime changes), "user_blocks", "user_reports" and
// "memo_reports", and the procedures that work on them, with the service's error messages.
// Construct it once per test backend; it must outlive the backend's use.
class AccountContract final {
public:
    explicit AccountContract(TestBackend& backend);

    // Test set-up and inspection.
    QString addSpace(const QString& name, const QString& ownerId, bool isPersonal = false);
    void addMember(const QString& spaceId, const QString& userId, const QString& role = QStringLiteral("member"));
    [[nodiscard]] QString inviteCode(const QString& spaceId) const;
    void setNewMemoCount(const QString& spaceId, const QString& userId, double count);
    void setMemberLimit(int limit) { m_memberLimit = limit; }
    [[nodiscard]] std::optional<Json> space(const QString& spaceId) const;
    [[nodiscard]] std::optional<QString> roleOf(const QString& spaceId, const QString& userId) const;
    // The successor maps that "delete_my_account" received, by user id.
    [[nodiscard]] const QHash<QString, Json>& deletedAccounts() const { return m_deletedAccounts; }
    // Told of every invite code made for a shared space from now on, when it is made.
    void setInviteCodeListener(std::function<void(const IssuedInviteCode&)> listener)
    {
        m_inviteCodeListener = std::move(listener);
    }

    static inline const QString kInvalidInviteCode = QStringLiteral("invalid or expired invite code");
    static inline const QString kAlreadyMember = QStringLiteral("user already belongs to this space");
    static inline const QString kMemberLimitReached = QStringLiteral("space member limit reached");
    static inline const QString kOwnerRequired = QStringLiteral("space owner required");
    static inline const QString kNotAuthenticated = QStringLiteral("not authenticated");

private:
    void installTables();
    void installAccountProcedures();
    void installSpaceProcedures();
    void installModerationProcedures();

    // The memos and receipts of a deleted account: those of the spaces it leaves empty go, and its
    // memos elsewhere lose their author.
    void forgetMemosOf(const QString& userId, const QSet<QString>& spacesLeftEmpty);
    [[nodiscard]] static QString callerOf(const ProcedureCall& call);
    [[nodiscard]] static QString textParam(const ProcedureCall& call, const char* name);
    [[nodiscard]] QString displayNameOf(const QString& userId) const;
    // The name the user's metadata gives; none for a user without one.
    [[nodiscard]] std::optional<QString> metadataNameOf(const QString& userId) const;
    void announceInviteCode(const QString& spaceId) const;
    [[nodiscard]] bool isMember(const QString& spaceId, const QString& userId) const;
    [[nodiscard]] int memberCount(const QString& spaceId) const;
    [[nodiscard]] QString newInviteCode();
    [[nodiscard]] QString nextCreatedAt();

    TestBackend& m_backend;
    QHash<QString, double> m_newMemoCounts;  // "space/user"
    QHash<QString, Json> m_deletedAccounts;
    std::function<void(const IssuedInviteCode&)> m_inviteCodeListener;
    int m_memberLimit = 20;
    int m_sequence = 0;
};

}  // namespace orsel::test
