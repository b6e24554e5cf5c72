// The test backend's control routes answer only its own harness: a request without the backend's
// control secret, or with a wrong one, is refused and changes nothing.
#include "test_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

// A request that times out comes back with status 0, which matches neither 200 nor 401, so a
// backend that never answers fails the row.
struct Answer {
    int status = 0;
    QByteArray body;
};

}  // namespace

class TestTestBackendControl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlRoutesNeedTheSecret_data();
    void controlRoutesNeedTheSecret();
    void everyBackendHasItsOwnSecret();

private:
    // An absent `secret` leaves the header off, while an empty one still sends the header with an
    // empty value. The "none" and "empty" rows depend on that difference.
    Answer post(const QString& command, const QByteArray& body, const std::optional<QByteArray>& secret);

    std::unique_ptr<TestBackend> m_backend;
    QNetworkAccessManager m_network;
};

void TestTestBackendControl::init()
{
    // Qt Test runs init() before each data row, so each row gets a new backend. The user added in
    // the "right" row can't be there when another row checks that nobody was added.
    m_backend = std::make_unique<TestBackend>();
    QVERIFY(m_backend->start());
}

void TestTestBackendControl::cleanup()
{
    m_backend.reset();
}

Answer TestTestBackendControl::post(const QString& command, const QByteArray& body,
                                    const std::optional<QByteArray>& secret)
{
    QNetworkRequest request(m_backend->url().resolved(QUrl(QStringLiteral("/__control/") + command)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (secret)
        request.setRawHeader(TestBackend::kControlSecretHeader, *secret);
    // The network manager leaves deleting the reply to its caller, so the unique_ptr frees it on
    // the timeout path too.
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
    // The spy is connected before the event loop runs again, so the finished signal can't slip
    // past it.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(30000))
        return {};
    // Without an HTTP answer, as when the connection is refused, the attribute is invalid and
    // toInt() gives 0.
    return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

void TestTestBackendControl::controlRoutesNeedTheSecret_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("status");

    QTest::newRow("no secret") << "none" << 401;
    QTest::newRow("empty secret") << "empty" << 401;
    QTest::newRow("wrong secret of the same length") << "wrong" << 401;
    QTest::newRow("the secret's first half") << "half" << 401;
    QTest::newRow("the secret and more") << "longer" << 401;
    QTest::newRow("korean text") << "korean" << 401;
    QTest::newRow("the secret") << "right" << 200;
}

void TestTestBackendControl::controlRoutesNeedTheSecret()
{
    QFETCH(QString, secret);
    QFETCH(int, status);
    const QByteArray right = m_backend->controlSecret();
    std::optional<QByteArray> sent;
    // "none" matches no branch and leaves `sent` unset. "wrong" is a run of 'a' as long as the
    // secret, or of 'b' should the secret itself be that run, so it differs in content and never
    // in length.
    if (secret == QLatin1String("empty"))
        sent = QByteArray();
    else if (secret == QLatin1String("wrong"))
        sent = QByteArray(right.size(), 'a') == right ? QByteArray(right.size(), 'b') : QByteArray(right.size(), 'a');
    else if (secret == QLatin1String("half"))
        sent = right.left(right.size() / 2);
    else if (secret == QLatin1String("longer"))
        sent = right + "0";
    else if (secret == QLatin1String("korean"))
        sent = QStringLiteral("비밀 🔑").toUtf8();
    else if (secret == QLatin1String("right"))
        sent = right;
    m_backend->createUser(QStringLiteral("hana@orsel.test"), QStringLiteral("secret-password"));

    // Reading mailed codes and adding a user: both refused without the secret.
    const Answer mails = post(QStringLiteral("mails"), "{}", sent);
    const Answer user =
        post(QStringLiteral("users"), R"({"email":"intruder@orsel.test","password":"intruder-password"})", sent);

    QCOMPARE(mails.status, status);
    QCOMPARE(user.status, status);
    // The status alone would not show a route that adds the user and then answers 401, so the
    // backend is asked directly whether the user exists.
    QCOMPARE(m_backend->userByEmail(QStringLiteral("intruder@orsel.test")).has_value(), status == 200);
    // A refused "mails" request must explain itself by naming the control secret, and its body may
    // not hold the word "code" anywhere, not even as the name of a JSON field.
    if (status != 200) {
        QVERIFY(!mails.body.contains("code"));
        QVERIFY(mails.body.contains("control secret"));
    }
    // The refusal names no secret.
    QVERIFY(!mails.body.contains(right));
}

void TestTestBackendControl::everyBackendHasItsOwnSecret()
{
    // Both backends are alive at once, so a secret kept in one place for the whole process would
    // show up as two equal values.
    TestBackend other;
    QVERIFY(m_backend->controlSecret().size() >= 32);
    QVERIFY(other.controlSecret() != m_backend->controlSecret());
}

QTEST_GUILESS_MAIN(TestTestBackendControl)
#include "tst_test_backend_control.moc"
