/*
 * Checks how the app's settings are read, filled in and accepted. Environment names are parsed
 * from text, and build settings become a config in which production falls back to its own project
 * where nothing was given. Validation is a separate, later step: building a config accepts an
 * address without a key, and validate() is what refuses it. Both steps report a bad setting by
 * throwing a format error whose message is compared word for word.
 */
#include "core/config/app_config.h"

#include <QTest>

using namespace orsel;

class TestAppConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesEnvironmentNames_data();
    void parsesEnvironmentNames();
    void buildsFromSettings_data();
    void buildsFromSettings();
    void validatesInOrder_data();
    void validatesInOrder();
};

void TestAppConfig::parsesEnvironmentNames_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");  // -1 none, 0 development, 1 production
    QTest::newRow("development") << QStringLiteral("development") << 0;
    QTest::newRow("dev") << QStringLiteral("dev") << 0;
    // Blanks around the name, tabs included, and upper or lower case make no difference.
    QTest::newRow("Prod with blanks") << QStringLiteral("  Prod \t") << 1;
    QTest::newRow("PRODUCTION") << QStringLiteral("PRODUCTION") << 1;
    // An unknown name gives no value at all and does not fall back to development, so the caller
    // has to deal with it.
    QTest::newRow("staging") << QStringLiteral("staging") << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("Korean") << QStringLiteral("개발") << -1;
}

void TestAppConfig::parsesEnvironmentNames()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    const auto parsed = parseAppEnvironment(value);
    // Checked before the cast, so a row expecting none never reads an absent value.
    QCOMPARE(parsed.has_value(), expected >= 0);
    // The cast ties the enumerators to 0 for development and 1 for production, so reordering them
    // breaks these rows.
    if (parsed)
        QCOMPARE(static_cast<int>(*parsed), expected);
}

void TestAppConfig::buildsFromSettings_data()
{
    QTest::addColumn<QString>("env");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expectedUrl");
    QTest::addColumn<QString>("expectedKey");
    // An empty `error` means that the config must be built. With an error given, the expected
    // address and key are not looked at.
    QTest::addColumn<QString>("error");
    // The same two values are written out again in buildsFromSettings(), and the pairs must be
    // changed together.
    const QString prodUrl = QStringLiteral("https://prod.example.supabase.co");
    const QString prodKey = QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz01234");
    // Running without any backend is allowed in development: both values stay empty and nothing is
    // thrown.
    QTest::newRow("development without backend")
        << QStringLiteral("development") << QString() << QString() << QString() << QString() << QString();
    // The short form "prod" is used here, so the fallback must depend on the parsed environment
    // and not on the raw text.
    QTest::newRow("production falls back to its project")
        << QStringLiteral("prod") << QString() << QString() << prodUrl << prodKey << QString();
    QTest::newRow("given settings win") << QStringLiteral("production") << QStringLiteral("http://127.0.0.1:5400")
                                        << QStringLiteral("k") << QStringLiteral("http://127.0.0.1:5400")
                                        << QStringLiteral("k") << QString();
    // The missing key stays empty and is not filled from the production project. That leaves an
    // address without a key, which is accepted at this stage.
    QTest::newRow("development ignores the production project")
        << QStringLiteral("dev") << QStringLiteral("http://127.0.0.1:5400") << QString()
        << QStringLiteral("http://127.0.0.1:5400") << QString() << QString();
    QTest::newRow("staging stops") << QStringLiteral("staging") << QString() << QString() << QString() << QString()
                                   << QStringLiteral("APP_ENV를 development 또는 production으로 명시해야 합니다.");
}

void TestAppConfig::buildsFromSettings()
{
    QFETCH(QString, env);
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(QString, expectedUrl);
    QFETCH(QString, expectedKey);
    QFETCH(QString, error);
    // The fields are filled by position: environment, address and key as given, then the address
    // and key used as the production fallback.
    const BuildSettingValues settings{env, url, key, QStringLiteral("https://prod.example.supabase.co"),
                                      QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz01234")};
    try {
        const AppConfig config = AppConfig::fromSettings(settings);
        // Reached only when nothing was thrown, so a row that names an error fails here. The
        // reverse case, an unexpected error, fails in the catch block because its message is
        // compared with an empty text.
        QVERIFY2(error.isEmpty(), "expected a format error");
        QCOMPARE(config.supabaseUrl(), expectedUrl);
        QCOMPARE(config.supabasePublishableKey(), expectedKey);
        // An address or a key alone does not count as having a backend, which the row with only an
        // address shows.
        QCOMPARE(config.hasSupabase(), !expectedUrl.isEmpty() && !expectedKey.isEmpty());
    } catch (const ConfigFormatError& failure) {
        QCOMPARE(failure.message(), error);
    }
}

void TestAppConfig::validatesInOrder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("production");
    // The kind of build is passed to validate() as an argument, so one test binary can try both
    // kinds.
    QTest::addColumn<bool>("deliveryBuild");
    QTest::addColumn<QString>("error");
    const QString pairError = QStringLiteral("SUPABASE_URL과 SUPABASE_PUBLISHABLE_KEY를 함께 설정해야 합니다.");
    const QString releaseError = QStringLiteral("Release 빌드는 APP_ENV=production으로만 실행할 수 있습니다.");
    QTest::newRow("development debug without backend") << QString() << QString() << false << false << QString();
    QTest::newRow("only the address") << QStringLiteral("http://127.0.0.1:1") << QString() << false << false
                                      << pairError;
    // Production gets no exception from the pair rule, even outside a delivery build.
    QTest::newRow("only the key") << QString() << QStringLiteral("k") << true << false << pairError;
    // The pair is checked before the environment.
    QTest::newRow("half pair in a delivery development build")
        << QStringLiteral("http://127.0.0.1:1") << QString() << false << true << pairError;
    // Two empty settings satisfy the pair rule, so the check of the environment is reached and
    // gives its own message.
    QTest::newRow("delivery build in development") << QString() << QString() << false << true << releaseError;
    // Having no backend at all passes even here: validate() asks for both values or neither, not
    // for a backend.
    QTest::newRow("delivery build in production") << QString() << QString() << true << true << QString();
    QTest::newRow("full pair") << QStringLiteral("http://127.0.0.1:1") << QStringLiteral("k") << true << true
                               << QString();
}

void TestAppConfig::validatesInOrder()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QFETCH(bool, production);
    QFETCH(bool, deliveryBuild);
    QFETCH(QString, error);
    // The constructor is used directly, since fromSettings() would fill empty production values
    // from the fallback and the half-set pairs would never reach validate().
    const AppConfig config(url, key, production ? AppEnvironment::production : AppEnvironment::development);
    // Stays empty when nothing is thrown, so the single comparison at the end covers both the
    // accepted and the refused rows.
    QString thrown;
    try {
        config.validate(deliveryBuild);
    } catch (const ConfigFormatError& failure) {
        thrown = failure.message();
    }
    QCOMPARE(thrown, error);
}

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"
