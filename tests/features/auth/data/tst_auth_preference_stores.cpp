/*
 * Checks how the pending sign-up or recovery state and the recent account address are kept in
 * preferences. The tests put raw text under the stores' keys or write through the stores, then
 * compare what the stores return with what is on disk. Both views matter, because a store may tidy
 * a value while reading and leave the saved text as it was, or may remove keys it cannot use.
 */
#include "core/platform/preference_store_file.h"
#include "features/auth/data/shared_preferences_pending_auth_state_store.h"
#include "features/auth/data/shared_preferences_recent_account_store.h"
#include "await_task.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;

using Keys = SharedPreferencesPendingAuthStateStore;

class TestAuthPreferenceStores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pendingStateReads_data();
    void pendingStateReads();
    void pendingStateWritesNormalisedEmail();
    void recentEmailRoundTrip_data();
    void recentEmailRoundTrip();

private:
    // Writes raw text past the stores under test, so that values they would not write themselves
    // can be tried. Without a value the key stays absent, which is not the same as an empty
    // string.
    void put(const QString& key, const std::optional<QString>& value);
    [[nodiscard]] std::optional<QString> stored(const QString& key);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<PreferenceStore> m_preferences;
};

void TestAuthPreferenceStores::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_shared<PreferenceStoreFile>(m_folder->path());
}

void TestAuthPreferenceStores::cleanup()
{
    // The store is released before the folder it works in is removed.
    m_preferences.reset();
    m_folder.reset();
}

void TestAuthPreferenceStores::put(const QString& key, const std::optional<QString>& value)
{
    if (value)
        awaitTask(awaitTask(m_preferences->cache())->setString(key, *value));
}

std::optional<QString> TestAuthPreferenceStores::stored(const QString& key)
{
    // A fresh store reads the file, so this sees what really was written.
    PreferenceStoreFile reread(m_folder->path());
    return awaitTask(reread.cache())->getString(key);
}

void TestAuthPreferenceStores::pendingStateReads_data()
{
    QTest::addColumn<std::optional<QString>>("flow");
    QTest::addColumn<std::optional<QString>>("email");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expectedEmail");
    // Tells whether the raw keys are still there after read(). A flow text that is no known name
    // removes both keys, while a missing flow or a missing or blank e-mail gives no state but
    // leaves the keys alone.
    QTest::addColumn<bool>("keysKept");
    using Text = std::optional<QString>;
    QTest::newRow("sign-up") << Text(QStringLiteral("signupVerification")) << Text(QStringLiteral(" Kim@Example.com "))
                             << true << QStringLiteral("kim@example.com") << true;
    QTest::newRow("recovery, korean address")
        << Text(QStringLiteral("recoveryVerification")) << Text(QStringLiteral("사용자@예시.한국")) << true
        << QStringLiteral("사용자@예시.한국") << true;
    // Flow names are case-sensitive, so a capital S makes this an unknown name and the valid
    // e-mail is removed with it.
    QTest::newRow("flow in other case") << Text(QStringLiteral("SignupVerification"))
                                        << Text(QStringLiteral("kim@example.com")) << false << QString() << false;
    QTest::newRow("emoji flow") << Text(QStringLiteral("😀")) << Text(QStringLiteral("kim@example.com")) << false
                                << QString() << false;
    QTest::newRow("e-mail without flow") << Text() << Text(QStringLiteral("kim@example.com")) << false << QString()
                                         << true;
    QTest::newRow("flow without e-mail") << Text(QStringLiteral("signupVerification")) << Text() << false << QString()
                                         << true;
    QTest::newRow("blank e-mail") << Text(QStringLiteral("signupVerification")) << Text(QStringLiteral("   ")) << false
                                  << QString() << true;
    // Here the key exists with empty text, so it counts as an unknown flow and both keys go. In
    // "e-mail without flow" the key is absent and the e-mail stays.
    QTest::newRow("empty flow") << Text(QString()) << Text(QStringLiteral("kim@example.com")) << false << QString()
                                << false;
}

