/*
 * Plays the memo side of the service: one procedure applies commands, two others hand out the rows
 * changed since a given position. A command passes the login, membership and repeat checks, then
 * changes its memo or receipt and stamps what it writes with a time later than the one before.
 * Readers page through the rows by that time and the id. An index of open memos follows the writes
 * to the memo table and supplies the sort orders for new and moved memos. Membership comes from
 * "space_members", which this class reads but does not create.
 */
#include "memo_procedures.h"

#include "core/time/date_time.h"
#include "features/memos/domain/memo_order.h"
#include "row_time.h"
#include "test_backend.h"

#include <algorithm>

namespace orsel::test {
namespace {

const QString kMemos = QStringLiteral("memos");
const QString kReceipts = QStringLiteral("memo_receipts");

QString textParam(const ProcedureCall& call, const char* name)
{
    const auto it = call.params.find(name);
    if (it == call.params.end() || !it->is_string())
        throw TestBackendFailure{QStringLiteral("22023"),
                                 QStringLiteral("missing text parameter ") + QLatin1String(name)};
    return QString::fromStdString(it->get<std::string>());
}

// Gives a reference into the memo, so callers edit the item in place; it must not be kept across a
// change to the items array. A memo that has only its own text has no items, so each id fails
// here.
Json& itemWithId(Json& memo, const Json& itemId)
{
    for (Json& item : memo["items"]) {
        if (item.value("id", Json()) == itemId)
            return item;
    }
    throw TestBackendFailure{QStringLiteral("P0002"), QStringLiteral("item not found")};
}

}  // namespace

MemoContract::MemoContract(TestBackend& backend) : m_backend(backend)
{
    installTables();
    installProcedures();
}

void MemoContract::installTables()
{
    m_backend.createTable(kMemos, {QStringLiteral("id")});
    // One receipt for each memo and reader: a later "seen" from the same user overwrites the
    // earlier one.
    m_backend.createTable(kReceipts, {QStringLiteral("memo_id"), QStringLiteral("user_id")});
    // Both tables carry space_id, so one policy serves them, and members see each other's receipts
    // as well as their own.
    const auto members = [this](const std::optional<QString>& userId, const Json& row) {
        // Rows of hostile tests may hold any type here.
        return userId && isMember(jsonStringOr(row, "space_id", {}), *userId);
    };
    m_backend.setRowPolicy(kMemos, members);
    m_backend.setRowPolicy(kReceipts, members);
    // Fed by the table and not by executeCommand, so writes from elsewhere, such as an account
    // deletion, reach the index too.
    m_backend.watchRows(kMemos, [this](const Json* before, const Json* after) { m_openMemos.follow(before, after); });
}

void MemoContract::installProcedures()
{
    m_backend.registerProcedure(QStringLiteral("execute_memo_command"),
                                [this](TestBackend&, const ProcedureCall& call) { return executeCommand(call); });
    // The named column breaks ties between rows with equal update times, so it must be the one the
    // caller sends back as p_after_id.
    m_backend.registerProcedure(QStringLiteral("get_memo_changes"), [this](TestBackend&, const ProcedureCall& call) {
        return changesAfter(kMemos, "id", call);
    });
    m_backend.registerProcedure(
        QStringLiteral("get_memo_receipt_changes"),
        [this](TestBackend&, const ProcedureCall& call) { return changesAfter(kReceipts, "memo_id", call); });
}

QString MemoContract::nextUpdatedAt()
{
    // Takes the clock unless that would repeat or go back: with 500 as the last value and a clock
    // at 500 or 480, the result is 501. Readers ask for what lies after their position, so a time
    // that went back would hide a change from them.
    m_lastUpdateMicros = std::max(m_lastUpdateMicros + 1, DateTime::nowUtc().microsecondsSinceEpoch());
    return DateTime::utcFromMicroseconds(m_lastUpdateMicros).toIsoText();
}

bool MemoContract::isMember(const QString& spaceId, const QString& userId) const
{
    return m_backend.row(QStringLiteral("space_members"), {{"space_id", spaceId.toStdString()},
                                                           {"user_id", userId.toStdString()}})
        .has_value();
}

bool MemoContract::isOwner(const QString& spaceId, const QString& userId) const
{
    // A row without a role does not count as an owner.
    const std::optional<Json> member = m_backend.row(
        QStringLiteral("space_members"), {{"space_id", spaceId.toStdString()}, {"user_id", userId.toStdString()}});
    return member && member->value("role", "") == "owner";
}

std::optional<Json> MemoContract::memo(const QString& memoId) const
{
    return m_backend.row(kMemos, {{"id", memoId.toStdString()}});
}

// The answer is null on success; a client learns the outcome from the change procedures. Each
// failure throws before the command id is recorded, so a refused command can be sent again under
// the same id.
Json MemoContract::executeCommand(const ProcedureCall& call)
{
    const QString userId = call.requireUser();
    const QString commandId = textParam(call, "p_command_id");
    const QString spaceId = textParam(call, "p_space_id");
    const QString memoId = textParam(call, "p_memo_id");
    const QString type = textParam(call, "p_command_type");
    const Json payload = call.params.value("p_payload", Json::object());
    // Comes before the repeat check, so a user who has since left the space is refused even for a
    // command that was applied earlier.
    if (!isMember(spaceId, userId))
        throw TestBackendFailure{QStringLiteral("42501"), kNotMember, 403};
    // A client that lost the answer may send the command again: it gets the same null, with no
    // second write and no new update time.
    if (m_appliedCommands.contains(commandId))
        return nullptr;
    if (!payload.is_object())
        throw TestBackendFailure{QStringLiteral("22023"), QStringLiteral("p_payload must be an object")};

    // Deletion only marks the row, so a deleted memo is still found here. An id that belongs to
    // another space is refused in the same way as a missing membership.
    std::optional<Json> existing = memo(memoId);
    if (existing && existing->value("space_id", "") != spaceId.toStdString())
        throw TestBackendFailure{QStringLiteral("42501"), kNotMember, 403};
    // One time for the whole command, so all rows it writes share it. A command that fails later
    // merely leaves a gap.
    const QString now = nextUpdatedAt();
    // Writes the receipt alone; the memo keeps its update time and activity, so reading a memo
    // does not show up as a change to it.
    if (type == QLatin1String("seen")) {
        if (!existing)
            throw TestBackendFailure{QStringLiteral("P0002"), kMemoNotFound};
        m_backend.upsertRow(kReceipts, Json{{"memo_id", memoId.toStdString()},
                                            {"space_id", spaceId.toStdString()},
                                            {"user_id", userId.toStdString()},
                                            {"seen_at", payload.value("seen_at", Json(nullptr))},
                                            {"updated_at", now.toStdString()}});
        m_appliedCommands.insert(commandId);
        return nullptr;
    }
    if (type == QLatin1String("reorder")) {
        if (!existing)
            throw TestBackendFailure{QStringLiteral("P0002"), kMemoNotFound};
        // A move renews updated_at but not the activity fields. The id is recorded even if the
        // memo was not open and nothing moved, so a repeat does not move it later.
        reorder(spaceId, memoId, payload, now);
        m_appliedCommands.insert(commandId);
        return nullptr;
    }
    Json row;
    if (type == QLatin1String("create")) {
        if (existing)
            throw TestBackendFailure{QStringLiteral("23505"), QStringLiteral("duplicate key value violates unique "
                                                                             "constraint \"memos_pkey\"")};
        // The author is the caller, whatever the payload says. Items start empty because a memo
        // with a single text keeps it in content, and the null time and activity fields are filled
        // in below. The sort order is read before the row is stored, so the new memo is not
        // measured against itself.
        row = Json{{"id", memoId.toStdString()},
                   {"space_id", spaceId.toStdString()},
                   {"author_id", userId.toStdString()},
                   {"content", payload.value("content", "")},
                   {"created_at", payload.value("created_at", Json(now.toStdString()))},
                   {"due_on", payload.value("due_on", Json(nullptr))},
                   {"remind_at", payload.value("remind_at", Json(nullptr))},
                   {"done_at", nullptr},
                   {"done_by", nullptr},
                   {"deleted_at", nullptr},
                   {"updated_at", nullptr},
                   {"items", Json::array()},
                   {"attachments", payload.value("attachments", Json::array())},
                   {"sort_order", newMemoOrder(spaceId)},
                   {"activity_at", nullptr},
                   {"activity_by", nullptr},
                   {"activity_id", nullptr}};
    } else {
        if (!existing)
            throw TestBackendFailure{QStringLiteral("P0002"), kMemoNotFound};
        // The edits go to a copy: if applyToMemo throws, for an unknown item or type, the stored
        // row is unchanged.
        row = *existing;
        // Only deletion is limited to the author or a space owner; the other commands are open to
        // each member. A memo whose author's account was deleted has a null author, which leaves
        // deletion to an owner.
        if (type == QLatin1String("delete") && row.value("author_id", Json()) != Json(userId.toStdString()) &&
            !isOwner(spaceId, userId))
            throw TestBackendFailure{QStringLiteral("42501"), QStringLiteral("only the author may delete a memo"), 403};
        applyToMemo(type, userId, payload, row);
    }
    // Set after the edits and stored in one write, so watchers never see new content under an old
    // update time. The activity id is the command's id, which ties the row to the command that
    // last changed it.
    row["updated_at"] = now.toStdString();
    row["activity_at"] = now.toStdString();
    row["activity_by"] = userId.toStdString();
    row["activity_id"] = commandId.toStdString();
    m_backend.upsertRow(kMemos, row);
    m_appliedCommands.insert(commandId);
    return nullptr;
}

double MemoContract::newMemoOrder(const QString& spaceId) const
{
    // A space without open memos starts at one spacing; otherwise the new memo lies one full
    // spacing beyond the top, which leaves room for later moves between the two.
    const std::optional<double> top = m_openMemos.topOrder(spaceId);
    return top ? *top + kMemoSortSpacing : kMemoSortSpacing;
}

void MemoContract::reorder(const QString& spaceId, const QString& memoId, const Json& payload, const QString& now)
{
    // As in the writer's database: only an open memo moves, and a neighbour that is no open memo
    // of the space counts as none.
    if (!m_openMemos.orderOf(spaceId, memoId))
        return;
    const std::optional<QString> before = jsonString(payload, "before_memo_id");
    const std::optional<QString> after = jsonString(payload, "after_memo_id");
    // Gives nothing both for a neighbour that was not named and for one that is not open.
    const auto openOrder = [&](const std::optional<QString>& id) {
        return id ? m_openMemos.orderOf(spaceId, *id) : std::nullopt;
    };
    const auto setOrder = [&](const QString& id, double order) {
        m_backend.updateRow(kMemos, {{"id", id.toStdString()}},
                            {{"sort_order", order}, {"updated_at", now.toStdString()}});
    };
    // The usual case: a value between the neighbours exists and only the moved memo is written.
    // Without one, the open memos are renumbered below.
    if (const std::optional<double> between = memoSortOrderBetween(openOrder(before), openOrder(after))) {
        setOrder(memoId, *between);
        return;
    }
    const QList<MemoOrderAssignment> orders = renumberMemoOrders(
        {.openMemoIdsInDisplayOrder = m_openMemos.idsInDisplayOrder(spaceId), .movedMemoId = memoId,
         .beforeMemoId = before});
    // The list is complete before the first write, so updates to the index during the loop do not
    // alter the plan. The moved memo is written even if its number stays, and the rows share one
    // update time, which leaves their ids to order them in changesAfter.
    for (const MemoOrderAssignment& order : orders) {
        // A neighbour whose order stays is not written, so no member is sent a change of nothing.
        if (order.memoId == memoId || m_openMemos.orderOf(spaceId, order.memoId) != order.sortOrder)
            setOrder(order.memoId, order.sortOrder);
    }
}

void MemoContract::applyToMemo(const QString& type, const QString& userId, const Json& payload, Json& memo) const
{
    const Json user(userId.toStdString());
    if (type == QLatin1String("update")) {
        // A key left out keeps its value while an explicit null clears it: {"due_on": null}
        // removes the due date and leaves content, reminder and attachments alone.
        for (const char* key : {"content", "due_on", "remind_at", "attachments"})
            memo[key] = payload.value(key, memo.value(key, Json(nullptr)));
        if (!memo["items"].empty())
            memo["items"][0]["content"] = memo["content"];
    } else if (type == QLatin1String("add_item")) {
        // The first added item turns the memo into a list, and its own text becomes item one under
        // the memo's id, author and creation time. Adding "eggs" to a memo "milk" gives two items,
        // "milk" and "eggs"; adding a third appends just that one.
        if (memo["items"].empty())
            memo["items"].push_back(Json{{"id", memo["id"]},
                                         {"content", memo["content"]},
                                         {"author_id", memo["author_id"]},
                                         {"created_at", memo["created_at"]},
                                         {"done_at", nullptr},
                                         {"done_by", nullptr}});
        memo["items"].push_back(Json{{"id", payload.value("item_id", Json(nullptr))},
                                     {"content", payload.value("content", "")},
                                     {"author_id", user},
                                     {"created_at", payload.value("created_at", Json(nullptr))},
                                     {"done_at", nullptr},
                                     {"done_by", nullptr}});
    } else if (type == QLatin1String("update_item")) {
        itemWithId(memo, payload.value("item_id", Json()))["content"] = payload.value("content", "");
    } else if (type == QLatin1String("toggle_item")) {
        // The done times come from the payload, so they tell when the member acted, not when the
        // command arrived. A missing "done" counts as false.
        Json& item = itemWithId(memo, payload.value("item_id", Json()));
        const bool done = payload.value("done", false);
        item["done_at"] = done ? payload.value("changed_at", Json(nullptr)) : Json(nullptr);
        item["done_by"] = done ? user : Json(nullptr);
        // An unticked item means the memo is not finished, so the memo is reopened too. Ticking
        // the last item does not mark the memo done; that takes its own command.
        if (!done) {
            memo["done_at"] = nullptr;
            memo["done_by"] = nullptr;
        }
    } else if (type == QLatin1String("delete_item")) {
        // Unlike the other item commands, an id that matches nothing is no failure here, so
        // deleting an item that another member already removed succeeds. The remaining items keep
        // their order.
        const Json itemId = payload.value("item_id", Json());
        auto& items = memo["items"];
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const Json& item) { return item.value("id", Json()) == itemId; }),
                    items.end());
    } else if (type == QLatin1String("done")) {
        memo["done_at"] = payload.value("done_at", Json(nullptr));
        memo["done_by"] = user;
    } else if (type == QLatin1String("reopen")) {
        memo["done_at"] = nullptr;
        memo["done_by"] = nullptr;
    } else if (type == QLatin1String("delete")) {
        // The row stays, so other members receive the deletion as a change from get_memo_changes.
        memo["deleted_at"] = payload.value("deleted_at", Json(nullptr));
    } else {
        throw TestBackendFailure{QStringLiteral("22023"), QStringLiteral("unknown command type ") + type};
    }
}

