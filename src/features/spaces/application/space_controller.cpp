/*
 * Keeps the user's list of spaces and the selection current: refresh loads the list, settles the
 * selection and then tells the listeners. initialize restores the selection, ensures the personal
 * space, loads once and then opens the membership stream, whose changes lead back to refresh, as
 * do creating, joining, leaving and renaming. A generation counter lets the newest load win, and
 * coroutines that use members after a wait first check that the controller is still there. Counts
 * lowered on this side are merged with the loaded ones before the list is published.
 */
#include "features/spaces/application/space_controller.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/util/app_failure.h"
#include "features/spaces/application/space_selection_store.h"
#include "features/spaces/domain/space_repository.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace orsel {
namespace {

// Asked after a co_await, before members are touched again. The QPointer turns null when the
// controller is deleted; a disposed one may still exist, so both are tested, the pointer first.
bool isGone(const QPointer<SpaceController>& self)
{
    return !self || self->isDisposed();
}

// The text inside an exception_ptr can be reached only by throwing it again and catching it.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return describeError(failure);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

const QString kRefreshFailedPrefix = QStringLiteral("Space refresh failed: ");

}  // namespace

SpaceController::SpaceController(std::shared_ptr<SpaceRepository> repository,
                                 std::shared_ptr<SpaceSelectionStore> selectionStore, QString userId, QString userName,
                                 QObject* parent)
    : ChangeNotifier(parent), m_repository(std::move(repository)), m_selectionStore(std::move(selectionStore)),
      m_userId(std::move(userId)), m_userName(std::move(userName))
{
}

SpaceController::~SpaceController() = default;

// The fallback leaves the stored id alone: with A and B listed and C selected, this returns A
// while selectedSpaceId still says C.
std::optional<SharedSpace> SpaceController::selectedSpace() const
{
    if (!m_spaces || m_spaces->isEmpty())
        return std::nullopt;
    for (const SharedSpace& space : *m_spaces) {
        if (m_selectedSpaceId && space.id() == *m_selectedSpaceId)
            return space;
    }
    return m_spaces->first();
}

QCoro::Task<> SpaceController::initialize(std::optional<QString> initialSpaceId)
{
    // A start under way or an open stream turns a second call into nothing. After a failed start
    // neither is set, so retry can run the whole start again.
    if (m_starting || m_membershipSubscription)
        co_return;
    QPointer<SpaceController> self(this);
    // These copies live in the coroutine frame, so the repository and the store survive a
    // controller that is deleted during a wait.
    auto repository = m_repository;
    auto selectionStore = m_selectionStore;
    const QString userId = m_userId;
    m_starting = true;
    m_selectedSpaceId = std::move(initialSpaceId);
    if (!m_selectedSpaceId) {
        try {
            std::optional<QString> stored = co_await selectionStore->readSelectedSpaceId(userId);
            // A selection made while the store was being read is newer than the stored one and
            // wins.
            if (!isGone(self) && !m_selectedSpaceId)
                m_selectedSpaceId = std::move(stored);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("Last selected space could not be restored: ") + describeError(error));
        }
    }
    if (isGone(self))
        co_return;

    std::exception_ptr failure;
    try {
        co_await repository->ensurePersonalSpace();
    } catch (...) {
        failure = std::current_exception();
    }
    if (isGone(self))
        co_return;
    if (failure) {
        // Without the personal space nothing else is loaded and no membership stream starts.
        m_starting = false;
        m_error = failure;
        notifyListeners();
        co_return;
    }

    // refresh reports its own failure and does not throw, so the stream below opens even after a
    // failed first load, and a later membership change loads the list again.
    co_await refresh();
    if (isGone(self))
        co_return;
    m_starting = false;
    // The callback holds a bare this. That works because the controller owns the subscription, and
    // dropping it ends the calls.
    m_membershipSubscription = repository->watchMemberships(
        userId, [this] { startWithoutWaiting(refresh(), kRefreshFailedPrefix); },
        [](const QString& error) { debugLine(QStringLiteral("Space membership realtime is unavailable: ") + error); });
}

