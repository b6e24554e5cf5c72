/*
 * Sends memo commands through the transport and checks what reaches the backend, what the
 * attachment cache is told and which outbox rows remain. init builds a new recorder, database,
 * cache and transport before each test or data row, and cleanup takes the transport and database
 * down again. A test arms an error on the recorder if it needs one, awaits send on a hand-built
 * command, then compares the recorder's lists with the expected values. The last test swaps the
 * recorder for a real client talking to a test backend, which covers login refresh and timeouts.
 */
#include "core/backend/backend_errors.h"
#include "core/backend/backend_test_fixture.h"
#include "core/database/app_database.h"
#include "fake_memo_sync_attachment_cache.h"
#include "features/memos/data/supabase_memo_command_transport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Storage paths in the payloads are built from these two ids: "s/m/a.jpg" belongs to the memo
// under test, while "s/other/b.jpg" is expected to be refused.
const QString kSpace = QStringLiteral("s");
const QString kMemo = QStringLiteral("m");

// The backend calls of a delivery, recorded; each may be told to fail.
struct RecordingBackend {
    // Calls are noted before an armed error is thrown, so a refused command still counts here.
    QList<Json> executed;
    // Holds successful uploads as "storage|local|type", with "none" where no content type was
    // given. A failing upload leaves no entry.
    QStringList uploads;
    // One entry per call, holding the whole path list, so a test sees how paths were batched as
    // well as their order.
    QList<QStringList> removals;
    // Null means the call succeeds. An armed error is not used up: later calls fail as well until
    // the pointer is set back to null.
    std::exception_ptr executeError;
    std::exception_ptr uploadError;
    std::exception_ptr removeError;

    // The arguments are taken by value so that the coroutine frame owns them. An error rethrown in
    // the body is kept in the task and comes out where the task is awaited, not at the call.
    QCoro::Task<> execute(OutboxCommand command, Json payload)
    {
        executed.push_back(Json{{"type", command.commandType.toStdString()}, {"payload", payload}});
        if (executeError)
            std::rethrow_exception(executeError);
        // With no co_await in the body, this statement is what makes the function a coroutine.
        co_return;
    }
    QCoro::Task<> upload(QString storagePath, QString localPath, std::optional<QString> contentType)
    {
        // The error comes before the recording here, the reverse of execute and remove, so the
        // list names just the files that count as stored.
        if (uploadError)
            std::rethrow_exception(uploadError);
        uploads << storagePath + QLatin1Char('|') + localPath + QLatin1Char('|') + contentType.value_or("none");
        co_return;
    }
    QCoro::Task<> remove(QStringList paths)
    {
        // Noted before the error is thrown, so tests of a failing removal can still check which
        // paths were asked for.
        removals << paths;
        if (removeError)
            std::rethrow_exception(removeError);
        co_return;
    }

    // The lambdas hold a plain pointer to this recorder, so it must stay at its address for as
    // long as the returned functions are in use. The fixture keeps it on the heap for that.
    MemoCommandBackend functions()
    {
        MemoCommandBackend backend;
        backend.executeCommand = [this](OutboxCommand command, Json payload) {
            return execute(std::move(command), std::move(payload));
        };
        backend.uploadFile = [this](QString path, QString local, std::optional<QString> type) {
            return upload(std::move(path), std::move(local), std::move(type));
        };
        backend.removeFiles = [this](QStringList paths) { return remove(std::move(paths)); };
        return backend;
    }
};

// The command is built in memory and not written to the outbox table, so a row found there after a
// send was put there by the transport. The fixed creation time lets a test check that it is
// carried over.
OutboxCommand commandOf(const QString& type, const QString& payload, const QString& id = QStringLiteral("c1"))
{
    OutboxCommand command;
    command.id = id;
    command.spaceId = kSpace;
    command.memoId = kMemo;
    command.commandType = type;
    command.payloadJson = payload;
    command.createdAt = DateTime::utc(2026, 3, 7, 9, 0, 0);
    command.status = QStringLiteral("pending");
    return command;
}