Json MemoContract::changesAfter(const QString& table, const char* idColumn, const ProcedureCall& call) const
{
    const QString userId = call.requireUser();
    const QString spaceId = textParam(call, "p_space_id");
    if (!isMember(spaceId, userId))
        throw TestBackendFailure{QStringLiteral("42501"), kNotMember, 403};
    // Null means from the beginning, and p_after_id is then ignored. With a time but no text id,
    // the id counts as empty, so rows at exactly that time are sent again instead of being missed.
    const Json after = call.params.value("p_after", Json(nullptr));
    const std::int64_t afterMicros = rowTimeMicros(after);
    const std::string afterId = call.params.value("p_after_id", Json(nullptr)).is_string()
                                    ? call.params.at("p_after_id").get<std::string>()
                                    : std::string();
    // Left out, the limit is 500; a negative one becomes 0 and gives an empty array.
    const auto limit = static_cast<size_t>(std::max<std::int64_t>(0, call.params.value("p_limit", 500)));

    // Ordered by the position (update time, id), each row's position read once.
    struct Change {
        std::int64_t micros;
        std::string id;
        // Points into the backend's table, so no row may be written until the chosen ones are
        // copied below.
        const Json* row;
    };
    const std::string space = spaceId.toStdString();
    std::vector<Change> changes;
    m_backend.forEachRow(table, [&](const Json& row) {
        if (row.value("space_id", "") != space)
            return;
        const std::int64_t micros = rowTimeMicros(row.value("updated_at", Json(nullptr)));
        std::string id = row.value(idColumn, "");
        // Strictly after the position: from (100, "b"), the rows (99, "z") and (100, "b") are
        // skipped, while (100, "c") and (101, "a") are taken.
        if (!after.is_null() && (micros < afterMicros || (micros == afterMicros && id <= afterId)))
            return;
        changes.push_back(Change{micros, std::move(id), &row});
    });
    // Sorting must come before the cut, so that a page holds the earliest changes and its last row
    // is the position for the next call; cutting first could skip rows for good.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.micros != b.micros ? a.micros < b.micros : a.id < b.id;
    });
    if (changes.size() > limit)
        changes.resize(limit);
    std::vector<Json> matching;
    // Full rows are copied only for the page that is returned, not for each row that matched.
    matching.reserve(changes.size());
    for (const Change& change : changes)
        matching.push_back(*change.row);
    Json result = Json::array();
    for (Json& row : matching)
        result.push_back(std::move(row));
    return result;
}

}  // namespace orsel::test
