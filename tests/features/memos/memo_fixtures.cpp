/*
 * Builds memo values that come out the same on every run: fields start from one fixed local
 * instant, a caller may alter them, and Memo::create then turns them into a memo.
 */
#include "features/memos/memo_fixtures.h"

namespace orsel::test {

DateTime fixtureTime(qint64 secondsLater)
{
    // A negative count gives an earlier instant; 60 gives 09:01:00.
    return DateTime::local(2026, 3, 7, 9, 0).addSeconds(secondsLater);
}

MemoFields openMemoFields(const QString& id, double sortOrder)
{
    const QString author = QStringLiteral("partner");
    return MemoFields{
        .id = id,
        .authorId = author,
        .authorName = QStringLiteral("아내"),
        .content = QStringLiteral("장보기 🛒"),
        .createdAt = fixtureTime(),
        .dueOn = std::nullopt,
        .remindAt = std::nullopt,
        .seenAt = {},
        .doneAt = std::nullopt,
        .doneBy = std::nullopt,
        .items = {},
        .attachments = {},
        .sortOrder = sortOrder,
        .activityAt = fixtureTime(),
        .activityBy = author,
        .activityId = id,
    };
}

MemoItem checklistItem(const QString& id, const QString& authorId, OptionalDateTime doneAt)
{
    // doneBy follows doneAt: a finished item names its own author as the finisher, an open item
    // has neither value.
    return MemoItem{
        .id = id,
        .content = QStringLiteral("우유 ") + id,
        .authorId = authorId,
        .createdAt = fixtureTime(10),
        .doneAt = doneAt,
        .doneBy = doneAt ? std::optional(authorId) : std::nullopt,
    };
}

MemoPtr memoWithItems(const QString& id, const QList<MemoItem>& checklist)
{
    MemoFields fields = openMemoFields(id);
    // The headline item takes the memo's own id, so a checklist item with that id would be a
    // duplicate.
    fields.items.append(MemoItem{
        .id = id,
        .content = fields.content,
        .authorId = fields.authorId,
        .createdAt = fields.createdAt,
        .doneAt = std::nullopt,
        .doneBy = std::nullopt,
    });
    fields.items.append(checklist);
    return Memo::create(std::move(fields));
}

}  // namespace orsel::test