// Every refused path is written as a debug line.
void expectRefusals(const QString& rowName)
{
    // The row name carries the expected number of refusals as exclamation marks: "... are refused
    // !!" registers two messages. A registered message that does not arrive fails the test, so the
    // marks must match the refused paths in the payload.
    const qsizetype count = rowName.count(QLatin1Char('!'));
    for (qsizetype i = 0; i < count; ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Memo attachment path refused: memo=m")));
}

// Parses and writes the text again, so that the expected JSON and the recorded payload are
// compared in the same formatting. The text must be valid JSON, as the parse result is
// dereferenced unchecked.
QString compact(const QString& json)
{
    return toJsonText(*parseJson(json));
}

}  // namespace

// The test framework calls init and cleanup around each data row as well as each plain test, so no
// outbox row or recorded call carries over.
class TestSupabaseMemoCommandTransport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void photosAreUploadedAndTrimmed_data();
    void photosAreUploadedAndTrimmed();
    void obsoletePhotosAreRemoved_data();
    void obsoletePhotosAreRemoved();
    void refusedPathIsWrittenCut_data();
    void refusedPathIsWrittenCut();
    void failedRemovalIsQueuedOnce();
    void failuresAreClassified_data();
    void failuresAreClassified();
    void permanentFailureRemovesThisCallsUploads_data();
    void permanentFailureRemovesThisCallsUploads();
    void otherErrorsPassUnchanged();
    void queuedCleanupCommand_data();
    void queuedCleanupCommand();
    void deliversThroughTheClient();

private:
    [[nodiscard]] QStringList cleanupRows();

    // Members are destroyed in reverse order, so the transport goes before the cache, recorder and
    // database it was built over, and the folder with the database file goes last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<RecordingBackend> m_backend;
    std::unique_ptr<FakeMemoSyncAttachmentCache> m_cache;
    std::unique_ptr<SupabaseMemoCommandTransport> m_transport;
};

void TestSupabaseMemoCommandTransport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = AppDatabase::atPath(m_dir->filePath(QStringLiteral("transport.sqlite")));
    // cleanup leaves the old recorder and cache alive. Replacing them here is fine because the
    // transport that used them has already been reset.
    m_backend = std::make_unique<RecordingBackend>();
    m_cache = std::make_unique<FakeMemoSyncAttachmentCache>();
    m_transport = std::make_unique<SupabaseMemoCommandTransport>(m_backend->functions(), *m_database, *m_cache);
}

void TestSupabaseMemoCommandTransport::cleanup()
{
    // The order matters: the transport uses the database, the database must finish closing before
    // it is destroyed, and the folder deletes the database file when it goes.
    m_transport.reset();
    awaitTask(m_database->close());
    m_database.reset();
    m_dir.reset();
}

// Reads the whole outbox table without filtering by type, so an empty result proves that nothing
// at all was queued.
QStringList TestSupabaseMemoCommandTransport::cleanupRows()
{
    QStringList rows;
    for (const OutboxCommand& row : awaitTask(m_database->outboxCommands().select(*m_database)))
        rows << row.id + QLatin1Char('|') + row.memoId + QLatin1Char('|') + row.commandType + QLatin1Char('|') +
                    row.payloadJson + QLatin1Char('|') + row.status;
    return rows;
}

