/*
 * Builds immutable memos and derives changed ones from them. A transform copies the fields, edits
 * the copy and hands it to derive, which answers the receiver when no value differs and a new memo
 * otherwise; transforms whose preconditions fail answer the receiver at once. The headline item
 * shares the memo's id, so code that concerns the checklist skips that id. Done state, seenAt and
 * the activity fields are kept in step by the transforms, and stateFor reads all three to tell
 * what one user sees.
 */
#include "features/memos/domain/memo.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace orsel {

namespace {

// Field-by-field sameness, used only to decide whether a transform changed anything; records
// themselves compare by identity.
bool sameItem(const MemoItem& a, const MemoItem& b)
{
    return a.id == b.id && a.content == b.content && a.authorId == b.authorId && a.createdAt == b.createdAt &&
           a.doneAt == b.doneAt && a.doneBy == b.doneBy;
}

bool sameAttachment(const MemoAttachment& a, const MemoAttachment& b)
{
    return a.id == b.id && a.fileName == b.fileName && a.contentType == b.contentType &&
           a.storagePath == b.storagePath && a.localPath == b.localPath && a.downloadUrl == b.downloadUrl;
}

template <typename T, typename Same> bool sameList(const QList<T>& a, const QList<T>& b, Same same)
{
    // With both end iterators given, lists of different length compare unequal instead of being
    // read past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// derive relies on this covering every field: a change to a field left out here would be dropped,
// because the receiver would be answered instead.
bool sameFields(const MemoFields& a, const MemoFields& b)
{
    // Bitwise, so that 0.0 and -0.0 differ and a NaN order stays the same order.
    return a.id == b.id && a.authorId == b.authorId && a.authorName == b.authorName && a.content == b.content &&
           a.createdAt == b.createdAt && a.dueOn == b.dueOn && a.remindAt == b.remindAt && a.seenAt == b.seenAt &&
           a.doneAt == b.doneAt && a.doneBy == b.doneBy && sameList(a.items, b.items, sameItem) &&
           sameList(a.attachments, b.attachments, sameAttachment) &&
           std::bit_cast<std::uint64_t>(a.sortOrder) == std::bit_cast<std::uint64_t>(b.sortOrder) &&
           a.activityAt == b.activityAt && a.activityBy == b.activityBy && a.activityId == b.activityId;
}

// doneAt and doneBy are set and cleared as a pair; isDone looks at doneAt alone.
void clearDone(MemoFields& fields)
{
    fields.doneAt.reset();
    fields.doneBy.reset();
}

void setActivity(MemoFields& fields, const DateTime& at, const QString& by, const QString& id)
{
    fields.activityAt = at;
    fields.activityBy = by;
    fields.activityId = id;
}

}  // namespace

MemoPtr Memo::create(MemoFields fields)
{
    // self() uses shared_from_this, which needs a memo already owned by a shared_ptr, as
    // make_shared arranges here.
    return std::make_shared<const Memo>(Key{}, std::move(fields));
}

MemoPtr Memo::createNew(NewMemoFields fields)
{
    // These copies are taken before the moves below: the initializers run in order, so id and
    // authorId are already moved from when the activity fields are filled.
    const DateTime createdAt = fields.createdAt;
    const QString authorId = fields.authorId;
    const QString id = fields.id;
    return create(MemoFields{
        .id = std::move(fields.id),
        .authorId = std::move(fields.authorId),
        .authorName = std::move(fields.authorName),
        .content = std::move(fields.content),
        .createdAt = fields.createdAt,
        .dueOn = fields.dueOn,
        .remindAt = fields.remindAt,
        .seenAt = {},
        .doneAt = std::nullopt,
        .doneBy = std::nullopt,
        .items = {},
        .attachments = std::move(fields.attachments),
        .sortOrder = fields.sortOrder,
        .activityAt = createdAt,
        .activityBy = authorId,
        .activityId = id,
    });
}

QList<MemoItem> Memo::checklistItems() const
{
    QList<MemoItem> result;
    for (const MemoItem& item : m_fields.items) {
        // The headline is recognised by its id, not by its position.
        if (item.id != m_fields.id)
            result.append(item);
    }
    return result;
}

int Memo::completedItemCount() const
{
    const QList<MemoItem> checklist = checklistItems();
    return static_cast<int>(
        std::count_if(checklist.begin(), checklist.end(), [](const MemoItem& item) { return item.isDone(); }));
}

bool Memo::hasItems() const
{
    // A list holding only the headline answers false.
    return std::any_of(m_fields.items.begin(), m_fields.items.end(),
                       [this](const MemoItem& item) { return item.id != m_fields.id; });
}

MemoViewState Memo::stateFor(const QString& userId) const
{
    // The order of the checks matters: done wins for every user, and the user behind the latest
    // activity counts as having seen it even without a seenAt entry.
    if (m_fields.doneAt)
        return MemoViewState::done;
    if (m_fields.activityBy == userId)
        return MemoViewState::seen;
    const auto seen = m_fields.seenAt.constFind(userId);
    // Equal times count as seen: with activity at 10:00, a visit at 10:00 gives seen and one at
    // 09:59 gives newMemo.
    if (seen != m_fields.seenAt.constEnd() && !seen->isBefore(m_fields.activityAt))
        return MemoViewState::seen;
    return MemoViewState::newMemo;
}

MemoPtr Memo::withSortOrder(double value) const
{
    MemoFields next = m_fields;
    next.sortOrder = value;
    return derive(std::move(next));
}

// Done state, seenAt and activity stay as they are, so an edit of the text does not turn the memo
// new for anyone.
MemoPtr Memo::update(MemoContentUpdate change) const
{
    MemoFields next = m_fields;
    next.attachments = std::move(change.attachments);
    next.content = std::move(change.content);
    next.dueOn = change.dueOn;
    next.remindAt = change.remindAt;
    // Keeps the headline equal to the memo text; this relies on the headline being the first item.
    if (!next.items.isEmpty())
        next.items.first().content = next.content;
    return derive(std::move(next));
}

MemoPtr Memo::addItem(const MemoItem& item) const
{
    MemoFields next = m_fields;
    // The first checklist item also brings in the headline ahead of it: memo m1 without items,
    // given c1, ends up with m1, c1.
    if (next.items.isEmpty()) {
        next.items.append(MemoItem{
            .id = m_fields.id,
            .content = m_fields.content,
            .authorId = m_fields.authorId,
            .createdAt = m_fields.createdAt,
            .doneAt = std::nullopt,
            .doneBy = std::nullopt,
        });
    }
    next.items.append(item);
    // The item's author has seen their own addition; insert replaces any earlier time for that
    // user.
    next.seenAt.insert(item.authorId, item.createdAt);
    // Adding an item reopens a done memo.
    clearDone(next);
    setActivity(next, item.createdAt, item.authorId, item.id);
    return derive(std::move(next));
}

// Gives none for the headline, for an unknown id and for an item written by someone else. The
// index also fits a fresh copy of the fields, which has the same items in the same order.
std::optional<qsizetype> Memo::ownChecklistItemIndex(const QString& itemId) const
{
    if (itemId == m_fields.id)
        return std::nullopt;
    for (qsizetype i = 0; i < m_fields.items.size(); ++i) {
        const MemoItem& item = m_fields.items.at(i);
        if (item.id == itemId)
            return item.authorId == QLatin1String(kLocalUserId) ? std::optional(i) : std::nullopt;
    }
    return std::nullopt;
}

// Saving the same text at a new time still gives a new memo, since seenAt and the activity move to
// now.
MemoPtr Memo::updateItem(const QString& itemId, const QString& content, const DateTime& now) const
{
    const QString trimmed = content.trimmed();
    const std::optional<qsizetype> index = ownChecklistItemIndex(itemId);
    if (isDone() || trimmed.isEmpty() || !index)
        return self();
    const QString me = QString::fromLatin1(kLocalUserId);
    MemoFields next = m_fields;
    next.items[*index].content = trimmed;
    next.seenAt.insert(me, now);
    setActivity(next, now, me, itemId);
    return derive(std::move(next));
}

MemoPtr Memo::removeItem(const QString& itemId, const DateTime& now) const
{
    const std::optional<qsizetype> index = ownChecklistItemIndex(itemId);
    if (isDone() || !index)
        return self();
    const QString me = QString::fromLatin1(kLocalUserId);
    MemoFields next = m_fields;
    // Removing c1 from m1, c1 leaves only the headline, which is then cleared too; removing it
    // from m1, c1, c2 leaves m1, c2.
    next.items.removeAt(*index);
    // A headline without checklist items is no checklist at all.
    if (next.items.size() == 1 && next.items.first().id == next.id)
        next.items.clear();
    next.seenAt.insert(me, now);
    clearDone(next);
    setActivity(next, now, me, itemId);
    return derive(std::move(next));
}

// Unlike updateItem, this has no author check and also works on a done memo. Activity and seenAt
// are not touched, so ticking an item does not turn the memo new for others.
MemoPtr Memo::toggleItem(const QString& itemId, const QString& userId, const DateTime& now) const
{
    const auto found = std::find_if(m_fields.items.begin(), m_fields.items.end(),
                                    [&](const MemoItem& item) { return item.id == itemId; });
    // Toggling nothing must not complete or reopen the memo.
    if (found == m_fields.items.end())
        return self();
    MemoFields next = m_fields;
    // found points into the receiver's list, so only its position carries over. The non-const
    // access detaches the shared QList, which keeps the receiver unchanged.
    MemoItem& item = next.items[std::distance(m_fields.items.begin(), found)];
    if (item.isDone()) {
        item.doneAt.reset();
        item.doneBy.reset();
    } else {
        item.doneAt = now;
        item.doneBy = userId;
    }
    // The memo's done state follows from the checklist after the toggle: with c1 done and c2 open,
    // toggling c2 completes the memo, and toggling c1 after that reopens it.
    bool anyChecklist = false;
    bool allDone = true;
    for (const MemoItem& each : next.items) {
        // addItem creates the headline without doneAt, so counting it would keep allDone false.
        if (each.id == next.id)
            continue;
        anyChecklist = true;
        allDone = allDone && each.isDone();
    }
    // allDone stays true when the loop meets no checklist item, hence the extra test.
    if (anyChecklist && allDone) {
        next.doneAt = now;
        next.doneBy = userId;
        next.remindAt.reset();
    } else {
        clearDone(next);
    }
    return derive(std::move(next));
}

MemoPtr Memo::markSeen(const QString& userId, const DateTime& now) const
{
    // Repeated calls answer the same pointer, as the first one already made the state seen.
    if (stateFor(userId) != MemoViewState::newMemo)
        return self();
    MemoFields next = m_fields;
    next.seenAt.insert(userId, now);
    return derive(std::move(next));
}

MemoPtr Memo::markDone(const QString& userId, const DateTime& now) const
{
    MemoFields next = m_fields;
    next.doneAt = now;
    next.doneBy = userId;
    // The reminder is dropped for good: reopen does not bring it back.
    next.remindAt.reset();
    return derive(std::move(next));
}

// Besides clearing the done state, this unticks the checklist item finished last, so that a
// completed checklist has an open item again. Activity is recorded only when there was such an
// item.
MemoPtr Memo::reopen(const QString& userId, const DateTime& now) const
{
    MemoFields next = m_fields;
    clearDone(next);
    std::optional<qsizetype> latest;
    for (qsizetype i = 0; i < next.items.size(); ++i) {
        const MemoItem& item = next.items.at(i);
        if (item.id == next.id || !item.doneAt)
            continue;
        // latest only ever names an item with doneAt, so it can be dereferenced. On a tie the
        // earlier item stays: with c1 at 10:00 and c2 and c3 at 11:00, c2 is reopened.
        if (!latest || item.doneAt->isAfter(*next.items.at(*latest).doneAt))
            latest = i;
    }
    if (latest) {
        MemoItem& item = next.items[*latest];
        item.doneAt.reset();
        item.doneBy.reset();
        setActivity(next, now, userId, item.id);
    }
    return derive(std::move(next));
}

bool Memo::holdsSameValues(const Memo& other) const
{
    return sameFields(m_fields, other.m_fields);
}

MemoPtr Memo::derive(MemoFields next) const
{
    if (sameFields(m_fields, next))
        return self();
    return create(std::move(next));
}

}  // namespace orsel