void TestAuthPreferenceStores::pendingStateReads()
{
    QFETCH(std::optional<QString>, flow);
    QFETCH(std::optional<QString>, email);
    QFETCH(bool, found);
    QFETCH(QString, expectedEmail);
    QFETCH(bool, keysKept);
    put(Keys::kFlowKey, flow);
    put(Keys::kEmailKey, email);

    SharedPreferencesPendingAuthStateStore store(m_preferences);
    const std::optional<PendingAuthState> state = awaitTask(store.read());
    QCOMPARE(state.has_value(), found);
    if (found) {
        QCOMPARE(state->email(), expectedEmail);
        // Turning the flow back into its name must give the saved text, which ties the enum value
        // to the stored spelling.
        QCOMPARE(pendingAuthFlowName(state->flow()), *flow);
    }
    // Compared only after read(), since reading is what may remove the keys. Kept keys must hold
    // the original text, not the normalised one.
    QCOMPARE(stored(Keys::kFlowKey), keysKept ? flow : std::nullopt);
    QCOMPARE(stored(Keys::kEmailKey), keysKept ? email : std::nullopt);
}

void TestAuthPreferenceStores::pendingStateWritesNormalisedEmail()
{
    SharedPreferencesPendingAuthStateStore store(m_preferences);
    awaitTask(
        store.write(PendingAuthState(PendingAuthFlow::recoveryVerification, QStringLiteral("  Kim@Example.COM "))));
    QCOMPARE(stored(Keys::kFlowKey), std::optional<QString>(QStringLiteral("recoveryVerification")));
    QCOMPARE(stored(Keys::kEmailKey), std::optional<QString>(QStringLiteral("kim@example.com")));
    awaitTask(store.clear());
    // Both keys must go together; a leftover e-mail or flow would be half a state.
    QCOMPARE(stored(Keys::kFlowKey), std::nullopt);
    QCOMPARE(stored(Keys::kEmailKey), std::nullopt);
}

void TestAuthPreferenceStores::recentEmailRoundTrip_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<std::optional<QString>>("read");
    QTest::newRow("capitals and blanks") << QStringLiteral("  Kim@Example.COM ")
                                         << std::optional<QString>(QStringLiteral("kim@example.com"));
    QTest::newRow("emoji") << QStringLiteral("😀@example.com")
                           << std::optional<QString>(QStringLiteral("😀@example.com"));
    // A blank address must leave the key absent instead of saving an empty string, so both the
    // store and the file give no value.
    QTest::newRow("blank writes nothing") << QStringLiteral("   ") << std::optional<QString>();
    QTest::newRow("empty writes nothing") << QString() << std::optional<QString>();
}

void TestAuthPreferenceStores::recentEmailRoundTrip()
{
    QFETCH(QString, written);
    QFETCH(std::optional<QString>, read);
    SharedPreferencesRecentAccountStore store(m_preferences);
    awaitTask(store.writeEmail(written));
    QCOMPARE(awaitTask(store.readEmail()), read);
    // The file is checked as well as the store, because readEmail() trims and could hide an untidy
    // saved value.
    QCOMPARE(stored(SharedPreferencesRecentAccountStore::kEmailKey), read);
    awaitTask(store.clear());
    QCOMPARE(awaitTask(store.readEmail()), std::nullopt);

    // A stored value with blanks (written by an older build) reads trimmed; blanks alone read as none.
    put(SharedPreferencesRecentAccountStore::kEmailKey, QStringLiteral("  old@example.com  "));
    QCOMPARE(awaitTask(store.readEmail()), std::optional<QString>(QStringLiteral("old@example.com")));
    put(SharedPreferencesRecentAccountStore::kEmailKey, QStringLiteral("  "));
    QCOMPARE(awaitTask(store.readEmail()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestAuthPreferenceStores)
#include "tst_auth_preference_stores.moc"
