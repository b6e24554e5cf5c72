#pragma once

#include "core/json/json.h"
#include "open_memo_index.h"

#include <QSet>
#include <QString>

#include <cstdint>

namespace orsel::test {

class TestBackend;
struct ProcedureCall;

// The memo contract of the backend as the test backend plays it: the tables "memos" and
// "memo_receipts" (with realtime changes, visible to the members of their space), the procedure
// "execute_memo_command" for every command kind (idempotent on the command id, refusing
// non-members) and the cursor-paged "get_memo_changes" and "get_memo_receipt_changes".
// The backend decides the order: a new memo goes above the space's open memos and a move between
// its named neighbours, with the arithmetic of the members' own databases, so that the order a
// writer sees at once is the order every member gets.
// Membership is read from "space_members" (see AccountContract). The bucket "memo-images" is the
// test backend's storage. Construct it once per test backend; it must outlive the backend's use.
class MemoContract final {
public:
    explicit MemoContract(TestBackend& backend);

    // How many commands took effect (repeats of a command id are not counted).
    [[nodiscard]] int appliedCommandCount() const { return static_cast<int>(m_appliedCommands.size()); }
    // The next update time the backend hands out, as ISO text; strictly increasing.
    [[nodiscard]] QString nextUpdatedAt();

    static inline const QString kNotMember = QStringLiteral("not a member of this space");
    static inline const QString kMemoNotFound = QStringLiteral("memo not found");

private:
    void installTables();
    void installProcedures();
    Json executeCommand(const ProcedureCall& call);
    Json changesAfter(const QString& table, const char* idColumn, const ProcedureCall& call) const;
    void applyToMemo(const QString& type, const QString& userId, const Json& payload, Json& memo) const;
    [[nodiscard]] double newMemoOrder(const QString& spaceId) const;
    void reorder(const QString& spaceId, const QString& memoId, const Json& payload, const QString& now);

    [[nodiscard]] bool isMember(const QString& spaceId, const QString& userId) const;
    [[nodiscard]] bool isOwner(const QString& spaceId, const QString& userId) const;
    [[nodiscard]] std::optional<Json> memo(const QString& memoId) const;

    TestBackend& m_backend;
    OpenMemoIndex m_openMemos;
    QSet<QString> m_appliedCommands;
    std::int64_t m_lastUpdateMicros = 0;
};

}  // namespace orsel::test
