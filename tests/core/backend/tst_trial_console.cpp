// The trial's terminal shows each invite code when the backend makes it, so that a code made
// anew (opening "멤버 초대" does) is never a silent end of the one printed at the start.
#include "account_procedures.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_test_fixture.h"
#include "trial_console.h"

#include <QTest>
#include <QTextStream>

using namespace orsel;
using namespace orsel::test;

class TestTrialConsole : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyNewInviteCodeIsPrinted_data();
    void everyNewInviteCodeIsPrinted();
    void mailedCodesArePrinted();

private:
    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    // m_out writes into this string through a pointer, so the string has to outlive the stream.
    QString m_printed;
    std::unique_ptr<QTextStream> m_out;
    std::unique_ptr<TrialConsole> m_console;
    std::unique_ptr<BackendClient> m_client;
    QString m_space;
};

void TestTrialConsole::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_client = m_fixture->makeClient();
    const QString ownerId = m_fixture->signIn(*m_client, QStringLiteral("hana@example.com"));
    // Made before the console listens, as the start-up's own space is.
    m_space = m_accounts->addSpace(QStringLiteral("우리 공간"), ownerId);
    // The test object lives through all rows, so text printed in an earlier row is dropped before
    // a new stream is attached.
    m_printed.clear();
    m_out = std::make_unique<QTextStream>(&m_printed);
    // Made last, after the fixture, the contract and the stream it is given.
    m_console = std::make_unique<TrialConsole>(m_fixture->backend, *m_accounts, *m_out);
}

void TestTrialConsole::cleanup()
{
    // The console goes first, while the stream, the contract and the backend it was given still
    // exist.
    m_console.reset();
    m_out.reset();
    m_client.reset();
    m_accounts.reset();
    m_fixture.reset();
}

// `spaceName` is the name expected in the printed line. In the "create_space" row it is also the
// name sent to the backend, while the rotate row must repeat the name given in init().
void TestTrialConsole::everyNewInviteCodeIsPrinted_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("spaceName");
    QTest::newRow("code made anew for the invite dialog") << "rotate_invite_code" << "우리 공간";
    QTest::newRow("a new space") << "create_space" << "주말 모임 🏕️";
}

void TestTrialConsole::everyNewInviteCodeIsPrinted()
{
    QFETCH(QString, procedure);
    QFETCH(QString, spaceName);
    // Read before the call, as the rotation replaces it. The empty output shows that the space
    // made in init() was not printed afterwards by the console.
    const QString firstCode = m_accounts->inviteCode(m_space);
    QVERIFY(m_printed.isEmpty());

    // Rotation names an existing space by id, and creation sends only a name.
    const Json params = procedure == QLatin1String("rotate_invite_code") ? Json{{"p_space_id", m_space.toStdString()}}
                                                                         : Json{{"p_name", spaceName.toStdString()}};
    const Json answer = awaitTask(m_client->rpc(procedure, params));
    // The expected line is built from the code in the backend's answer, so the terminal and the
    // caller must have been given the same one.
    const QString code = jsonStringOr(answer, "invite_code", {});
    QVERIFY(!code.isEmpty());
    // A rotation that returned the old code again would fail here. In the other row the two codes
    // belong to different spaces.
    QVERIFY(code != firstCode);

    QCOMPARE(m_printed, QStringLiteral("invite code of \"%1\" %2\n").arg(spaceName, code));
    // A personal space has a code nobody can use, so it is not shown.
    awaitTask(m_client->rpc(QStringLiteral("ensure_personal_space")));
    // Still one line in total, so the personal space added nothing to the line already checked.
    QCOMPARE(m_printed.count(QLatin1Char('\n')), 1);
}

void TestTrialConsole::mailedCodesArePrinted()
{
    // A second client does the sign-up, so the owner's session in m_client is not touched.
    auto newcomer = m_fixture->makeClient();
    awaitTask(newcomer->auth().signUp(QStringLiteral("dure@example.com"), QStringLiteral("secret-password"),
                                      Json{{"full_name", "이두레"}}));
    // The code is read back from the backend by address and kind, since the test can't know it in
    // advance.
    const std::optional<QString> code =
        m_fixture->backend.lastCode(QStringLiteral("dure@example.com"), QStringLiteral("signup"));
    QVERIFY(code);
    // The whole output is compared, so a second line or a repeated code would fail too.
    QCOMPARE(m_printed, QStringLiteral("mail to dure@example.com: sign-up code %1\n").arg(*code));
}

QTEST_GUILESS_MAIN(TestTrialConsole)
#include "tst_trial_console.moc"
