// The secret store adapter against a real Secret Service: gnome-keyring-daemon on a message bus of
// the test's own, with a keyring in a folder of the test's own, both started by the test.

#include "await_task.h"
#include "core/platform/private_session_bus.h"
#include "core/platform/secret_store_keychain.h"
#include "patient_try.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

// Only a hung daemon comes near this.
constexpr int kStartLimitMs = 30000;
// The bus name under which a Secret Service provider answers. initTestCase waits until it is
// registered before a test uses the store.
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

}  // namespace

// One daemon and one keyring serve the whole run, so what a test leaves behind is visible to the
// next. Each test therefore ends by deleting the keys it wrote.
class TestKeychainSecretStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void secretsAreWrittenReadAndDeleted_data();
    void secretsAreWrittenReadAndDeleted();
    void aSecondStoreOfTheSameServiceReadsTheSameSecrets();
    void servicesKeepTheirSecretsApart();

private:
    // Declared before the process, so it is destroyed after it and the folder outlives the daemon
    // that works in it.
    QTemporaryDir m_home;
    // Stays null when initTestCase skips because no daemon is installed.
    std::unique_ptr<PrivateSessionBus> m_bus;
    QProcess m_keyring;
};

void TestKeychainSecretStore::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (daemon.isEmpty())
        QSKIP("gnome-keyring-daemon, the Secret Service, is not installed (Debian package gnome-keyring)");
    m_bus = std::make_unique<PrivateSessionBus>();
    if (!m_bus->isRunning())
        QSKIP(qPrintable(QStringLiteral("no private message bus for the Secret Service: ") + m_bus->whyNotRunning()));
    qInfo("Running gnome-keyring-daemon on a private message bus");
    // The adapter (through libsecret) talks to the session bus of the process: this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toLocal8Bit());
    // Set before systemEnvironment() is read below, so both this process and the daemon see the
    // value.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    // Home, data and runtime folders all point into the temporary folder, which keeps the daemon
    // away from the keyring of the person running the tests.
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    QDir().mkpath(m_home.filePath(QStringLiteral("run")));
    m_keyring.setProcessEnvironment(environment);
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --unlock reads the login keyring's password from standard input and makes that keyring.
    m_keyring.start(
        daemon, {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
    QVERIFY(m_keyring.waitForStarted(kStartLimitMs));
    m_keyring.write("test-keyring-password");
    // The daemon reads the password up to the end of its input, so the channel has to be closed.
    // QProcess closes it only after the buffered password has been written.
    m_keyring.closeWriteChannel();
    QDBusConnection bus = m_bus->connect(QStringLiteral("keyring-watch"));
    QVERIFY(bus.isConnected());
    // A started process is not yet a service. Without this wait the first test could call a name
    // that nobody owns.
    QTRY_VERIFY_PATIENT(bus.interface()->isServiceRegistered(kSecretService).value());
}

// Qt Test also runs this after a skipped initTestCase. The process is then not running and the bus
// may be null, and both steps cope with that. The daemon is stopped before its bus goes away.
void TestKeychainSecretStore::cleanupTestCase()
{
    if (m_keyring.state() != QProcess::NotRunning) {
        m_keyring.terminate();
        if (!m_keyring.waitForFinished(kStartLimitMs))
            m_keyring.kill();
        // Collects the process after a kill; after a normal end it returns at once.
        m_keyring.waitForFinished();
    }
    m_bus.reset();
}

void TestKeychainSecretStore::secretsAreWrittenReadAndDeleted_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("session") << QStringLiteral("supabase.session")
                             << QStringLiteral("{\"access_token\":\"a.b.c\",\"refresh_token\":\"r\"}");
    QTest::newRow("Korean and emoji") << QStringLiteral("로그인 🔑") << QStringLiteral("비밀 값 🎉");
    // An empty secret must come back as a present, empty value, since nullopt is the answer for a
    // key that does not exist.
    QTest::newRow("empty value") << QStringLiteral("empty") << QString();
}

// Takes each key through absent, written, overwritten and deleted. The row "empty value" reads as
// nullopt, then an empty string, then "!", then nullopt again.
void TestKeychainSecretStore::secretsAreWrittenReadAndDeleted()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    KeychainSecretStore store(QStringLiteral("com.orselbim.test"));
    QCOMPARE(awaitTask(store.readSecret(key)), std::nullopt);
    awaitTask(store.writeSecret(key, value));
    QCOMPARE(awaitTask(store.readSecret(key)), std::optional<QString>(value));
    // The second write goes to a key that exists and must replace its value.
    awaitTask(store.writeSecret(key, value + QStringLiteral("!")));
    QCOMPARE(awaitTask(store.readSecret(key)), std::optional<QString>(value + QStringLiteral("!")));
    awaitTask(store.deleteSecret(key));
    QCOMPARE(awaitTask(store.readSecret(key)), std::nullopt);
    // Deleting what is not there is no failure.
    awaitTask(store.deleteSecret(key));
}

void TestKeychainSecretStore::aSecondStoreOfTheSameServiceReadsTheSameSecrets()
{
    // As a restart of the program finds the login of the last run.
    {
        KeychainSecretStore first(QStringLiteral("com.orselbim.test"));
        awaitTask(first.writeSecret(QStringLiteral("login"), QStringLiteral("저장된 로그인")));
    }
    // Built after the first store is destroyed, so the value cannot come from a member of that
    // object.
    KeychainSecretStore second(QStringLiteral("com.orselbim.test"));
    QCOMPARE(awaitTask(second.readSecret(QStringLiteral("login"))),
             std::optional<QString>(QStringLiteral("저장된 로그인")));
    awaitTask(second.deleteSecret(QStringLiteral("login")));
}

// Both stores use the same key name and differ only in their service, so a lookup by key alone
// would fail here.
void TestKeychainSecretStore::servicesKeepTheirSecretsApart()
{
    KeychainSecretStore mine(QStringLiteral("com.orselbim.test"));
    KeychainSecretStore other(QStringLiteral("com.other.program"));
    awaitTask(mine.writeSecret(QStringLiteral("shared-key"), QStringLiteral("mine")));
    // Asked before the other service has written anything: a value here could only be the one of
    // the first service.
    QCOMPARE(awaitTask(other.readSecret(QStringLiteral("shared-key"))), std::nullopt);
    awaitTask(other.writeSecret(QStringLiteral("shared-key"), QStringLiteral("theirs")));
    QCOMPARE(awaitTask(mine.readSecret(QStringLiteral("shared-key"))), std::optional<QString>(QStringLiteral("mine")));
    // Deleting the key in one service must leave the entry of the same name in the other, which
    // the next read checks.
    awaitTask(other.deleteSecret(QStringLiteral("shared-key")));
    QCOMPARE(awaitTask(mine.readSecret(QStringLiteral("shared-key"))), std::optional<QString>(QStringLiteral("mine")));
    awaitTask(mine.deleteSecret(QStringLiteral("shared-key")));
}

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychain_secret_store.moc"
