/*
 * Sorts unread memos into new and updated by comparing each memo record with the one tracked from
 * the previous synchronize. Its id sets then drive the filtered lists and the one-time claims. A
 * claim is given back by releaseExposure, while acknowledge ends only the emphasis. Memos that
 * leave the list are dropped from the tracked records and from the id sets together, so one that
 * returns is treated as seen for the first time.
 */
#include "features/memos/application/memo_inbox_session.h"

#include <algorithm>

namespace orsel {

namespace {

// Compares instants, author and activity id, so a record that changed in other ways keeps its
// present emphasis, and an acknowledged memo is not emphasised again.
bool sameActivity(const Memo& a, const Memo& b)
{
    return a.activityAt().microsecondsSinceEpoch() == b.activityAt().microsecondsSinceEpoch() &&
           a.activityId() == b.activityId() && a.activityBy() == b.activityBy();
}

bool isChecklistActivity(const Memo& memo)
{
    // Activity carrying the memo's own id concerns the memo itself. An id that matches no current
    // checklist item also answers false, so that memo counts as new rather than updated.
    if (memo.activityId() == memo.id())
        return false;
    const QList<MemoItem> checklist = memo.checklistItems();
    return std::any_of(checklist.begin(), checklist.end(),
                       [&](const MemoItem& item) { return item.id == memo.activityId(); });
}

}  // namespace

void MemoInboxSession::synchronize(const QList<MemoPtr>& memos)
{
    for (const MemoPtr& memo : memos) {
        const QString& id = memo->id();
        auto tracked = m_tracked.find(id);
        // Records are immutable: the same record as last time has nothing new to say.
        if (tracked != m_tracked.end() && *tracked == memo)
            continue;
        // The record before this one, kept for its activity.
        const MemoPtr previous = tracked == m_tracked.end() ? nullptr : *tracked;
        // Comes after previous is copied, because inserting overwrites the old record and can
        // invalidate the iterator.
        m_tracked.insert(id, memo);

        if (memo->isDone()) {
            m_newMemoIds.remove(id);
            m_updatedMemoIds.remove(id);
            // Remembering the id here is what lets a later open record be recognised as reopened.
            m_doneMemoIds.insert(id);
            continue;
        }
        // A reopened memo is not emphasised.
        if (m_doneMemoIds.remove(id)) {
            m_newMemoIds.remove(id);
            m_updatedMemoIds.remove(id);
            continue;
        }
        if (!previous) {
            classify(*memo);
        } else if (!sameActivity(*previous, *memo)) {
            // Cleared before classifying, since the latest activity may be of the other kind or
            // need no emphasis at all. This also keeps an id out of both sets at once.
            m_newMemoIds.remove(id);
            m_updatedMemoIds.remove(id);
            classify(*memo);
        }
    }
    // Every listed memo is tracked now; more tracked ones mean some left the space.
    if (m_tracked.size() <= memos.size())
        return;
    // Equal list lengths do not hide a departure: with A and B tracked and B and C listed, the
    // loop leaves three tracked against two listed, so A is removed.
    QSet<QString> present;
    present.reserve(memos.size());
    for (const MemoPtr& memo : memos)
        present.insert(memo->id());
    m_tracked.removeIf([&](const auto& entry) { return !present.contains(entry.key()); });
    for (QSet<QString>* ids : {&m_newMemoIds, &m_updatedMemoIds, &m_doneMemoIds, &m_claimedMemoIds})
        ids->removeIf([&](const QString& id) { return !present.contains(id); });
}

void MemoInboxSession::classify(const Memo& memo)
{
    if (memo.stateFor(m_userId) != MemoViewState::newMemo)
        return;
    (isChecklistActivity(memo) ? m_updatedMemoIds : m_newMemoIds).insert(memo.id());
}

QList<MemoPtr> MemoInboxSession::newMemos(const QList<MemoPtr>& memos) const
{
    return filtered(memos, m_newMemoIds);
}

QList<MemoPtr> MemoInboxSession::updatedMemos(const QList<MemoPtr>& memos) const
{
    return filtered(memos, m_updatedMemoIds);
}

QList<MemoPtr> MemoInboxSession::filtered(const QList<MemoPtr>& memos, const QSet<QString>& ids)
{
    QList<MemoPtr> result;
    for (const MemoPtr& memo : memos) {
        if (ids.contains(memo->id()))
            result.append(memo);
    }
    return result;
}

bool MemoInboxSession::claimExposure(const Memo& memo, bool visible)
{
    if (!visible)
        return false;
    if (!m_newMemoIds.contains(memo.id()) && !m_updatedMemoIds.contains(memo.id()))
        return false;
    if (m_claimedMemoIds.contains(memo.id()))
        return false;
    // Recorded only after the other tests pass, so a memo that is off screen or not emphasised
    // does not use up its claim.
    m_claimedMemoIds.insert(memo.id());
    return true;
}

void MemoInboxSession::releaseExposure(const QString& memoId)
{
    m_claimedMemoIds.remove(memoId);
}

void MemoInboxSession::acknowledge(const QString& memoId)
{
    m_newMemoIds.remove(memoId);
    m_updatedMemoIds.remove(memoId);
}

void MemoInboxSession::reset()
{
    m_tracked.clear();
    m_newMemoIds.clear();
    m_updatedMemoIds.clear();
    m_doneMemoIds.clear();
    m_claimedMemoIds.clear();
}

}  // namespace orsel
