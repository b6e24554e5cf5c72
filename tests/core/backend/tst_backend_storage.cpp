/*
 * Runs the storage calls of the backend client (upload, remove, sign, download) against a test
 * backend and checks both what the awaited task returns or throws and what the backend then holds
 * or logged. Each test builds its own fixture, makes a client from it and signs in, so no objects,
 * request log or throttling pass from one test to the next. Faults such as expired tokens,
 * throttled transfers or an unanswered request are switched on after the sign-in, so they strike
 * the storage call and not the login. The timing tests change one or two limits in the client
 * options and read the outcome from the kind of error or from the bytes that arrived.
 */
#include "backend_test_fixture.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_storage.h"

#include <QFile>
#include <QTest>
#include <QUrlQuery>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kBucket = QStringLiteral("memo-images");

// Returns the full path, or a null string when the file cannot be opened or fewer bytes than asked
// were taken. The QFile closes as the function returns, so the content is flushed before an upload
// opens the same path.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

}  // namespace

class TestBackendStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its rows by name: the function ending in _data runs first and the
    // test then runs once per row. Renaming one without the other leaves QFETCH with no data.
    void uploadKeepsPathAndHeaders_data();
    void uploadKeepsPathAndHeaders();
    void uploadWithoutOverwriteIsRefused();
    void uploadOfMissingFileIsFileError();
    void removeDeletesEveryPath();
    void signedAddressDownloads();
    void signingMissingObjectIsStorageError();
    void badSignatureHidesAddress();
    void expiredLoginRefreshesForStorage();
    void slowUploadWhoseBytesMoveIsNotCutOff();
    void movingBytesKeepADownloadAlive();
    void transferEndsAfterSilenceOrTheTotal_data();
    void transferEndsAfterSilenceOrTheTotal();
};

void TestBackendStorage::uploadKeepsPathAndHeaders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("contentType");
    QTest::newRow("plain") << "space-1/memo-1/photo.jpg"
                           << "image/jpeg";
    // The space, the non-ASCII letters and above all the # need escaping: left bare, the # would
    // start a URL fragment and cut the path off before "1.png".
    QTest::newRow("korean and emoji") << "공간 1/메모 😀/사진 #1.png"
                                      << "image/png";
    // Characters with a meaning in URLs must survive as plain text. The %20 here is three literal
    // characters, so its percent sign has to be escaped again; decoding once too often would store
    // "f g" instead of "f%20g". The empty content type selects the fallback case of the test.
    QTest::newRow("reserved characters") << "a?b/c&d=e/f%20g+h.jpg"
                                         << "";
}

void TestBackendStorage::uploadKeepsPathAndHeaders()
{
    QFETCH(QString, path);
    QFETCH(QString, contentType);
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    // The length is passed explicitly because the content holds a zero byte; built from the bare
    // literal, the array would end there and the test would miss an upload that mangles binary
    // data.
    const QByteArray content("\x89PNG\r\n\x00\x01 사진", 14);
    const QString file = writeFile(fixture.folder, QStringLiteral("upload.bin"), content);

    StorageUploadOptions options;
    options.overwrite = true;
    // For the row with an empty type the option keeps its default, which lets the comparison below
    // check that the object is then stored as application/octet-stream.
    if (!contentType.isEmpty())
        options.contentType = contentType;
    awaitTask(client->storage().upload(kBucket, path, file, options));
    QCOMPARE(fixture.backend.object(kBucket, path), std::optional(content));
    QCOMPARE(fixture.backend.objectContentType(kBucket, path),
             contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType);
    // Takes the latest matching request, which is the upload just awaited. The cache lifetime
    // checked next is not set by this test, so it pins the value used when the caller gives none.
    const auto request = fixture.backend.requests(QStringLiteral("/storage/v1/object/")).constLast();
    QCOMPARE(request.headers.value("cache-control"), QByteArray("max-age=3600"));
    QCOMPARE(request.headers.value("x-upsert"), QByteArray("true"));
    QVERIFY(request.headers.value("authorization").startsWith("Bearer at-"));

    // Overwriting replaces the object.
    const QString second = writeFile(fixture.folder, QStringLiteral("second.bin"), "두번째");
    awaitTask(client->storage().upload(kBucket, path, second, options));
    QCOMPARE(fixture.backend.object(kBucket, path), std::optional(QByteArray("두번째")));
}

