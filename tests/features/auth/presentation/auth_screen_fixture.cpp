#include "auth_screen_fixture.h"

#include "core/presentation/navigator.h"
#include "features/auth/data/shared_preferences_pending_auth_state_store.h"
#include "features/auth/data/shared_preferences_recent_account_store.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

namespace orsel::test {

AuthScreenFixture::AuthScreenFixture() : preferences(std::make_shared<PreferenceStoreFile>(folder.path()))
{
    controller = std::make_unique<AuthController>(std::make_shared<SharedPreferencesPendingAuthStateStore>(preferences),
                                                  std::make_shared<SharedPreferencesRecentAccountStore>(preferences),
                                                  repository);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    stack = new RootStack(&window);
    layout->addWidget(stack);
    window.resize(420, 760);
}

AuthScreenFixture::~AuthScreenFixture()
{
    // An operation that is still running would be left suspended for ever once its screen and
    // controller are gone.
    QTest::qWaitFor([this] { return !controller->isBusy(); }, 60000);
    // A closed route answers its opener from the event loop, which a test may not run again:
    // deliver those answers while the screens stand, and again for the routes that the navigator
    // closes as it goes.
    QCoreApplication::sendPostedEvents();
    delete stack;
    QCoreApplication::sendPostedEvents();
    controller->dispose();
}

void AuthScreenFixture::show(QWidget* screen)
{
    stack->navigator()->setFirstRoute(screen);
    window.show();
    QTest::qWaitFor([this] { return !controller->isRestoringRecentAccount(); }, 60000);
}

Navigator* AuthScreenFixture::navigator() const
{
    return stack->navigator();
}

}  // namespace orsel::test
