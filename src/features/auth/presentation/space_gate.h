#pragma once

#include "core/presentation/keyed_slot.h"
#include "features/auth/domain/signed_in_user.h"
#include "features/auth/presentation/space_gate_config.h"
#include "features/memos/presentation/page/memo_inbox_page_config.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace orsel {

class SharedSpace;
class SpaceGateState;
class SpaceMemoStore;

// What a signed-in user who accepted the terms sees: the loading page, the load error, the space
// setup page or the memo inbox of the selected space, as its SpaceGateState says. The state owns
// the session (the factory, the SpaceController, the stores, the clears, an account deletion);
// the gate draws it, hands the inbox its callbacks and forwards them to the state. Released stores
// are never left to a page or a pushed screen: whatever showed them goes first.
class SpaceGate final : public QWidget {
    Q_OBJECT

public:
    SpaceGate(SpaceGateConfig config, SignedInUser user, QWidget* parent = nullptr);
    // From the inside out: the page, then the state with the stores, the SpaceController and the
    // factory.
    ~SpaceGate() override;

    // The app gate's session changed for the same user (a profile update, a token refresh).
    void updateUser(const SignedInUser& user);

    [[nodiscard]] SpaceGateState& state() const { return *m_state; }
    [[nodiscard]] QWidget* content() const { return m_slot.current(); }

private:
    void rebuild();
    void showLoading(const QString& key);
    void showLoadError(const QString& key, const QString& message, std::function<void()> onRetry);
    void showSpaceSetup(bool canGoBack);
    void showInbox();
    // The inbox's page goes with the store it shows; the screens pushed over it go with its
    // generation.
    void dropInboxPage();
    void closePushedScreens();
    // Replaces the store with the old user name once no screen is open over the inbox.
    void onRoutesChanged();
    void signOut();
    void showMessage(const QString& text);

    // The inbox's fields and callbacks.
    [[nodiscard]] MemoInboxPageConfig inboxConfig(const SharedSpace& space, SpaceMemoStore* store);
    [[nodiscard]] MemoInboxAccount inboxAccount();
    [[nodiscard]] MemoInboxModeration inboxModeration();
    [[nodiscard]] MemoInboxSpace inboxSpace(const SharedSpace& space);
    QCoro::Task<> leaveSpace(QString spaceId);
    QCoro::Task<> inviteMembers(QString spaceId);

    SpaceGateConfig m_config;
    std::unique_ptr<SpaceGateState> m_state;
    // A change came while the setup page was making or joining a space.
    bool m_rebuildWhenSetupIdle = false;
    KeyedSlot m_slot;
};

}  // namespace orsel