void TestBackendStorage::uploadWithoutOverwriteIsRefused()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    fixture.backend.putObject(kBucket, QStringLiteral("s/m/a.jpg"), "old");
    const QString file = writeFile(fixture.folder, QStringLiteral("a.jpg"), "new");
    // The default options leave overwriting off, so the object seeded above must win: the call
    // fails with 409 and the old bytes stay.
    const auto error =
        awaitFailure<StorageError>(client->storage().upload(kBucket, QStringLiteral("s/m/a.jpg"), file, {}));
    QCOMPARE(error.status(), std::optional(QStringLiteral("409")));
    QCOMPARE(error.message(), QStringLiteral("The resource already exists"));
    QCOMPARE(fixture.backend.object(kBucket, QStringLiteral("s/m/a.jpg")), std::optional(QByteArray("old")));
}

void TestBackendStorage::uploadOfMissingFileIsFileError()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    // The handlers run in order and the first match wins, so StorageError stands before
    // AppFailure; the other way round, a storage refusal that is also an AppFailure would pass as
    // the expected file error.
    try {
        awaitTask(
            client->storage().upload(kBucket, QStringLiteral("s/m/a.jpg"), fixture.folder.filePath("gone.jpg"), {}));
        QFAIL("the upload of a missing file succeeded");
    } catch (const StorageError&) {
        QFAIL("a missing local file is not a storage refusal");
    } catch (const AppFailure& error) {
        QVERIFY(error.message().contains(QStringLiteral("gone.jpg")));
    }
    // The missing file has to be noticed before anything is sent, so the log may hold no storage
    // request at all.
    QVERIFY(fixture.backend.requests(QStringLiteral("/storage/")).isEmpty());
}

void TestBackendStorage::removeDeletesEveryPath()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    // The third object is not named in the removal. It shows that the call deletes the listed
    // paths rather than everything under their common folder.
    for (const char* path : {"s/m/a.jpg", "s/m/사진 b.jpg", "s/m/keep.jpg"})
        fixture.backend.putObject(kBucket, QString::fromUtf8(path), "x");
    awaitTask(client->storage().remove(kBucket, {QStringLiteral("s/m/a.jpg"), QStringLiteral("s/m/사진 b.jpg")}));
    QVERIFY(!fixture.backend.object(kBucket, QStringLiteral("s/m/a.jpg")));
    QVERIFY(!fixture.backend.object(kBucket, QStringLiteral("s/m/사진 b.jpg")));
    QVERIFY(fixture.backend.object(kBucket, QStringLiteral("s/m/keep.jpg")));
}

void TestBackendStorage::signedAddressDownloads()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    const QString path = QStringLiteral("공간/메모/사진 1.jpg");
    fixture.backend.putObject(kBucket, path, "jpeg bytes 😀", QStringLiteral("image/jpeg"));

    const QUrl address = awaitTask(client->storage().createSignedUrl(kBucket, path, 604800));
    // The address must be complete, host included, because download() below receives it alone,
    // with no bucket or path to build it from.
    QVERIFY(
        address.toString().startsWith(fixture.backend.url().toString() + QStringLiteral("/storage/v1/object/sign/")));
    // Read before the download, whose address lies under the same path. The fallback of 0 makes a
    // missing expiresIn fail the comparison instead of throwing.
    const auto sign = fixture.backend.requests(QStringLiteral("/storage/v1/object/sign/")).constFirst();
    QCOMPARE(parseJson(sign.body)->value("expiresIn", 0), 604800);

    // Emptying the log makes the first entry below the download itself; otherwise it would be an
    // earlier request, sent while logging in or signing.
    fixture.backend.clearRequestLog();
    QCOMPARE(awaitTask(client->storage().download(address)), QByteArray("jpeg bytes 😀"));
    // A signed address needs no login.
    QVERIFY(!fixture.backend.requests().constFirst().headers.contains("authorization"));
}

