#include "features/auth/presentation/space_gate.h"

#include "core/async/shared_run.h"
#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/push_notification_coordinator.h"
#include "core/async/after_next_frame.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/orsel_bim_loading_page.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/auth/presentation/space_load_error.h"
#include "features/auth/presentation/space_setup_page.h"
#include "features/memos/application/local_memo_data_failure.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/spaces/application/space_controller.h"

namespace orsel {
namespace {

const QString kRefreshFailed = QStringLiteral("Space refresh failed: ");
const QString kLocalDataDamaged =
    QStringLiteral("이 컴퓨터에 저장된 메모 파일이 손상되어 열 수 없습니다. 파일은 바꾸지 않고 그대로 두었습니다.");
const QString kLocalDataUnavailable = QStringLiteral("이 컴퓨터에 저장된 메모 파일을 열 수 없습니다.");

}  // namespace

SpaceGate::SpaceGate(SpaceGateConfig config, SignedInUser user, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_lifecycle(m_config.ports.lifecycle),
      m_coordinator(m_config.pushNotificationCoordinator), m_user(std::move(user)), m_userName(userDisplayName(m_user)),
      m_moderation(m_config.moderationController), m_slot(this)
{
    setObjectName(QStringLiteral("spaceGate"));
    if (AppLifecycle* lifecycle = m_config.ports.lifecycle)
        connect(lifecycle, &AppLifecycle::stateChanged, this, &SpaceGate::onLifecycleChanged);
    m_factory = m_config.memoStoreFactoryBuilder(m_user.id());
    m_spaceController = std::make_unique<SpaceController>(m_config.spaceRepository, m_config.spaceSelectionStore,
                                                          m_user.id(), m_userName);
    connect(m_spaceController.get(), &ChangeNotifier::changed, this, &SpaceGate::onSpacesChanged);
    std::optional<QString> pendingSpaceId;
    if (PushNotificationCoordinator* coordinator = m_config.pushNotificationCoordinator) {
        pendingSpaceId = coordinator->takePendingSpaceId();
        connect(coordinator, &ChangeNotifier::changed, this, &SpaceGate::onPushNavigation);
    }
    startWithoutWaiting(m_spaceController->initialize(pendingSpaceId), QStringLiteral("Spaces could not be loaded: "));
    startWithoutWaiting(openLocalData(), QStringLiteral("Local memo data could not be opened: "));
    rebuild();
}

QCoro::Task<> SpaceGate::openLocalData()
{
    QPointer<SpaceGate> guard(this);
    // The factory lives as long as this run, whatever becomes of the gate meanwhile.
    const std::shared_ptr<SpaceMemoStoreFactory> factory = m_factory;
    std::optional<bool> damaged;
    try {
        co_await factory->openLocalData();
    } catch (const LocalMemoDataFailure& failure) {
        debugLine(QStringLiteral("Local memo data could not be opened: ") + failure.message());
        damaged = failure.isDamaged();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Local memo data could not be opened: ") + describeError(error));
        damaged = false;
    }
    if (!guard)
        co_return;
    m_localData = damaged ? LocalData::failed : LocalData::open;
    m_localDataDamaged = damaged.value_or(false);
    rebuild();
}

void SpaceGate::retryLocalData()
{
    m_localData = LocalData::opening;
    rebuild();
    startWithoutWaiting(openLocalData(), QStringLiteral("Local memo data could not be opened: "));
}

bool SpaceGate::showLocalDataState()
{
    if (m_localData == LocalData::open)
        return false;
    if (m_localData == LocalData::opening) {
        m_slot.show(QStringLiteral("loading"), [](QWidget* parent) {
            return new OrselBimLoadingPage(QStringLiteral("공간을 준비하고 있어요"), parent);
        });
        return true;
    }
    const QString message = m_localDataDamaged ? kLocalDataDamaged : kLocalDataUnavailable;
    m_slot.show(QStringLiteral("localDataError:") + message, [this, message](QWidget* parent) {
        return new SpaceLoadError(
            message, [this] { retryLocalData(); },
            [this] { startWithoutWaiting(m_config.onSignOut(), QStringLiteral("Sign-out failed: ")); }, parent);
    });
    return true;
}

SpaceGate::~SpaceGate()
{
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    if (m_coordinator)
        disconnect(m_coordinator, nullptr, this, nullptr);
    disconnect(m_spaceController.get(), nullptr, this, nullptr);
    m_slot.destroyNow();
    if (m_memoStore) {
        m_memoStore->dispose();
        m_memoStore.reset();
    }
    for (const QPointer<SpaceMemoStore>& store : std::exchange(m_retiredStores, {})) {
        if (!store)
            continue;
        store->dispose();
        delete store.data();
    }
    m_spaceController->dispose();
    m_spaceController.reset();
    if (m_accountDeletion)
        m_accountDeletion->disposeFactoryAfterwards = true;
    else
        m_factory->dispose();
}

void SpaceGate::updateUser(const SignedInUser& user)
{
    const QString name = userDisplayName(user);
    const bool nameChanged = name != m_userName;
    m_user = user;
    m_userName = name;
    if (nameChanged) {
        // The store carries the user's name; a build makes one with the new name. While screens
        // are open over the inbox (the profile form that saved the name, its account page) the
        // store with the old name stays until they close, so they can show what became of it.
        Navigator* navigator = Navigator::of(this);
        if (m_memoStore && navigator && navigator->depth() > 1) {
            m_renamePending = true;
            connect(navigator, &Navigator::routesChanged, this, &SpaceGate::onRoutesChanged, Qt::UniqueConnection);
        } else {
            releaseStoreNow();
        }
        m_spaceController->updateUserName(name);
    }
    // A kept page takes the new e-mail and names in the build; the settings screens read them
    // from it.
    rebuild();
}

void SpaceGate::onRoutesChanged()
{
    auto* navigator = qobject_cast<Navigator*>(sender());
    if (!m_renamePending || !navigator || navigator->depth() > 1)
        return;
    disconnect(navigator, &Navigator::routesChanged, this, &SpaceGate::onRoutesChanged);
    // From the event loop: the navigator is still closing the last screen.
    QPointer<SpaceGate> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (!guard || !guard->m_renamePending)
                return;
            guard->m_renamePending = false;
            guard->releaseStoreNow();
            guard->rebuild();
        },
        Qt::QueuedConnection);
}