// payload is what the command carries, sent is what the backend should receive, and uploads lists
// the expected file transfers in the recorder's text form.
void TestSupabaseMemoCommandTransport::photosAreUploadedAndTrimmed_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("uploads");

    QTest::newRow("create without photos") << "create"
                                           << R"({"content":""})"
                                           << R"({"content":"","attachments":[]})" << QStringList();
    // Without a storage path there is no place to put the staged file, so the photo is dropped
    // from the payload and not uploaded. It does not count as a refusal.
    QTest::newRow("empty storage path is left out")
        << "create"
        << R"({"attachments":[{"id":"a","storage_path":"","local_path":"/staged/a.jpg"}]})"
        << R"({"attachments":[]})" << QStringList();
    // No local path means the file is already stored. The entry is cut down to the known keys:
    // download_url and extra disappear, and the missing content_type is sent as null.
    QTest::newRow("backend photo passes without upload")
        << "update"
        << R"({"content":"사진 😀","attachments":[{"id":"p1","file_name":"사진.jpg","storage_path":"s/m/p1.jpg","download_url":"http://elsewhere/x","extra":1}]})"
        << R"({"content":"사진 😀","attachments":[{"id":"p1","file_name":"사진.jpg","content_type":null,"storage_path":"s/m/p1.jpg"}]})"
        << QStringList();
    // local_path is used for the upload and then left out of what is sent. The array element that
    // is not an object is skipped.
    QTest::newRow("staged photo is uploaded")
        << "create"
        << R"({"attachments":[{"id":"p2","file_name":"😀.png","content_type":"image/png","storage_path":"s/m/p2.png","local_path":"/staged/p2.png"},"junk"]})"
        << R"({"attachments":[{"id":"p2","file_name":"😀.png","content_type":"image/png","storage_path":"s/m/p2.png"}]})"
        << QStringList{"s/m/p2.png|/staged/p2.png|image/png"};
    // The first path lies under another memo. The second starts with "s/m/" but would climb out
    // through "..", so comparing the prefix alone is not enough to refuse it.
    QTest::newRow("paths of another memo and with .. are refused !!")
        << "create"
        << R"({"attachments":[{"id":"p3","storage_path":"s/other/p3.jpg","local_path":"/staged/p3.jpg"},{"id":"p4","storage_path":"s/m/../x.jpg","local_path":"/staged/p4.jpg"}]})"
        << R"({"attachments":[]})" << QStringList();
    // A kind without photos gets no "attachments" key, unlike create, where a missing list is sent
    // as an empty one.
    QTest::newRow("other kinds keep their payload") << "seen"
                                                    << R"({"seen_at":"2026-03-07T09:00:00.000Z"})"
                                                    << R"({"seen_at":"2026-03-07T09:00:00.000Z"})" << QStringList();
}

void TestSupabaseMemoCommandTransport::photosAreUploadedAndTrimmed()
{
    QFETCH(QString, type);
    QFETCH(QString, payload);
    QFETCH(QString, sent);
    QFETCH(QStringList, uploads);
    // Must come before the send, since messages are matched as they are written.
    expectRefusals(QString::fromUtf8(QTest::currentDataTag()));

    awaitTask(m_transport->send(commandOf(type, payload)));

    QCOMPARE(m_backend->executed.size(), 1);
    QCOMPARE(toJsonText(m_backend->executed.front()["payload"]), compact(sent));
    QCOMPARE(m_backend->uploads, uploads);
    // The cache is told of each uploaded photo, and of none that was already stored or was
    // dropped.
    QCOMPARE(m_cache->resolved.size(), uploads.size());
    if (!uploads.isEmpty()) {
        // One row alone expects an upload, which is why its paths can stand here as literals.
        QCOMPARE(m_cache->resolved.front().localPath, std::optional<QString>(QStringLiteral("/staged/p2.png")));
        QCOMPARE(m_cache->resolved.front().storagePath, QStringLiteral("s/m/p2.png"));
    }
    QCOMPARE(cleanupRows(), QStringList());
}

void TestSupabaseMemoCommandTransport::obsoletePhotosAreRemoved_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("removed");

    // Five entries shrink to two: the repeated b.jpg, the blank and the empty path go, and the
    // rest is sorted, so b, a, b becomes a, b in a single call.
    QTest::newRow("update removes listed paths once")
        << "update"
        << R"({"attachments":[],"removed_attachment_paths":["s/m/b.jpg","s/m/a.jpg","s/m/b.jpg","  ",""]})"
        << QStringList{"s/m/a.jpg", "s/m/b.jpg"};
    QTest::newRow("update without list") << "update"
                                         << R"({"content":"메모"})" << QStringList();
    // A delete takes its paths from the attachments themselves, not from removed_attachment_paths.
    // The other memo's photo is refused, which is the one mark in the name, and the empty path is
    // skipped.
    QTest::newRow("delete removes the memo's photos, not another's !")
        << "delete"
        << R"({"attachments":[{"storage_path":"s/m/a.jpg"},{"storage_path":"s/other/b.jpg"},{"storage_path":""}]})"
        << QStringList{"s/m/a.jpg"};
    QTest::newRow("delete without photos") << "delete"
                                           << R"({"deleted_at":"2026-03-07T09:00:00.000Z"})" << QStringList();
    // The list is present but must be ignored, since a create has no earlier photos to clear away.
    QTest::newRow("create removes nothing") << "create"
                                            << R"({"removed_attachment_paths":["s/m/a.jpg"])"
                                               "}"
                                            << QStringList();
}

