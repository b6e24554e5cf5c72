/*
 * Runs SpaceController with the Supabase repository against a test backend, to show that
 * membership changes made on the backend reach the controller without a call to refresh(). The one
 * test signs a user in, starts the controller, then adds and removes a membership behind its back
 * and polls for the list to follow.
 */
#include "core/platform/preference_store_file.h"
#include "account_backend.h"
#include "features/spaces/application/space_controller.h"
#include "features/spaces/data/shared_preferences_space_selection_store.h"
#include "features/spaces/data/supabase_space_repository.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;

class TestSpaceControllerWithBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsWithThePersonalSpaceAndFollowsMemberships();
};

void TestSpaceControllerWithBackend::startsWithThePersonalSpaceAndFollowsMemberships()
{
    // Declared first and so destroyed last: the repository works on this backend's client.
    test::AccountBackend backend;
    const QString userId = backend.fixture.signIn(*backend.client);
    const QString otherId =
        backend.fixture.backend.createUser(QStringLiteral("other@example.com"), QStringLiteral("pw"));
    QTemporaryDir folder;
    SpaceController controller(
        std::make_shared<SupabaseSpaceRepository>(*backend.client),
        std::make_shared<SharedPreferencesSpaceSelectionStore>(std::make_shared<PreferenceStoreFile>(folder.path())),
        userId, QStringLiteral("김하나"));
    awaitTask(controller.initialize(std::nullopt));
    QCOMPARE(controller.spaces()->size(), 1);
    QVERIFY(controller.selectedSpace()->isPersonal());

    // Another member adds the user to a space; the membership stream brings it in.
    const QString family = backend.contract.addSpace(QStringLiteral("가족 👪"), otherId);
    backend.contract.addMember(family, userId);
    QTRY_COMPARE(controller.spaces()->size(), 2);
    QCOMPARE(controller.spaces()->at(1).name(), QStringLiteral("가족 👪"));
    QCOMPARE(controller.spaces()->at(1).members().size(), 2);

    // Selects the space about to be lost, so that its removal also tests the fall back to the
    // personal space.
    controller.selectSpace(family);
    backend.fixture.backend.deleteRow(QStringLiteral("space_members"),
                                      Json{{"space_id", family.toStdString()}, {"user_id", userId.toStdString()}});
    QTRY_COMPARE(controller.spaces()->size(), 1);
    QVERIFY(controller.selectedSpace()->isPersonal());
    // The controller lives on the stack without a disposing deleter, so it is disposed by hand
    // while the client and the folder still exist.
    controller.dispose();
}

QTEST_GUILESS_MAIN(TestSpaceControllerWithBackend)
#include "tst_space_controller_with_backend.moc"