void SpaceGate::rebuild()
{
    // Making or joining a space ends with the setup page reloading the spaces itself, after the
    // new space's invite code is shown: a change that arrives meanwhile (the membership stream
    // sees the new space first) must not take the page, and that code, away.
    if (auto* setup = qobject_cast<SpaceSetupPage*>(m_slot.current()); setup && setup->isBusy()) {
        m_rebuildWhenSetupIdle = true;
        return;
    }
    m_rebuildWhenSetupIdle = false;
    const std::optional<QList<SharedSpace>>& spaces = m_spaceController->spaces();
    if (!spaces) {
        const std::exception_ptr error = m_spaceController->error();
        if (!error) {
            m_slot.show(QStringLiteral("loading"), [](QWidget* parent) {
                return new OrselBimLoadingPage(QStringLiteral("공간을 준비하고 있어요"), parent);
            });
            return;
        }
        const QString message = friendlyAuthError(error);
        m_slot.show(QStringLiteral("error:") + message, [this, message](QWidget* parent) {
            return new SpaceLoadError(
                message, [this] { reloadSpaces(std::nullopt); },
                [this] { startWithoutWaiting(m_config.onSignOut(), QStringLiteral("Sign-out failed: ")); }, parent);
        });
        return;
    }
    if (spaces->isEmpty() || m_showingSpaceSetup) {
        const bool canGoBack = !spaces->isEmpty();
        m_slot.show(canGoBack ? QStringLiteral("setup:added") : QStringLiteral("setup:first"), [this, canGoBack](
                                                                                                   QWidget* parent) {
            SpaceSetupActions actions;
            actions.onReload = [this](std::optional<QString> spaceId) { reloadSpaces(spaceId); };
            actions.onSignOut = [this] {
                startWithoutWaiting(m_config.onSignOut(), QStringLiteral("Sign-out failed: "));
            };
            if (canGoBack) {
                actions.onBack = [this] {
                    m_showingSpaceSetup = false;
                    rebuild();
                };
            }
            auto* page = new SpaceSetupPage(*m_spaceController, std::move(actions), m_config.ports.clipboard, parent);
            connect(page, &SpaceSetupPage::becameIdle, this, [this] {
                if (m_rebuildWhenSetupIdle)
                    rebuild();
            });
            return page;
        });
        return;
    }
    // Only the inbox needs the local data: the spaces' own error and the setup page come first.
    if (showLocalDataState())
        return;
    const std::optional<SharedSpace> selected = m_spaceController->selectedSpace();
    if (m_clearing.contains(selected->id()) || m_leftSpaces.contains(selected->id())) {
        // No store is made for a space whose local data is still being cleared.
        m_slot.show(QStringLiteral("clearing"), [](QWidget* parent) {
            return new OrselBimLoadingPage(QStringLiteral("공간을 준비하고 있어요"), parent);
        });
        return;
    }
    showInbox(*selected);
}