void TestSupabaseMemoCommandTransport::obsoletePhotosAreRemoved()
{
    QFETCH(QString, type);
    QFETCH(QString, payload);
    QFETCH(QStringList, removed);
    expectRefusals(QString::fromUtf8(QTest::currentDataTag()));

    awaitTask(m_transport->send(commandOf(type, payload)));

    // With nothing to remove, the backend must not be called at all, not even with an empty list.
    QCOMPARE(m_backend->removals, removed.isEmpty() ? QList<QStringList>() : QList<QStringList>{removed});
    // The cached copies of the same paths are dropped in the same order.
    QCOMPARE(m_cache->evicted, removed);
    QCOMPARE(cleanupRows(), QStringList());
}

void TestSupabaseMemoCommandTransport::refusedPathIsWrittenCut_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("payload");

    // %1: a path of another memo, long enough to flood a debug line.
    QTest::newRow("photo to upload")
        << "create"
        << R"({"attachments":[{"id":"p","storage_path":"%1","local_path":"/staged/p.jpg"}]})";
    QTest::newRow("photo to remove") << "update"
                                     << R"({"attachments":[],"removed_attachment_paths":["%1"]})";
}

void TestSupabaseMemoCommandTransport::refusedPathIsWrittenCut()
{
    QFETCH(QString, type);
    QFETCH(QString, payload);
    // The path has 8 + 200 + 4 = 212 characters. The expected line keeps the first 80, which are
    // "s/other/" and 72 of the repeated syllables, followed by an ellipsis.
    const QString path = QStringLiteral("s/other/") + QString(200, QChar(u'사')) + QStringLiteral(".jpg");
    const QString line = QStringLiteral("Memo attachment path refused: memo=m, path=") + path.left(80) + u'…';
    // Anchored at both ends, so a line that went on past the cut would not match and the test
    // would fail.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u'^' + QRegularExpression::escape(line) + u'$'));

    awaitTask(m_transport->send(commandOf(type, payload.arg(path))));

    QCOMPARE(m_backend->uploads, QStringList());
    QCOMPARE(m_backend->removals, QList<QStringList>());
}

// A storage error after the command was accepted does not fail the send. The removal is put into
// the outbox under an id made from the command's own, so sending the command again adds no second
// row.
void TestSupabaseMemoCommandTransport::failedRemovalIsQueuedOnce()
{
    m_backend->removeError = std::make_exception_ptr(StorageError(QStringLiteral("500"), QStringLiteral("busy")));
    const OutboxCommand command =
        commandOf(QStringLiteral("update"), QStringLiteral(R"({"removed_attachment_paths":["s/m/a.jpg"]})"));
    // One registration takes up one message, and both sends write the line.
    QTest::ignoreMessage(QtDebugMsg, "Memo attachment cleanup deferred: command=c1, error=busy");
    QTest::ignoreMessage(QtDebugMsg, "Memo attachment cleanup deferred: command=c1, error=busy");

    awaitTask(m_transport->send(command));
    awaitTask(m_transport->send(command));

    // The queued row's memo id is the original one with the cleanup id attached, so "m" becomes
    // "m:attachment-cleanup:c1".
    const QStringList expected{
        R"(attachment-cleanup:c1|m:attachment-cleanup:c1|cleanup_attachments|{"paths":["s/m/a.jpg"]}|pending)"};
    QCOMPARE(cleanupRows(), expected);
    const OutboxCommand queued = awaitTask(m_database->pendingCommands(kSpace)).front();
    // The row inherits the time of the command that caused it, not the moment it was queued.
    QCOMPARE(queued.createdAt.toUtc(), command.createdAt);

    // Sent later by the outbox; once storage answers, the row's work is done.
    m_backend->removeError = nullptr;
    awaitTask(m_transport->send(queued));
    QCOMPARE(m_backend->removals.last(), QStringList{"s/m/a.jpg"});
    // Both executions come from the two update sends. The queued command works on storage alone
    // and does not reach the command call.
    QCOMPARE(m_backend->executed.size(), 2);
}