QCoro::Task<> SpaceController::retry(std::optional<QString> preferredSpaceId)
{
    if (isDisposed())
        co_return;
    // With no preferred id the current selection is passed on, so the store is read again only
    // when nothing is selected.
    if (!m_starting && !m_membershipSubscription)
        co_await initialize(preferredSpaceId ? preferredSpaceId : m_selectedSpaceId);
    else
        co_await refresh(std::move(preferredSpaceId));
}

QCoro::Task<> SpaceController::refresh(std::optional<QString> preferredSpaceId)
{
    if (isDisposed())
        co_return;
    QPointer<SpaceController> self(this);
    auto repository = m_repository;
    if (preferredSpaceId)
        m_selectedSpaceId = std::move(preferredSpaceId);
    // Numbers this load. If load 4 is still waiting when load 5 starts, the counter reads 5 when 4
    // answers, and its list or its failure is dropped.
    const int generation = ++m_refreshGeneration;

    std::optional<QList<SharedSpace>> loaded;
    std::exception_ptr failure;
    try {
        // Named first: GCC 12 destroys a braced temporary inside a co_await expression twice.
        SpaceListRequest request{m_userId, m_userName};
        loaded = co_await repository->loadSpaces(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (isGone(self) || generation != m_refreshGeneration)
        co_return;
    if (failure) {
        if (!m_spaces) {
            m_error = failure;
            notifyListeners();
        } else {
            debugLine(kRefreshFailedPrefix + describe(failure));
        }
        co_return;
    }

    const std::optional<QList<SharedSpace>> previous = m_spaces;
    const std::optional<QString> previousSelection = m_selectedSpaceId;
    const bool hadError = m_error != nullptr;
    // This also updates the acknowledgement maps, so it must run once per applied load and not for
    // an answer that was dropped above.
    m_spaces = reconcileNewMemoCounts(*loaded);
    m_error = nullptr;
    const bool selectionListed =
        m_selectedSpaceId && std::any_of(m_spaces->cbegin(), m_spaces->cend(),
                                         [&](const SharedSpace& space) { return space.id() == *m_selectedSpaceId; });
    // Covers a stored id that is no longer valid and a space the user has just left: the first
    // listed space takes over, and an empty list clears the selection.
    if (!selectionListed)
        m_selectedSpaceId = m_spaces->isEmpty() ? std::nullopt : std::optional<QString>(m_spaces->first().id());
    // A refresh that only confirms what the screens show tells them nothing: redrawing an inbox of
    // a thousand memos for it is not free (the membership stream's first answer is such a one).
    if (!hadError && previous == m_spaces && previousSelection == m_selectedSpaceId)
        co_return;
    // Told first: the choice is written down after the screens have it, as that write waits for the disk.
    notifyListeners();
    // A listener may have disposed or deleted the controller during the call above.
    if (!isGone(self))
        startWithoutWaiting(persistSelectedSpace(), QStringLiteral("Last selected space could not be saved: "));
}

void SpaceController::selectSpace(const QString& spaceId)
{
    // An unset selection equals no id, so the first choice passes. The id is not checked against
    // the list; the next applied refresh replaces one that is not listed.
    if (isDisposed() || m_selectedSpaceId == spaceId)
        return;
    m_selectedSpaceId = spaceId;
    startWithoutWaiting(persistSelectedSpace(), QStringLiteral("Last selected space could not be saved: "));
    notifyListeners();
}

void SpaceController::acknowledgeNewMemo(const QString& spaceId)
{
    if (isDisposed() || !m_spaces)
        return;
    QList<SharedSpace> spaces = *m_spaces;
    const auto it =
        std::find_if(spaces.begin(), spaces.end(), [&](const SharedSpace& space) { return space.id() == spaceId; });
    // An unknown space or a count already at 0 is left alone, so the shown count does not go below
    // 0 here.
    if (it == spaces.end() || it->newMemoCount() <= 0)
        return;
    // The baseline is the count before the first acknowledgement and stays put for later ones. Two
    // acknowledgements in a space with 5 new memos leave baseline 5, acknowledged 2 and a shown
    // count of 3.
    if (!m_newMemoBaselines.contains(spaceId))
        m_newMemoBaselines.insert(spaceId, it->newMemoCount());
    m_acknowledgedNewMemos[spaceId] += 1;
    *it = it->copyWith(it->newMemoCount() - 1);
    m_spaces = std::move(spaces);
    notifyListeners();
}

// Subtracts from each loaded count the acknowledgements the backend has not counted yet. With
// baseline 5 and 2 acknowledged, a loaded 3 means both are counted: the entries go and 3 is shown.
// A loaded 4 means one is counted: 1 remains, the baseline becomes 4 and 3 is shown. A loaded 6
// shows none counted, so 4 is shown.
QList<SharedSpace> SpaceController::reconcileNewMemoCounts(const QList<SharedSpace>& loaded)
{
    QSet<QString> listed;
    for (const SharedSpace& space : loaded)
        listed.insert(space.id());
    // Spaces that are no longer listed lose their entries, so one that is joined again later
    // starts without old acknowledgements.
    for (auto* map : {&m_acknowledgedNewMemos, &m_newMemoBaselines}) {
        for (auto it = map->begin(); it != map->end();)
            it = listed.contains(it.key()) ? std::next(it) : map->erase(it);
    }

    QList<SharedSpace> result;
    result.reserve(loaded.size());
    for (const SharedSpace& space : loaded) {
        const int acknowledged = m_acknowledgedNewMemos.value(space.id(), 0);
        const auto baseline = m_newMemoBaselines.constFind(space.id());
        if (acknowledged == 0 || baseline == m_newMemoBaselines.cend()) {
            result.append(space);
            continue;
        }
        const int backendCount = space.newMemoCount();
        // Acknowledgements the backend has counted meanwhile.
        const int caughtUp = *baseline > backendCount ? *baseline - backendCount : 0;
        const int remaining = acknowledged > caughtUp ? acknowledged - caughtUp : 0;
        if (remaining == 0) {
            m_acknowledgedNewMemos.remove(space.id());
            m_newMemoBaselines.remove(space.id());
            result.append(space);
            continue;
        }
        m_acknowledgedNewMemos.insert(space.id(), remaining);
        m_newMemoBaselines.insert(space.id(), backendCount);
        result.append(space.copyWith(backendCount > remaining ? backendCount - remaining : 0));
    }
    return result;
}

QCoro::Task<> SpaceController::persistSelectedSpace()
{
    if (!m_selectedSpaceId)
        co_return;
    auto selectionStore = m_selectionStore;
    try {
        // No member is used after this wait, so no check for a deleted controller follows.
        co_await selectionStore->writeSelectedSpaceId(m_userId, *m_selectedSpaceId);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Last selected space could not be saved: ") + describeError(error));
    }
}

// A failure of the creation reaches the caller, but one of the reload does not, so a returned
// result means the space was made even if the list is still the old one.
QCoro::Task<CreatedSpace> SpaceController::createSpace(QString name)
{
    QPointer<SpaceController> self(this);
    auto repository = m_repository;
    CreatedSpace created = co_await repository->createSpace(name);
    if (!isGone(self))
        co_await refresh(created.spaceId);
    co_return created;
}

QCoro::Task<QString> SpaceController::joinSpace(QString inviteCode)
{
    QPointer<SpaceController> self(this);
    auto repository = m_repository;
    QString spaceId = co_await repository->joinSpace(inviteCode);
    if (!isGone(self))
        co_await refresh(spaceId);
    co_return spaceId;
}

// No preferred space is passed: if the space left was the selected one, refresh picks the first
// that remains.
QCoro::Task<> SpaceController::leaveSpace(QString spaceId)
{
    QPointer<SpaceController> self(this);
    auto repository = m_repository;
    co_await repository->leaveSpace(spaceId);
    if (!isGone(self))
        co_await refresh();
}

QCoro::Task<QString> SpaceController::inviteTo(QString spaceId)
{
    auto repository = m_repository;
    co_return co_await repository->rotateInviteCode(spaceId);
}

// The name travels in the load request, so a changed one needs a new load. A blank or unchanged
// name is ignored.
void SpaceController::updateUserName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (isDisposed() || trimmed.isEmpty() || trimmed == m_userName)
        return;
    m_userName = trimmed;
    startWithoutWaiting(refresh(), kRefreshFailedPrefix);
}

void SpaceController::dispose()
{
    // The stream goes first, so no membership change can ask a disposed controller for a refresh.
    m_membershipSubscription.reset();
    ChangeNotifier::dispose();
}

}  // namespace orsel
