/*
 * Holds a memo list in memory for one fixed local user and tells listeners when it changes. Edits
 * to one memo go through replace(), which finds the memo by id, asks Memo for a changed version
 * and swaps the pointer in m_memos; adding, deleting and renumbering work on the list directly.
 * Ids of new memos, items and photos draw on the shared m_counter, so it must only ever grow. No
 * operation awaits anything, so with QCoro's eagerly started tasks the change and its notification
 * are done by the time the call returns.
 */
#include "features/memos/application/memo_controller.h"

#include "core/calendar/date_utils.h"

#include "features/memos/domain/memo_order.h"

#include <QHash>

#include <algorithm>

namespace orsel {

namespace {

const QString kUserId = QString::fromLatin1(Memo::kLocalUserId);
const QString kUserName = QStringLiteral("나");

QString microsecondsText(const DateTime& now)
{
    return QString::number(now.microsecondsSinceEpoch());
}

// Drops the time of day from a due day, and passes an absent day through as absent. Reminders do
// not go through here, since their time of day matters.
OptionalDateTime localMidnight(const OptionalDateTime& day)
{
    return day ? OptionalDateTime(dateOnly(*day)) : std::nullopt;
}

// The photo stays at the draft's local path; no file is copied or uploaded here. The caller
// supplies the id and keeps it unique.
MemoAttachment attachmentFromDraft(const MemoAttachmentDraft& draft, QString id)
{
    return MemoAttachment{
        .id = std::move(id),
        .fileName = draft.fileName,
        .contentType = draft.contentType,
        .storagePath = QString(),
        .localPath = draft.localPath,
        .downloadUrl = std::nullopt,
    };
}

// secondsAgo is taken off the time demo() starts with, so 3600 gives a memo written one hour
// earlier.
struct DemoMemo {
    const char* id;
    QString authorId;
    QString authorName;
    QString content;
    qint64 secondsAgo;
};

}  // namespace

MemoController::MemoController(QList<MemoPtr> memos, Clock clock, QObject* parent)
    : MemoStore(parent), m_clock(std::move(clock)), m_memos(std::move(memos))
{
}

std::unique_ptr<MemoController> MemoController::demo(Clock clock)
{
    // Local time, because the year of the due day below is read from it. The clock is read here
    // before it is moved into the controller at the end.
    const DateTime now = clock().toLocal();
    const QString partner = QStringLiteral("partner");
    const QString partnerName = QStringLiteral("아내");
    const DemoMemo samples[] = {
        {"demo-1", partner, partnerName, QStringLiteral("금요일까지 물티슈 2개"), 120},
        {"demo-2", partner, partnerName, QStringLiteral("자동차세 8월 말까지"), 3600},
        {"demo-3", kUserId, kUserName, QStringLiteral("여행용 충전기 챙기기"), 10800},
    };
    QList<MemoPtr> memos;
    for (const DemoMemo& sample : samples) {
        const QString id = QString::fromLatin1(sample.id);
        memos.append(Memo::createNew({
            .id = id,
            .authorId = sample.authorId,
            .authorName = sample.authorName,
            .content = sample.content,
            .createdAt = now.addSeconds(-sample.secondsAgo),
            // The car tax falls due at the end of August whether or not that day has passed.
            .dueOn =
                id == QLatin1String("demo-2") ? OptionalDateTime(DateTime::local(now.year(), 8, 31)) : std::nullopt,
            .remindAt = std::nullopt,
            .attachments = {},
            .sortOrder = 0.0,
        }));
    }
    return std::make_unique<MemoController>(std::move(memos), std::move(clock));
}

// Newest creation first, not latest completion first. Memos created at the same moment keep their
// order in m_memos, as the sort is stable.
QList<MemoPtr> MemoController::doneMemos() const
{
    QList<MemoPtr> done;
    for (const MemoPtr& memo : m_memos) {
        if (memo->stateFor(kUserId) == MemoViewState::done)
            done.append(memo);
    }
    std::stable_sort(done.begin(), done.end(),
                     [](const MemoPtr& a, const MemoPtr& b) { return a->createdAt().isAfter(b->createdAt()); });
    return done;
}

QString MemoController::currentUserId() const
{
    return kUserId;
}

QString MemoController::currentUserName() const
{
    return kUserName;
}

// There is nothing to load, so memos can be read and changed without waiting for this. The
// co_return is what makes the empty body a coroutine.
QCoro::Task<> MemoController::initialize()
{
    co_return;
}

QCoro::Task<> MemoController::resumeSync()
{
    co_return;
}

// A memo needs text or at least one photo; blank text without photos changes nothing and uses up
// no counter value.
QCoro::Task<> MemoController::addMemo(NewMemo memo)
{
    const QString content = memo.content.trimmed();
    if (content.isEmpty() && memo.attachments.isEmpty())
        co_return;
    const DateTime now = m_clock();
    ++m_counter;
    // The counter keeps two memos added in the same microsecond apart. With the counter at 2 and
    // the clock at 5000 microseconds, the memo becomes "5000-3" and its photos "5000-3-0" and
    // "5000-3-1".
    const QString id = microsecondsText(now) + QLatin1Char('-') + QString::number(m_counter);
    QList<MemoAttachment> attachments;
    for (qsizetype i = 0; i < memo.attachments.size(); ++i)
        attachments.append(attachmentFromDraft(memo.attachments.at(i), id + QLatin1Char('-') + QString::number(i)));
    // The new memo is ordered above every open one; done memos do not count. Open orders of 1 and
    // 4 give 4 plus kMemoSortSpacing, and with no open memo the result is kMemoSortSpacing itself.
    double top = 0.0;
    for (const MemoPtr& each : m_memos) {
        if (!each->isDone())
            top = std::max(top, each->sortOrder());
    }
    m_memos.prepend(Memo::createNew({
        .id = id,
        .authorId = kUserId,
        .authorName = kUserName,
        .content = content,
        .createdAt = now,
        .dueOn = localMidnight(memo.dueOn),
        .remindAt = memo.remindAt,
        .attachments = std::move(attachments),
        .sortOrder = top + kMemoSortSpacing,
    }));
    notifyListeners();
}

// Retained photos come first and keep their ids, and the added ones follow. A photo in neither
// list is dropped from the memo. An edit that would leave neither text nor photos is ignored, and
// the memo stays as it was.
QCoro::Task<> MemoController::updateMemo(MemoEdit edit)
{
    const QString content = edit.content.trimmed();
    if (content.isEmpty() && edit.addedAttachments.isEmpty() && edit.retainedAttachments.isEmpty())
        co_return;
    const qsizetype added = edit.addedAttachments.size();
    // With the counter at 5 and two added photos, it moves to 7, the photos get the suffixes 7 and
    // 8, and it ends at 8. The next edit then starts at 9.
    m_counter += added;
    QList<MemoAttachment> attachments = edit.retainedAttachments;
    for (qsizetype i = 0; i < added; ++i) {
        attachments.append(attachmentFromDraft(edit.addedAttachments.at(i), edit.memoId + QStringLiteral("-edit-") +
                                                                                QString::number(m_counter + i)));
    }
    // The ids above run up to counter + added - 1; moving the counter there keeps the photo ids of a
    // later edit of the same memo from repeating them.
    if (added > 0)
        m_counter += added - 1;
    MemoContentUpdate change{
        .attachments = std::move(attachments),
        .content = content,
        .dueOn = localMidnight(edit.dueOn),
        .remindAt = edit.remindAt,
    };
    replace(edit.memoId, [&](const Memo& memo) { return memo.update(change); });
}

QCoro::Task<> MemoController::addMemoItem(NewMemoItem item)
{
    const QString content = item.content.trimmed();
    if (content.isEmpty())
        co_return;
    const DateTime now = m_clock();
    ++m_counter;
    const MemoItem newItem{
        .id = microsecondsText(now) + QStringLiteral("-item-") + QString::number(m_counter),
        .content = content,
        .authorId = kUserId,
        .createdAt = now,
        .doneAt = std::nullopt,
        .doneBy = std::nullopt,
    };
    replace(item.memoId, [&](const Memo& memo) { return memo.addItem(newItem); });
}

QCoro::Task<> MemoController::updateMemoItem(MemoItemEdit edit)
{
    const DateTime now = m_clock();
    replace(edit.memoId, [&](const Memo& memo) { return memo.updateItem(edit.itemId, edit.content, now); });
    co_return;
}

QCoro::Task<> MemoController::toggleMemoItem(MemoItemRef item)
{
    const DateTime now = m_clock();
    replace(item.memoId, [&](const Memo& memo) { return memo.toggleItem(item.itemId, kUserId, now); });
    co_return;
}

QCoro::Task<> MemoController::deleteMemoItem(MemoItemRef item)
{
    const DateTime now = m_clock();
    replace(item.memoId, [&](const Memo& memo) { return memo.removeItem(item.itemId, now); });
    co_return;
}

// An unknown id removes nothing and notifies nobody.
QCoro::Task<> MemoController::deleteMemo(QString memoId)
{
    const auto removed = m_memos.removeIf([&](const MemoPtr& memo) { return memo->id() == memoId; });
    if (removed > 0)
        notifyListeners();
    co_return;
}

QCoro::Task<> MemoController::markSeen(QString memoId)
{
    const DateTime now = m_clock();
    replace(memoId, [&](const Memo& memo) { return memo.markSeen(kUserId, now); });
    co_return;
}

// Seen and done are set in a single replace(), so listeners are told once and never meet the state
// in between.
QCoro::Task<> MemoController::markDone(QString memoId)
{
    replace(memoId, [&](const Memo& memo) {
        const DateTime seenAt = m_clock();
        return memo.markSeen(kUserId, seenAt)->markDone(kUserId, m_clock());
    });
    co_return;
}

QCoro::Task<> MemoController::reopen(QString memoId)
{
    const DateTime now = m_clock();
    replace(memoId, [&](const Memo& memo) { return memo.reopen(kUserId, now); });
    co_return;
}

// Tries to give only the moved memo a new order between its neighbours, and renumbers the open
// memos when no such order comes back. A missing or done memo is not moved. A neighbour that is
// not given or no longer in the list is passed on as absent.
QCoro::Task<> MemoController::reorderMemo(MemoMove move)
{
    const MemoPtr moved = find(move.memoId);
    if (!moved || moved->isDone())
        co_return;
    const MemoPtr above = find(move.beforeMemoId);
    const MemoPtr below = find(move.afterMemoId);
    const std::optional<double> order = memoSortOrderBetween(above ? std::optional(above->sortOrder()) : std::nullopt,
                                                             below ? std::optional(below->sortOrder()) : std::nullopt);
    if (order)
        replace(move.memoId, [&](const Memo& memo) { return memo.withSortOrder(*order); });
    else
        renumber(move);
}

// Works from the display order of the open memos, since the order of m_memos itself is not the
// displayed one. Only beforeMemoId is passed on to place the moved memo.
void MemoController::renumber(const MemoMove& move)
{
    QList<MemoPtr> open;
    for (const MemoPtr& memo : m_memos) {
        if (!memo->isDone())
            open.append(memo);
    }
    QStringList ids;
    for (const MemoPtr& memo : sortedForDisplay(open))
        ids.append(memo->id());
    QHash<QString, double> orders;
    for (const MemoOrderAssignment& assignment : renumberMemoOrders(
             {.openMemoIdsInDisplayOrder = ids, .movedMemoId = move.memoId, .beforeMemoId = move.beforeMemoId})) {
        orders.insert(assignment.memoId, assignment.sortOrder);
    }
    bool changed = false;
    for (MemoPtr& memo : m_memos) {
        const auto order = orders.constFind(memo->id());
        if (memo->isDone() || order == orders.constEnd())
            continue;
        MemoPtr next = memo->withSortOrder(*order);
        // The comparison has to come before the move, which empties next. Listeners are told once
        // after the loop, however many memos changed.
        changed = changed || next != memo;
        memo = std::move(next);
    }
    if (changed)
        notifyListeners();
}

// The transform must return a memo, as its result is stored without a null check. It runs before
// this returns, so callers may capture their locals by reference.
void MemoController::replace(const QString& memoId, const std::function<MemoPtr(const Memo&)>& transform)
{
    const qsizetype index = indexOf(memoId);
    if (index < 0)
        return;
    MemoPtr next = transform(*m_memos.at(index));
    // Getting the same pointer back means nothing changed, so no notification goes out.
    if (next == m_memos.at(index))
        return;
    m_memos[index] = std::move(next);
    notifyListeners();
}

// Returns -1 for an unknown id. If ids were repeated, only the first match would be found, so
// edits rely on them being unique.
qsizetype MemoController::indexOf(const QString& memoId) const
{
    const auto found =
        std::find_if(m_memos.begin(), m_memos.end(), [&](const MemoPtr& memo) { return memo->id() == memoId; });
    return found == m_memos.end() ? -1 : std::distance(m_memos.begin(), found);
}

// Gives null both for no id and for an id that is not in the list, which reorderMemo() treats
// alike.
MemoPtr MemoController::find(const std::optional<QString>& memoId) const
{
    if (!memoId)
        return nullptr;
    const qsizetype index = indexOf(*memoId);
    return index < 0 ? nullptr : m_memos.at(index);
}

}  // namespace orsel