// storage selects which backend call fails, and an empty code stands for a storage error that
// carries no status.
void TestSupabaseMemoCommandTransport::failuresAreClassified_data()
{
    QTest::addColumn<bool>("storage");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<bool>("permanent");

    QTest::newRow("unique violation") << false << "23505"
                                      << "duplicate"
                                      << "23505" << true;
    QTest::newRow("data exception") << false << "22P02"
                                    << "bad uuid"
                                    << "22P02" << true;
    QTest::newRow("no privilege") << false << "42501"
                                  << "not a member"
                                  << "42501" << true;
    QTest::newRow("no data") << false << "P0002"
                             << "memo not found"
                             << "P0002" << true;
    QTest::newRow("connection") << false << "08006"
                                << "connection failure"
                                << "08006" << false;
    QTest::newRow("service auth") << false << "PGRST301"
                                  << "JWT expired"
                                  << "PGRST301" << false;
    // A bare status from the command call is not permanent, whereas 400 and 403 from storage are
    // in the rows below.
    QTest::newRow("status only") << false << "503"
                                 << "unavailable"
                                 << "503" << false;
    QTest::newRow("storage 400") << true << "400"
                                 << "잘못된 요청"
                                 << "400" << true;
    QTest::newRow("storage 403") << true << "403"
                                 << "forbidden"
                                 << "403" << true;
    // Not treated as permanent, although it is a 4xx status like the two rows before it.
    QTest::newRow("storage 413") << true << "413"
                                 << "too large"
                                 << "413" << false;
    // Without a status the failure still needs a code, so "storage_error" takes its place, and the
    // failure may be retried.
    QTest::newRow("storage without status") << true << ""
                                            << "unknown"
                                            << "storage_error" << false;
    // The same 403 as in the row above, with a different outcome: the message tells of an expired
    // login, so the status alone does not decide.
    QTest::newRow("storage login still expired") << true << "403"
                                                 << "\"exp\" claim timestamp check failed"
                                                 << "403" << false;
}

void TestSupabaseMemoCommandTransport::failuresAreClassified()
{
    QFETCH(bool, storage);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, expectedCode);
    QFETCH(bool, permanent);
    QString payload = QStringLiteral(R"({"content":"메모"})");
    // A storage error is raised through the upload, which runs only for a photo with a local path,
    // so the payload must carry one. Other errors come from the command call, where plain text is
    // enough.
    if (storage) {
        m_backend->uploadError = std::make_exception_ptr(
            StorageError(code.isEmpty() ? std::nullopt : std::optional<QString>(code), message));
        payload = QStringLiteral(R"({"attachments":[{"storage_path":"s/m/a.jpg","local_path":"/staged/a.jpg"}]})");
    } else {
        m_backend->executeError = std::make_exception_ptr(PostgrestError(code, message));
    }

    const auto failure = awaitFailure<MemoCommandFailure>(m_transport->send(commandOf("create", payload)));

    QCOMPARE(failure.code(), expectedCode);
    QCOMPARE(failure.message(), message);
    QCOMPARE(failure.permanent(), permanent);
    QCOMPARE(failure.toText(), expectedCode + QStringLiteral(": ") + message);
}

void TestSupabaseMemoCommandTransport::permanentFailureRemovesThisCallsUploads_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("removed");

    // The uploads ran in the order b, a, yet the removal list is sorted.
    QTest::newRow("permanent") << "23505" << QStringList{"s/m/a.jpg", "s/m/b.jpg"};
    // The command may be sent again, so the photos it already uploaded stay in place.
    QTest::newRow("transient keeps them") << "08006" << QStringList();
}