void SpaceGate::showInbox(const SharedSpace& space)
{
    SpaceMemoStore* store = storeForSpace(space.id());
    const QString key = space.id() + QLatin1Char(':') + QString::number(m_inboxGeneration);
    const bool kept = m_slot.key() == key;
    QWidget* shown = m_slot.show(
        key, [this, &space, store](QWidget* parent) { return new MemoInboxPage(inboxConfig(space, store), parent); });
    if (!kept)
        return;
    // A kept page takes the new names, members and counts from the event loop: this build may
    // run inside one of the page's own callbacks, whose record must not change under it.
    QPointer<MemoInboxPage> page = qobject_cast<MemoInboxPage*>(shown);
    QPointer<SpaceGate> guard(this);
    afterNextFrame(this, [guard, page, key] {
        if (!guard || !page || guard->m_slot.key() != key || !guard->m_memoStore)
            return;
        const std::optional<SharedSpace> current = guard->m_spaceController->selectedSpace();
        if (current && current->id() == guard->m_memoStore->spaceId())
            page->updateConfig(guard->inboxConfig(*current, guard->m_memoStore.get()));
    });
}

SpaceMemoStore* SpaceGate::storeForSpace(const QString& spaceId)
{
    const QMap<QString, QString> names = authorNamesForSpace(spaceId);
    if (m_memoStore && m_memoStore->spaceId() == spaceId) {
        QPointer<SpaceMemoStore> store(m_memoStore.get());
        afterNextFrame(this, [store, names] {
            if (store && !store->isDisposed())
                store->updateAuthorNames(names);
        });
        return m_memoStore.get();
    }
    // A new store carries the current name.
    m_renamePending = false;
    MemoStoreRequest request{names, m_user.id(), m_userName, spaceId};
    std::unique_ptr<SpaceMemoStore> fresh = m_factory->createSpaceStore(std::move(request));
    if (m_memoStore)
        retireStore(std::move(m_memoStore), false);
    m_memoStore = std::move(fresh);
    return m_memoStore.get();
}

QMap<QString, QString> SpaceGate::authorNamesForSpace(const QString& spaceId) const
{
    QMap<QString, QString> names;
    const std::optional<QList<SharedSpace>>& spaces = m_spaceController->spaces();
    if (spaces) {
        for (const SharedSpace& space : *spaces) {
            if (space.id() != spaceId)
                continue;
            for (const SpaceMember& member : space.members())
                names.insert(member.userId(), member.displayName());
            return names;
        }
    }
    names.insert(m_user.id(), m_userName);
    return names;
}

void SpaceGate::releaseStoreNow()
{
    m_renamePending = false;
    if (!m_memoStore)
        return;
    ++m_inboxGeneration;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popToFirst();
    if (qobject_cast<MemoInboxPage*>(m_slot.current()))
        m_slot.clear();
    retireStore(std::move(m_memoStore), true);
}