void TestBackendStorage::signingMissingObjectIsStorageError()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    const auto error =
        awaitFailure<StorageError>(client->storage().createSignedUrl(kBucket, QStringLiteral("no/such.jpg"), 60));
    QCOMPARE(error.status(), std::optional(QStringLiteral("404")));
    QCOMPARE(error.message(), QStringLiteral("Object not found"));
}

void TestBackendStorage::badSignatureHidesAddress()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    fixture.backend.putObject(kBucket, QStringLiteral("s/a.jpg"), "x");
    QUrl address = awaitTask(client->storage().createSignedUrl(kBucket, QStringLiteral("s/a.jpg"), 60));
    const QString token = QUrlQuery(address).queryItemValue(QStringLiteral("token"));
    QVERIFY(!token.isEmpty());
    // One character appended to the token spoils the signature while the path still points to an
    // existing object, so the refusal comes from the token and not from a missing file.
    address.setQuery(QStringLiteral("token=") + token + QStringLiteral("x"));

    const auto refused = awaitFailure<StorageError>(client->storage().download(address));
    QCOMPARE(refused.status(), std::optional(QStringLiteral("400")));
    QVERIFY(!refused.toText().contains(token));

    // The second half covers the other way a download can fail, by timeout. The new client never
    // signs in, as a signed address carries its own permission, and its short silence limit ends
    // the unanswered request after about 300 ms.
    BackendClientOptions options = fixture.options();
    options.storageSilenceTimeout = std::chrono::milliseconds(300);
    auto impatient = fixture.makeClient(options);
    fixture.backend.neverAnswerNext(QStringLiteral("/storage/v1/object/sign/"), 1);
    const auto timedOut = awaitFailure<BackendNetworkError>(impatient->storage().download(address));
    QVERIFY(timedOut.timedOut());
    QVERIFY(!timedOut.toText().contains(token));
    // Neither the token nor the path of the signed address may reach the error text, since whoever
    // holds the address can download the object; "sign" is a piece of that path.
    QVERIFY(!timedOut.toText().contains(QStringLiteral("sign")));
}

void TestBackendStorage::expiredLoginRefreshesForStorage()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    fixture.backend.putObject(kBucket, QStringLiteral("s/a.jpg"), "x");
    fixture.backend.expireAccessTokens();
    // Drops the sign-in from the log, as its token request would otherwise be counted together
    // with the refresh.
    fixture.backend.clearRequestLog();
    awaitTask(client->storage().createSignedUrl(kBucket, QStringLiteral("s/a.jpg"), 60));
    // Two signing requests and one token request mean: refused with the expired token, refreshed
    // once, then repeated with the new one. The caller sees a single successful call.
    QCOMPARE(fixture.backend.requests(QStringLiteral("/storage/v1/object/sign/")).size(), 2);
    QCOMPARE(fixture.backend.requests(QStringLiteral("/auth/v1/token")).size(), 1);
}