// Photos go up before the command is executed, so a permanent refusal would leave files that no
// memo refers to. Only those uploaded by this very send are removed: c.jpg has no local path, was
// stored earlier and must survive.
void TestSupabaseMemoCommandTransport::permanentFailureRemovesThisCallsUploads()
{
    QFETCH(QString, code);
    QFETCH(QStringList, removed);
    m_backend->executeError = std::make_exception_ptr(PostgrestError(code, QStringLiteral("refused")));
    const QString payload = QStringLiteral(
        R"({"attachments":[{"storage_path":"s/m/b.jpg","local_path":"/staged/b.jpg"},{"storage_path":"s/m/c.jpg"},{"storage_path":"s/m/a.jpg","local_path":"/staged/a.jpg"}]})");

    awaitFailure<MemoCommandFailure>(m_transport->send(commandOf("create", payload)));

    QCOMPARE(m_backend->uploads.size(), 2);
    QCOMPARE(m_backend->removals, removed.isEmpty() ? QList<QStringList>() : QList<QStringList>{removed});
    // The removal itself succeeded, so there is nothing to queue for later.
    QCOMPARE(cleanupRows(), QStringList());
}

void TestSupabaseMemoCommandTransport::otherErrorsPassUnchanged()
{
    m_backend->uploadError = std::make_exception_ptr(AppFailure(QStringLiteral("파일을 읽을 수 없습니다")));
    const QString payload =
        QStringLiteral(R"({"attachments":[{"storage_path":"s/m/a.jpg","local_path":"/gone/a.jpg"}]})");

    // Stays empty if the send does not throw, and the comparison below then fails.
    QString message;
    try {
        // The classified type is caught first, so it is reported as wrong even if the more general
        // handler would match it too.
        awaitTask(m_transport->send(commandOf("create", payload)));
    } catch (const MemoCommandFailure&) {
        QFAIL("a file error was classified");
    } catch (const AppFailure& failure) {
        message = failure.message();
    }
    QCOMPARE(message, QStringLiteral("파일을 읽을 수 없습니다"));
    // A failed upload stops the delivery before the command call, so the backend does not hear of
    // a memo whose photo is missing.
    QVERIFY(m_backend->executed.isEmpty());

    // A payload that is valid JSON but not an object fails in the same unclassified way.
    awaitFailure<AppFailure>(m_transport->send(commandOf("create", QStringLiteral("[1, 2]"))));
}

// An empty storageStatus means the removal succeeds, and "none" means an error without a status.
// An empty failureCode means the send must succeed.
void TestSupabaseMemoCommandTransport::queuedCleanupCommand_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("storageStatus");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("failureCode");

    // With no usable path the command is finished without a storage call.
    QTest::newRow("no paths") << "{}"
                              << "" << QStringList() << "";
    QTest::newRow("blank paths") << R"({"paths":["  ",""]})"
                                 << "" << QStringList() << "";
    // Duplicates go, but the listed order b, a is kept here, unlike the sorted list of an update.
    // The path under "s/x/" is the one refusal.
    QTest::newRow("paths once, in order, not another memo's !")
        << R"({"paths":["s/m/b.jpg","s/m/a.jpg","s/m/b.jpg","s/x/c.jpg"]})"
        << "" << QStringList{"s/m/b.jpg", "s/m/a.jpg"} << "";
    // For a queued cleanup a 403 can be retried, while the same status on an upload is permanent.
    QTest::newRow("storage refusal retries") << R"({"paths":["s/m/a.jpg"]})"
                                             << "403" << QStringList{"s/m/a.jpg"} << "403";
    QTest::newRow("storage refusal without status") << R"({"paths":["s/m/a.jpg"]})"
                                                    << "none" << QStringList{"s/m/a.jpg"} << "storage_cleanup_error";
}

void TestSupabaseMemoCommandTransport::queuedCleanupCommand()
{
    QFETCH(QString, payload);
    QFETCH(QString, storageStatus);
    QFETCH(QStringList, removed);
    QFETCH(QString, failureCode);
    expectRefusals(QString::fromUtf8(QTest::currentDataTag()));
    if (!storageStatus.isEmpty())
        m_backend->removeError = std::make_exception_ptr(
            StorageError(storageStatus == QLatin1String("none") ? std::nullopt : std::optional(storageStatus), "거부"));
    OutboxCommand command = commandOf(QStringLiteral("cleanup_attachments"), payload, "attachment-cleanup:c1");
    // The transport has to find memo "m" behind this longer id, or it would refuse the paths under
    // "s/m/" that the rows expect to be removed.
    command.memoId = QStringLiteral("m:attachment-cleanup:c1");

    if (failureCode.isEmpty()) {
        awaitTask(m_transport->send(command));
    } else {
        const auto failure = awaitFailure<MemoCommandFailure>(m_transport->send(command));
        QCOMPARE(failure.code(), failureCode);
        QVERIFY(!failure.permanent());
    }
    // The recorder notes the paths before failing, so the rows with an error expect them as well.
    QCOMPARE(m_backend->removals, removed.isEmpty() ? QList<QStringList>() : QList<QStringList>{removed});
    QVERIFY(m_backend->executed.isEmpty());
}

