#include "features/auth/presentation/space_gate.h"

#include "core/async/after_next_frame.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/orsel_bim_loading_page.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/auth/presentation/space_gate_state.h"
#include "features/auth/presentation/space_load_error.h"
#include "features/auth/presentation/space_setup_page.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/spaces/application/space_controller.h"

namespace orsel {
namespace {

const QString kLocalDataDamaged =
    QStringLiteral("이 컴퓨터에 저장된 메모 파일이 손상되어 열 수 없습니다. 파일은 바꾸지 않고 그대로 두었습니다.");
const QString kLocalDataUnavailable = QStringLiteral("이 컴퓨터에 저장된 메모 파일을 열 수 없습니다.");

}  // namespace

SpaceGate::SpaceGate(SpaceGateConfig config, SignedInUser user, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_slot(this)
{
    setObjectName(QStringLiteral("spaceGate"));
    // A frame is the view's: only the gate knows when the page it replaced has stopped drawing
    // the store it showed, so the state leaves that moment to it.
    m_state = std::make_unique<SpaceGateState>(
        m_config, std::move(user), [this](std::function<void()> run) { afterNextFrame(this, std::move(run)); });
    connect(m_state.get(), &SpaceGateState::changed, this, &SpaceGate::rebuild);
    connect(m_state.get(), &SpaceGateState::inboxGenerationChanged, this, &SpaceGate::closePushedScreens);
    connect(m_state.get(), &SpaceGateState::storeAboutToBeReleased, this, &SpaceGate::dropInboxPage);
    rebuild();
}

SpaceGate::~SpaceGate()
{
    disconnect(m_state.get(), nullptr, this, nullptr);
    m_state->stopObserving();
    m_slot.destroyNow();
    m_state.reset();
}

void SpaceGate::updateUser(const SignedInUser& user)
{
    // The store carries the user's name; a build makes one with the new name. While screens are
    // open over the inbox (the profile form that saved the name, its account page) the store with
    // the old name stays until they close, so they can show what became of it.
    Navigator* navigator = Navigator::of(this);
    m_state->setUser(user, navigator && navigator->depth() > 1);
    if (m_state->isRenamePending() && navigator)
        connect(navigator, &Navigator::routesChanged, this, &SpaceGate::onRoutesChanged, Qt::UniqueConnection);
}

void SpaceGate::onRoutesChanged()
{
    auto* navigator = qobject_cast<Navigator*>(sender());
    if (!m_state->isRenamePending() || !navigator || navigator->depth() > 1)
        return;
    disconnect(navigator, &Navigator::routesChanged, this, &SpaceGate::onRoutesChanged);
    // From the event loop: the navigator is still closing the last screen.
    QPointer<SpaceGate> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (guard)
                guard->m_state->releaseRenamedStore();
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
    const SpaceGateState::Screen screen = m_state->screen();
    switch (screen) {
    case SpaceGateState::Screen::loadingSpaces:
    case SpaceGateState::Screen::openingLocalData:
        showLoading(QStringLiteral("loading"));
        return;
    case SpaceGateState::Screen::spacesFailed:
        showLoadError(QStringLiteral("error:"), friendlyAuthError(m_state->spaceController().error()),
                      [this] { m_state->reloadSpaces(std::nullopt); });
        return;
    case SpaceGateState::Screen::firstSpaceSetup:
        showSpaceSetup(false);
        return;
    case SpaceGateState::Screen::addingSpace:
        showSpaceSetup(true);
        return;
    case SpaceGateState::Screen::localDataDamaged:
    case SpaceGateState::Screen::localDataUnavailable: {
        const bool damaged = screen == SpaceGateState::Screen::localDataDamaged;
        showLoadError(QStringLiteral("localDataError:"), damaged ? kLocalDataDamaged : kLocalDataUnavailable,
                      [this] { m_state->retryLocalData(); });
        return;
    }
    case SpaceGateState::Screen::clearingSpace:
        showLoading(QStringLiteral("clearing"));
        return;
    case SpaceGateState::Screen::inbox:
        showInbox();
        return;
    }
}

void SpaceGate::showLoading(const QString& key)
{
    m_slot.show(key, [](QWidget* parent) {
        return new OrselBimLoadingPage(QStringLiteral("공간을 준비하고 있어요"), parent);
    });
}

void SpaceGate::showLoadError(const QString& key, const QString& message, std::function<void()> onRetry)
{
    m_slot.show(key + message, [this, message, onRetry = std::move(onRetry)](QWidget* parent) {
        return new SpaceLoadError(message, onRetry, [this] { signOut(); }, parent);
    });
}

void SpaceGate::showSpaceSetup(bool canGoBack)
{
    m_slot.show(canGoBack ? QStringLiteral("setup:added") : QStringLiteral("setup:first"), [this, canGoBack](
                                                                                               QWidget* parent) {
        SpaceSetupActions actions;
        actions.onReload = [this](std::optional<QString> spaceId) { m_state->reloadSpaces(std::move(spaceId)); };
        actions.onSignOut = [this] { signOut(); };
        if (canGoBack)
            actions.onBack = [this] { m_state->setShowingSpaceSetup(false); };
        auto* page =
            new SpaceSetupPage(m_state->spaceController(), std::move(actions), m_config.ports.clipboard, parent);
        connect(page, &SpaceSetupPage::becameIdle, this, [this] {
            if (m_rebuildWhenSetupIdle)
                rebuild();
        });
        return page;
    });
}

void SpaceGate::showInbox()
{
    const SharedSpace space = *m_state->selectedSpace();
    SpaceMemoStore* store = m_state->storeForSelectedSpace();
    const QString key = m_state->inboxKey().value_or(QString());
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
        if (!guard || !page || guard->m_slot.key() != key || guard->m_state->inboxKey() != key)
            return;
        page->updateConfig(guard->inboxConfig(*guard->m_state->selectedSpace(), guard->m_state->liveStore()));
    });
}

void SpaceGate::dropInboxPage()
{
    if (qobject_cast<MemoInboxPage*>(m_slot.current()))
        m_slot.clear();
}

void SpaceGate::closePushedScreens()
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popToFirst();
}

void SpaceGate::signOut()
{
    startWithoutWaiting(m_config.onSignOut(), QStringLiteral("Sign-out failed: "));
}

void SpaceGate::showMessage(const QString& text)
{
    if (RootStack* root = RootStack::of(this))
        root->messageBars()->show(MessageBarEntry{text, 4000, QString(), nullptr},
                                  MessageBarModel::Placement::replaceCurrent);
}

}  // namespace orsel
