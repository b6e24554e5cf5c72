/*
 * Tests the page where a new password is chosen after a recovery, with the controller already told
 * of that recovery. The save helper fills both fields and clicks the button. Then either the page
 * refuses at once and the repository hears nothing, or updatePassword runs and its result returns
 * later through the event loop. Success is seen through the completion callback, which the fixture
 * counts.
 */
#include "auth_screen_fixture.h"
#include "core/presentation/widgets/busy_button.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/password_recovery_page.h"

#include <QAction>
#include "patient_try.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

struct RecoveryFixture : AuthScreenFixture {
    QPointer<PasswordRecoveryPage> page;
    int completions = 0;

    RecoveryFixture()
    {
        const AppAuthSession session = sessionFor(QStringLiteral("user-1"), QStringLiteral("hana@example.com"));
        repository->session = session;
        // The session is stored and announced before the page is made, so the page never meets a
        // controller that does not know of the recovery.
        repository->emitChange(AppAuthChange{AppAuthEvent::passwordRecovery, session});
        // The callback keeps the address of the fixture, so it must not run after the fixture is
        // gone.
        page = new PasswordRecoveryPage(*controller, [this] { ++completions; });
        show(page);
    }

    // The key has to be the name of an existing field, since findChild gives null for any other.
    AuthTextField* field(const QString& key) const { return page->findChild<AuthTextField*>(key); }
    void save(const QString& password, const QString& confirmation) const
    {
        field(QStringLiteral("newPasswordInput"))->setText(password);
        field(QStringLiteral("newPasswordConfirmInput"))->setText(confirmation);
        page->findChild<BusyButton*>(QStringLiteral("updatePasswordButton"))->click();
    }
};

}  // namespace

class TestPasswordRecoveryPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksThePasswordsFirst_data();
    void checksThePasswordsFirst();
    void savedPasswordCompletes();
    void refusedPasswordIsWorded();
    void busyDisablesFieldsAndToggles();
};

// The first row breaks both rules and expects the length message, so length is checked before
// equality. The last row shows that passwords are compared untrimmed: "password1" and "password1 "
// differ.
void TestPasswordRecoveryPage::checksThePasswordsFirst_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("error");
    QTest::newRow("seven, confirmation differs") << "1234567"
                                                 << "other" << QStringLiteral("비밀번호는 8자 이상 입력하세요.");
    QTest::newRow("differ") << "password1"
                            << "password2" << QStringLiteral("비밀번호가 서로 다릅니다.");
    QTest::newRow("differ by a trailing space") << "password1"
                                                << "password1 " << QStringLiteral("비밀번호가 서로 다릅니다.");
}

void TestPasswordRecoveryPage::checksThePasswordsFirst()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, error);
    RecoveryFixture f;
    f.save(password, confirmation);
    QCOMPARE(f.page->shownError().value_or(QString()), error);
    QVERIFY(!f.repository->calls.contains(QStringLiteral("updatePassword")));
}

void TestPasswordRecoveryPage::savedPasswordCompletes()
{
    RecoveryFixture f;
    // Eight spaces are a password like any other.
    f.save(QStringLiteral("        "), QStringLiteral("        "));
    // The callback runs only once the repository has answered, hence the wait. By then the
    // controller has to have moved on to signedIn.
    QTRY_COMPARE_PATIENT(f.completions, 1);
    QVERIFY(f.repository->calls.contains(QStringLiteral("updatePassword")));
    QCOMPARE(f.controller->stage(), AuthFlowStage::signedIn);
    QVERIFY(!f.page->shownError());
}

void TestPasswordRecoveryPage::refusedPasswordIsWorded()
{
    RecoveryFixture f;
    f.repository->failNext(QStringLiteral("updatePassword"),
                           std::make_exception_ptr(
                               AuthFailure(QStringLiteral("New password should be different from the old password."))));
    f.save(QStringLiteral("password1"), QStringLiteral("password1"));
    QTRY_COMPARE_PATIENT(f.page->shownError().value_or(QString()),
                         QStringLiteral("기존 비밀번호와 다른 비밀번호를 입력하세요."));
    // A refused password leaves the user on the page, so the callback must not have run.
    QCOMPARE(f.completions, 0);
}

void TestPasswordRecoveryPage::busyDisablesFieldsAndToggles()
{
    RecoveryFixture f;
    // Stops updatePassword inside the repository, so that the busy state lasts while it is
    // examined.
    const auto latch = f.repository->hold(QStringLiteral("updatePassword"));
    f.save(QStringLiteral("password1"), QStringLiteral("password1"));
    auto* button = f.page->findChild<BusyButton*>(QStringLiteral("updatePasswordButton"));
    QTRY_VERIFY_PATIENT(button->isBusy());
    // The toggle is checked apart from its field, because an action has an enabled flag of its
    // own.
    for (const QString& key : {QStringLiteral("newPasswordInput"), QStringLiteral("newPasswordConfirmInput")}) {
        QVERIFY(!f.field(key)->isEnabled());
        QVERIFY(!f.field(key)->passwordToggle()->isEnabled());
    }
    QVERIFY(!button->isEnabled());
    latch->open();
    // The save that was held up still completes, so being busy only delays the result.
    QTRY_COMPARE_PATIENT(f.completions, 1);
}

QTEST_MAIN(TestPasswordRecoveryPage)
#include "tst_password_recovery_page.moc"