// Runs the transport on the functions made from a real client, so the storage upload, the
// procedure call and the login refresh are exercised together.
void TestSupabaseMemoCommandTransport::deliversThroughTheClient()
{
    BackendTestFixture fixture;
    QList<Json> calls;
    fixture.backend.registerProcedure(QStringLiteral("execute_memo_command"),
                                      [&calls](TestBackend&, const ProcedureCall& call) {
                                          [[maybe_unused]] const QString user = call.requireUser();
                                          calls.push_back(call.params);
                                          return Json(nullptr);
                                      });
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    SupabaseMemoCommandTransport transport(MemoCommandBackend::forClient(*client), *m_database, *m_cache);
    // A real file is needed here, because the client reads its bytes and the backend's stored
    // object is compared with them.
    const QString photo = m_dir->filePath(QStringLiteral("staged.png"));
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PNG bytes");
    // Closing writes out the buffered bytes, which must be on disk before the send reads the file.
    file.close();
    // The file path is pasted into the JSON text as it is, so it must contain no quote or
    // backslash.
    const QString payload =
        QStringLiteral(
            R"({"content":"사진","attachments":[{"id":"p1","storage_path":"s/m/p1.png","content_type":"image/png","local_path":")") +
        photo + QStringLiteral(R"("}]})");

    // An expired login is refreshed and the upload tried once more; the change is not refused.
    fixture.backend.expireAccessTokens();
    awaitTask(transport.send(commandOf(QStringLiteral("create"), payload)));

    QCOMPARE(fixture.backend.object(QStringLiteral("memo-images"), QStringLiteral("s/m/p1.png")),
             std::optional<QByteArray>("PNG bytes"));
    QCOMPARE(fixture.backend.objectContentType(QStringLiteral("memo-images"), QStringLiteral("s/m/p1.png")),
             QStringLiteral("image/png"));
    // The login refresh repeats the upload but must not deliver the command twice.
    QCOMPARE(calls.size(), 1);
    // Both sides are written with sorted keys, so key order does not matter. The missing file_name
    // arrives as null and local_path is gone.
    QCOMPARE(sortedJsonText(calls.front()),
             sortedJsonText(Json{{"p_command_id", "c1"},
                                 {"p_space_id", "s"},
                                 {"p_memo_id", "m"},
                                 {"p_command_type", "create"},
                                 {"p_payload",
                                  {{"content", "사진"},
                                   {"attachments", Json::array({{{"id", "p1"},
                                                                 {"file_name", nullptr},
                                                                 {"content_type", "image/png"},
                                                                 {"storage_path", "s/m/p1.png"}}})}}}}));

    // A backend that never answers fails the send in time, unconverted, so the outbox retries.
    auto impatient = fixture.makeImpatientClient(std::chrono::milliseconds(400));
    SupabaseMemoCommandTransport hanging(MemoCommandBackend::forClient(*impatient), *m_database, *m_cache);
    // Just the next request to this procedure is left hanging, so the client's 400 millisecond
    // limit is what ends the send.
    fixture.backend.neverAnswerNext(QStringLiteral("/rest/v1/rpc/execute_memo_command"), 1);
    awaitFailure<BackendNetworkError>(hanging.send(commandOf(QStringLiteral("seen"), QStringLiteral("{}"))));
}

// Provides a core application without a GUI, which gives the tasks and network calls their event
// loop.
QTEST_GUILESS_MAIN(TestSupabaseMemoCommandTransport)
#include "tst_supabase_memo_command_transport.moc"
