/*
 * Turns the stored rows of a space into the memo list for the screens. Receipts are first gathered
 * by memo id, then each row that is not deleted is decoded into a new memo and compared with the
 * one from the last rebuild. Equal memos are replaced by the earlier object, so a pointer
 * comparison is enough to see what changed.
 */
#include "features/memos/data/memo_rebuild.h"

#include "core/calendar/date_utils.h"
#include "features/memos/data/memo_json_columns.h"

#include <QHash>

namespace orsel {

namespace {

QString authorNameFor(const QString& authorId, const MemoRebuildInput& input)
{
    // The deleted account is checked first, so a name listed for that id would not be shown.
    if (authorId == kDeletedUserId)
        return kDeletedUserName;
    if (const auto found = input.authorNames.constFind(authorId); found != input.authorNames.cend())
        return found.value();
    // The current user may be missing from the member names and still gets their own name; other
    // unknown authors read as deleted.
    return authorId == input.currentUserId ? input.currentUserName : kDeletedUserName;
}

// The memos of the last rebuild by id. A rebuild mostly finds each memo where it was, so the same
// place is tried before the index, which is only made when a memo has moved.
class PreviousMemos {
public:
    // Only a reference is held, so the list must outlive this object unchanged. kNone is static so
    // that a null pointer also leaves something lasting to refer to.
    explicit PreviousMemos(const QList<MemoPtr>* memos) : m_memos(memos ? *memos : kNone) {}

    [[nodiscard]] const MemoPtr* find(const QString& id, qsizetype place) const
    {
        if (place < m_memos.size() && m_memos.at(place)->id() == id)
            return &m_memos.at(place);
        if (m_memos.isEmpty())
            return nullptr;
        // With [a, b, c] before and a now deleted, b is sought at place 0, where a lies; the index
        // is then built once and gives 1.
        if (m_index.isEmpty()) {
            m_index.reserve(m_memos.size());
            for (qsizetype i = 0; i < m_memos.size(); ++i)
                m_index.insert(m_memos.at(i)->id(), i);
        }
        const auto found = m_index.constFind(id);
        return found == m_index.cend() ? nullptr : &m_memos.at(*found);
    }

private:
    static inline const QList<MemoPtr> kNone;
    const QList<MemoPtr>& m_memos;
    mutable QHash<QString, qsizetype> m_index;
};

}  // namespace

MemoPtr memoFromRow(const LocalMemo& row, const MemoRebuildInput& input, const OptionalDateTime& seenAt)
{
    QMap<QString, DateTime> seenTimes;
    if (seenAt)
        seenTimes.insert(input.currentUserId, *seenAt);
    // The UTC conversion of the due day matters west of Greenwich: midnight UTC on the 5th is
    // still the 4th there in local time. A row without activity values counts its creation by the
    // author as the latest activity.
    return Memo::create(MemoFields{
        .id = row.id,
        .authorId = row.authorId,
        .authorName = authorNameFor(row.authorId, input),
        .content = row.content,
        .createdAt = row.createdAt,
        // Stored as UTC midnight of the picked day, shown as that day wherever the user is.
        .dueOn = row.dueOn ? OptionalDateTime(dateOnly(row.dueOn->toUtc())) : std::nullopt,
        .remindAt = row.remindAt,
        .seenAt = std::move(seenTimes),
        .doneAt = row.doneAt,
        .doneBy = row.doneBy,
        .items = decodeMemoItems(row.itemsJson, row.id),
        .attachments = decodeMemoAttachments(row.attachmentsJson, row.id),
        .sortOrder = row.sortOrder,
        .activityAt = row.activityAt.value_or(row.createdAt),
        .activityBy = row.activityBy.value_or(row.authorId),
        .activityId = row.activityId.value_or(row.id),
    });
}

QList<MemoPtr> rebuildMemos(const MemoRebuildInput& input)
{
    // A later receipt of the same memo wins.
    QHash<QString, DateTime> seenTimes;
    for (const LocalMemoReceipt& receipt : input.receipts)
        seenTimes.insert(receipt.memoId, receipt.seenAt);

    const PreviousMemos previous(input.previous);
    QList<MemoPtr> memos;
    memos.reserve(static_cast<qsizetype>(input.rows.size()));
    for (const LocalMemo& row : input.rows) {
        if (row.deletedAt)
            continue;
        const auto seen = seenTimes.constFind(row.id);
        MemoPtr memo = memoFromRow(row, input, seen == seenTimes.cend() ? OptionalDateTime() : OptionalDateTime(*seen));
        // The place is the number of memos kept so far, not the row number, since deleted rows
        // have no place in the earlier list either.
        const MemoPtr* before = previous.find(memo->id(), memos.size());
        memos.append(before && (*before)->holdsSameValues(*memo) ? *before : std::move(memo));
    }
    return memos;
}

}  // namespace orsel
