#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/deleted_user.h"
#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_item.h"
#include "features/memos/domain/memo_view_state.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace orsel {

class Memo;
using MemoPtr = std::shared_ptr<const Memo>;

// Every value of a memo, in one place so that creators name each of them.
struct MemoFields {
    QString id;
    // kDeletedUserId stands for an author whose account was deleted.
    QString authorId;
    QString authorName;
    QString content;
    DateTime createdAt;
    // Only the calendar day counts.
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    // Per user id, when that user last saw the memo.
    QMap<QString, DateTime> seenAt;
    OptionalDateTime doneAt;
    std::optional<QString> doneBy;
    // Empty, or the headline item followed by the checklist items.
    QList<MemoItem> items;
    QList<MemoAttachment> attachments;
    // Display rank, higher first.
    double sortOrder = 0.0;
    DateTime activityAt;
    QString activityBy;
    // The memo id, or the id of the checklist item the latest activity touched.
    QString activityId;
};

// What a new memo is made of; everything else starts empty, and the creation is its first activity.
struct NewMemoFields {
    QString id;
    QString authorId;
    QString authorName;
    QString content;
    DateTime createdAt;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    QList<MemoAttachment> attachments;
    double sortOrder = 0.0;
};

// What Memo::update replaces.
struct MemoContentUpdate {
    QList<MemoAttachment> attachments;
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
};

// An immutable memo. Transforms never change the receiver: they answer a new memo, or the receiver
// itself when nothing changes, so that stores can tell a real change by pointer identity.
class Memo final : public std::enable_shared_from_this<Memo> {
    struct Key {};

public:
    // The user id under which the in-memory store edits and deletes checklist items.
    static constexpr auto kLocalUserId = "me";

    Memo(Key, MemoFields fields) : m_fields(std::move(fields)) {}

    [[nodiscard]] static MemoPtr create(MemoFields fields);
    // Not seen, not done, no items, activity (createdAt, authorId, id).
    [[nodiscard]] static MemoPtr createNew(NewMemoFields fields);

    [[nodiscard]] const MemoFields& fields() const { return m_fields; }
    [[nodiscard]] const QString& id() const { return m_fields.id; }
    [[nodiscard]] const QString& authorId() const { return m_fields.authorId; }
    [[nodiscard]] const QString& authorName() const { return m_fields.authorName; }
    [[nodiscard]] const QString& content() const { return m_fields.content; }
    [[nodiscard]] const DateTime& createdAt() const { return m_fields.createdAt; }
    [[nodiscard]] const OptionalDateTime& dueOn() const { return m_fields.dueOn; }
    [[nodiscard]] const OptionalDateTime& remindAt() const { return m_fields.remindAt; }
    [[nodiscard]] const QMap<QString, DateTime>& seenAt() const { return m_fields.seenAt; }
    [[nodiscard]] const OptionalDateTime& doneAt() const { return m_fields.doneAt; }
    [[nodiscard]] const std::optional<QString>& doneBy() const { return m_fields.doneBy; }
    [[nodiscard]] const QList<MemoItem>& items() const { return m_fields.items; }
    [[nodiscard]] const QList<MemoAttachment>& attachments() const { return m_fields.attachments; }
    [[nodiscard]] double sortOrder() const { return m_fields.sortOrder; }
    [[nodiscard]] const DateTime& activityAt() const { return m_fields.activityAt; }
    [[nodiscard]] const QString& activityBy() const { return m_fields.activityBy; }
    [[nodiscard]] const QString& activityId() const { return m_fields.activityId; }
    [[nodiscard]] bool isDone() const { return m_fields.doneAt.has_value(); }
    // Whether other holds every value of this memo; records themselves compare by identity.
    [[nodiscard]] bool holdsSameValues(const Memo& other) const;

    // The items without the headline item, in their order.
    [[nodiscard]] QList<MemoItem> checklistItems() const;
    [[nodiscard]] int completedItemCount() const;
    [[nodiscard]] bool hasItems() const;

    [[nodiscard]] MemoViewState stateFor(const QString& userId) const;

    [[nodiscard]] MemoPtr withSortOrder(double value) const;
    [[nodiscard]] MemoPtr update(MemoContentUpdate change) const;
    [[nodiscard]] MemoPtr addItem(const MemoItem& item) const;
    // Item edits by the local user only; foreign and headline items, and done memos, stay unchanged.
    [[nodiscard]] MemoPtr updateItem(const QString& itemId, const QString& content, const DateTime& now) const;
    [[nodiscard]] MemoPtr removeItem(const QString& itemId, const DateTime& now) const;
    [[nodiscard]] MemoPtr toggleItem(const QString& itemId, const QString& userId, const DateTime& now) const;
    [[nodiscard]] MemoPtr markSeen(const QString& userId, const DateTime& now) const;
    [[nodiscard]] MemoPtr markDone(const QString& userId, const DateTime& now) const;
    [[nodiscard]] MemoPtr reopen(const QString& userId, const DateTime& now) const;

private:
    [[nodiscard]] MemoPtr self() const { return shared_from_this(); }
    // The receiver when next holds the same values, else a new memo.
    [[nodiscard]] MemoPtr derive(MemoFields next) const;
    [[nodiscard]] std::optional<qsizetype> ownChecklistItemIndex(const QString& itemId) const;

    MemoFields m_fields;
};

}  // namespace orsel