void TestBackendStorage::slowUploadWhoseBytesMoveIsNotCutOff()
{
    BackendTestFixture fixture;
    // Ordinary requests would be cut off long before this upload can end; only a hung one hits the silence.
    BackendClientOptions options = fixture.options();
    options.requestTimeout = std::chrono::milliseconds(100);
    options.storageSilenceTimeout = std::chrono::milliseconds(20'000);
    auto client = fixture.makeClient(options);
    fixture.signIn(*client);
    // 1 MiB in pieces of 32 KiB makes 32 steps, and 32 times 20 ms gives the 640 ms below. That is
    // over six times the ordinary limit of 100 ms, so the upload can succeed only if that limit
    // does not apply to it.
    const QByteArray photo(1024 * 1024, 'j');
    const QString file = writeFile(fixture.folder, QStringLiteral("큰 사진.jpg"), photo);
    // 32 KiB per 20 ms: the backend cannot have the whole photo before 640 ms.
    fixture.backend.throttleTransfers(32 * 1024);

    StorageUploadOptions upload;
    upload.contentType = QStringLiteral("image/jpeg");
    awaitTask(client->storage().upload(kBucket, QStringLiteral("s/m/big.jpg"), file, upload));
    QCOMPARE(fixture.backend.object(kBucket, QStringLiteral("s/m/big.jpg")), std::optional(photo));
}

void TestBackendStorage::movingBytesKeepADownloadAlive()
{
    BackendTestFixture fixture;
    BackendClientOptions options = fixture.options();
    options.storageSilenceTimeout = std::chrono::milliseconds(1500);
    auto client = fixture.makeClient(options);
    fixture.signIn(*client);
    // 100 KiB at 1 KiB per step takes 100 steps of 20 ms, about 2000 ms against a limit of 1500
    // ms. The download survives only if arriving bytes restart the silence clock; a limit on the
    // whole transfer would end it.
    const QByteArray photo(100 * 1024, 'p');
    fixture.backend.putObject(kBucket, QStringLiteral("s/m/p.jpg"), photo, QStringLiteral("image/jpeg"));
    // Signed before the throttle is set, so the slow rate applies to the download being tested.
    const QUrl address = awaitTask(client->storage().createSignedUrl(kBucket, QStringLiteral("s/m/p.jpg"), 60));
    // 1 KiB per 20 ms: at least two seconds in all, longer than the silence limit, with bytes all along.
    fixture.backend.throttleTransfers(1024);
    QCOMPARE(awaitTask(client->storage().download(address)), photo);
}

void TestBackendStorage::transferEndsAfterSilenceOrTheTotal_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("no byte moves") << true;
    QTest::newRow("bytes trickle past the total") << false;
}

void TestBackendStorage::transferEndsAfterSilenceOrTheTotal()
{
    QFETCH(bool, silent);
    BackendTestFixture fixture;
    BackendClientOptions options = fixture.options();
    options.requestTimeout = std::chrono::hours(1);
    // Each row leaves one limit short and sets the other to an hour, as the request timeout is
    // too, so the error can come from one source only. The silent row must end by the 200 ms
    // silence, the trickling row by the 300 ms total.
    options.storageSilenceTimeout =
        silent ? std::chrono::milliseconds(200) : std::chrono::milliseconds(std::chrono::hours(1));
    options.storageTotalTimeout =
        silent ? std::chrono::milliseconds(std::chrono::hours(1)) : std::chrono::milliseconds(300);
    auto client = fixture.makeClient(options);
    fixture.signIn(*client);
    const QString file = writeFile(fixture.folder, QStringLiteral("a.jpg"), QByteArray(100 * 1024, 'a'));
    if (silent)
        fixture.backend.neverAnswerNext(QStringLiteral("/storage/v1/object/"), 1);
    else
        fixture.backend.throttleTransfers(512);

    const auto error =
        awaitFailure<BackendNetworkError>(client->storage().upload(kBucket, QStringLiteral("s/m/a.jpg"), file, {}));
    QVERIFY(error.timedOut());
    QCOMPARE(error.message(), QStringLiteral("Storage upload: the service did not answer in time"));
    fixture.backend.throttleTransfers(0);
    // An upload that was cut off must not leave a partial object behind.
    QVERIFY(!fixture.backend.object(kBucket, QStringLiteral("s/m/a.jpg")));
}

// The GUI-less main still creates a QCoreApplication, whose event loop the network calls need.
QTEST_GUILESS_MAIN(TestBackendStorage)
#include "tst_backend_storage.moc"