void SpaceGate::retireStore(std::unique_ptr<SpaceMemoStore> store, bool disposeNow)
{
    std::erase_if(m_retiredStores, [](const QPointer<SpaceMemoStore>& each) { return each.isNull(); });
    SpaceMemoStore* retired = store.release();
    m_retiredStores.emplace_back(retired);
    // Deleted from the event loop after the page and the screens that showed it, whose
    // deletions were queued first.
    if (disposeNow) {
        retired->dispose();
        retired->deleteLater();
        return;
    }
    QPointer<SpaceMemoStore> guard(retired);
    afterNextFrame(this, [guard] {
        if (!guard)
            return;
        guard->dispose();
        guard->deleteLater();
    });
}

void SpaceGate::onSpacesChanged()
{
    const std::optional<QList<SharedSpace>>& spaces = m_spaceController->spaces();
    if (spaces) {
        for (auto it = m_leftSpaces.begin(); it != m_leftSpaces.end();) {
            const QString left = *it;
            const bool listed = std::any_of(spaces->cbegin(), spaces->cend(),
                                            [&](const SharedSpace& space) { return space.id() == left; });
            it = listed ? std::next(it) : m_leftSpaces.erase(it);
        }
    }
    if (m_memoStore && spaces) {
        const QString spaceId = m_memoStore->spaceId();
        const bool listed = std::any_of(spaces->cbegin(), spaces->cend(),
                                        [&](const SharedSpace& space) { return space.id() == spaceId; });
        if (!listed) {
            // Left, deleted, or the user was removed from it.
            releaseStoreNow();
            startWithoutWaiting(clearSpaceOnce(spaceId), QStringLiteral("Local data of a lost space could not be "
                                                                        "cleared: "));
        }
    }
    rebuild();
}

void SpaceGate::onLifecycleChanged()
{
    if (m_lifecycle && m_lifecycle->state() == AppLifecycleState::resumed)
        startWithoutWaiting(m_spaceController->refresh(), kRefreshFailed);
}

void SpaceGate::onPushNavigation()
{
    if (!m_coordinator)
        return;
    if (const std::optional<QString> spaceId = m_coordinator->takePendingSpaceId())
        startWithoutWaiting(openPushSpace(*spaceId), kRefreshFailed);
}

QCoro::Task<> SpaceGate::openPushSpace(QString spaceId)
{
    QPointer<SpaceController> controller = m_spaceController.get();
    // A fresh inbox of that space on its first tab, with nothing pushed over it.
    m_showingSpaceSetup = false;
    ++m_inboxGeneration;
    m_inboxTabIndex = 0;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popToFirst();
    m_spaceController->selectSpace(spaceId);
    rebuild();
    if (controller)
        co_await controller->refresh(spaceId);
}

void SpaceGate::reloadSpaces(std::optional<QString> preferredSpaceId)
{
    releaseStoreNow();
    m_showingSpaceSetup = false;
    rebuild();
    startWithoutWaiting(m_spaceController->retry(std::move(preferredSpaceId)), kRefreshFailed);
}

QCoro::Task<> SpaceGate::clearSpaceOnce(QString spaceId)
{
    std::shared_ptr<SharedRun> run = m_clearing.value(spaceId);
    if (!run) {
        run = std::make_shared<SharedRun>(m_factory->clearSpace(spaceId));
        m_clearing.insert(spaceId, run);
        m_lastClear.insert(spaceId, run);
    }
    co_await awaitClear(spaceId, run);
}

QCoro::Task<> SpaceGate::awaitClear(QString spaceId, std::shared_ptr<SharedRun> run)
{
    QPointer<SpaceGate> guard(this);
    std::exception_ptr failure;
    try {
        co_await run->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard && m_clearing.value(spaceId) == run) {
        m_clearing.remove(spaceId);
        rebuild();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void SpaceGate::showMessage(const QString& text)
{
    if (RootStack* root = RootStack::of(this))
        root->messageBars()->show(MessageBarEntry{text, 4000, QString(), nullptr},
                                  MessageBarModel::Placement::replaceCurrent);
}

}  // namespace orsel
