/*
 * Exercises FileMemoAttachmentCache against a temporary folder, with downloads coming from a fake
 * client or from a small web server on the loopback address. A case builds a MemoAttachment, gives
 * it a local file, an address or both, runs the cache's coroutines to their end, then compares the
 * returned path with what lies on disk. Cases about overlapping work hold the fake client, start a
 * resolution without waiting, act in between, and release it. The cache, the client and the folder
 * are made anew for each test run, and the cache must go before the client it was given.
 */
#include "core/database/user_key_text.h"
#include "core/platform/network_download_client.h"
#include "core/platform/fake_download_client.h"
#include "features/memos/application/memo_attachment_arrivals.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/domain/memo_attachment_storage_path.h"
#include "await_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeDownloadClient;

namespace {

using PathResult = std::optional<QString>;

// The user of m_cache. The cache uses this text unchanged as the name of the user's folder, and a
// second cache made with the same key works on the same files.
const QString kUserKey = QStringLiteral("7d6780e4032b48f2");

// A loopback web server for photo downloads. "/hang" never answers; "/trickle" answers one byte at a time.
class PhotoServer final : public QObject {
public:
    // Left as it is, an answer is a success with an empty body.
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    // Listens without naming a port, so the system picks a free one and url() has to read it back.
    // One newConnection signal may stand for several waiting sockets, hence the loop until
    // nextPendingConnection() returns null.
    PhotoServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen on the loopback address");
    }

    void setAnswer(const QString& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    [[nodiscard]] QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Counts requests whose header arrived in full, including those that "/hang" and "/trickle"
    // never finish answering.
    [[nodiscard]] int requestCount() const { return m_requests; }

private:
    // Runs on each readyRead, which may deliver a piece of a header. The pieces gather in
    // m_pending until the blank line that ends an HTTP header; before that nothing is counted or
    // answered.
    void answer(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++m_requests;
        // The path is the second word of the request line: "GET /p.jpg HTTP/1.1" gives "/p.jpg".
        // value(1) yields an empty text instead of failing when there is no second word.
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        // The socket stays open and silent, so the client sees neither an answer nor a closed
        // connection.
        if (path == u"/hang")
            return;
        if (path == u"/trickle") {
            // The header promises 1,000,000 bytes while the timer sends one every 20 ms, so the
            // body would take about 20,000 seconds. The timer is a child of the socket and ends
            // with it.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(20);
            return;
        }
        // A path without a prepared answer gets a 404, so a mistyped path in a test shows up as a
        // failed download.
        const Answer reply = m_answers.value(path, Answer{404, "missing"});
        // The length is that of the body in bytes, which for Korean text is more than its number
        // of characters. disconnectFromHost() below still sends what is waiting to be written
        // before it closes.
        socket->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: %2\r\nConnection: close\r\n\r\n")
                          .arg(reply.status)
                          .arg(reply.body.size())
                          .toLatin1());
        socket->write(reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    // The request bytes received so far, kept apart per connection so that two clients cannot mix
    // their headers.
    QHash<QTcpSocket*, QByteArray> m_pending;
    int m_requests = 0;
};

// Builds a photo that has neither a local file nor an address; withLocalFile() and withAddress()
// add those. The default name ends in ".jpg", which is why most cases expect a cached file with
// that extension whatever the storage path says.
MemoAttachment photo(const QString& storagePath, const QString& fileName = QStringLiteral("사진.jpg"),
                     const QString& contentType = QStringLiteral("image/jpeg"))
{
    return {.id = QStringLiteral("p"), .fileName = fileName, .contentType = contentType, .storagePath = storagePath};
}

// Works on its own copy, so the caller's attachment keeps its fields and one photo can be used
// with several sources.
MemoAttachment withLocalFile(MemoAttachment attachment, const QString& path)
{
    attachment.localPath = path;
    return attachment;
}

MemoAttachment withAddress(MemoAttachment attachment, const QString& url)
{
    attachment.downloadUrl = url;
    return attachment;
}

// Creates missing parent folders and replaces an existing file. With sparseSize at 0 or more, the
// file is then set to that length without writing its bytes, so a 300,000,000-byte file costs
// little time; -1 keeps the length of the content.
void writeFile(const QString& path, const QByteArray& content, qint64 sparseSize = -1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a test file");
    file.write(content);
    if (sparseSize >= 0)
        file.resize(sparseSize);
}

// A file that cannot be opened reads as empty, so comparing with a text that is not empty also
// proves that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ReadWrite keeps the content, which WriteOnly alone would cut to nothing. ExistingOnly makes a
// wrong path fail here instead of creating an empty file that later checks would count.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
        !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set a modification time");
}

// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString& folder)
{
    // A folder that does not exist gives an empty list, so callers need not check for it first.
    // Hidden files are included, so a leftover under a hidden name would be noticed too.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order; sorting lets callers compare whole lists.
    files.sort();
    return files;
}

// The memo that a test photo's storage path names: its first two segments.
MemoStoragePathOwner ownerOf(const MemoAttachment& attachment)
{
    // Missing segments become empty texts: "s/m/p.jpg" gives "s" and "m", "abc" gives "abc" and an
    // empty memo id, and "/user/p.jpg" gives an empty space id and "user".
    const QStringList parts = attachment.storagePath.split(u'/');
    return {parts.value(0), parts.value(1)};
}

// Asks on behalf of the memo that the storage path itself names, so the ownership check passes for
// a well-formed path. The cache is held by reference and must outlive the task, while the
// attachment is a copy that lives in the coroutine.
QCoro::Task<PathResult> resolveFor(FileMemoAttachmentCache& cache, MemoAttachment attachment)
{
    // Read before the call below moves the attachment away.
    const MemoStoragePathOwner owner = ownerOf(attachment);
    co_return co_await cache.resolve(std::move(attachment), owner);
}

QCoro::Task<PathResult> findFor(FileMemoAttachmentCache& cache, MemoAttachment attachment)
{
    const MemoStoragePathOwner owner = ownerOf(attachment);
    co_return co_await cache.find(std::move(attachment), owner);
}

// The same question as findFor(), answered at once from what is on disk, without a task to wait
// for.
PathResult findSyncFor(FileMemoAttachmentCache& cache, const MemoAttachment& attachment)
{
    return cache.findSync(attachment, ownerOf(attachment));
}

// Failures are caught inside, so a case can compare their text.
QCoro::Task<PathResult> catching(QCoro::Task<PathResult> task, QString* error)
{
    // The await has to stand inside the try block, because a failure of the task is thrown again
    // at that point. The text goes to error, and the caller gets an empty result.
    try {
        co_return co_await std::move(task);
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        co_return std::nullopt;
    }
}

// Starts a resolution that the test does not wait for; out is set when it ends.
QCoro::Task<> resolveInto(FileMemoAttachmentCache& cache, MemoAttachment attachment, std::optional<PathResult>& out)
{
    // The outer optional tells whether the resolution has ended and the inner one whether it gave
    // a file. An empty out means still running; an out that holds an empty PathResult means it
    // ended without a photo. Both references must stay valid until then.
    out = co_await resolveFor(cache, std::move(attachment));
}

// An empty text stands for success, since a task without a value has nothing else to return.
QCoro::Task<QString> catchingVoid(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& failure) {
        co_return QString::fromUtf8(failure.what());
    }
    co_return QString();
}

}  // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name ending in
// _data exists. init() and cleanup() surround each of those runs, so rows share no files and no
// prepared answers.
class TestFileMemoAttachmentCache : public QObject {
    Q_OBJECT

private:
    // Removes its folder and everything below it when it is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<FakeDownloadClient> m_downloads;
    // Declared after m_downloads so that it is destroyed first, as it works with a reference to
    // that client.
    std::unique_ptr<FileMemoAttachmentCache> m_cache;

    [[nodiscard]] QString supportFolder() const { return m_root->filePath(QStringLiteral("support")); }

    // All caches of one test share the support folder and differ by their user key. Two with the
    // same key stand for two runs of the program, and two with different keys for two users. The
    // client must outlive the returned cache.
    std::unique_ptr<FileMemoAttachmentCache> makeCache(const QString& userKey, DownloadClient& downloads)
    {
        return std::make_unique<FileMemoAttachmentCache>(
            FileMemoAttachmentCache::Folders{.supportFolder = supportFolder(), .userKey = userKey}, downloads);
    }

    // A staged copy in the picker's folder of the user, the only place the cache copies from.
    QString localPhoto(const QString& name, const QByteArray& content = QByteArrayLiteral("jpeg bytes"),
                       const QString& userKey = kUserKey)
    {
        // The folder comes from MemoPhotoFolders, the same source of paths that the product code
        // offers, so the test does not repeat its layout. A second call with the same name and
        // user replaces the first file.
        const QString path = MemoPhotoFolders::forUser(supportFolder(), userKey).stagingFolder + u'/' + name;
        writeFile(path, content);
        return path;
    }

    // Runs the event loop until the task ends. A thrown failure is printed as a warning and
    // returned as an empty result, so the calling test can go on to its own checks.
    static PathResult await(QCoro::Task<PathResult> task)
    {
        QString error;
        const PathResult result = awaitTask(catching(std::move(task), &error));
        if (!error.isEmpty())
            qWarning("unexpected failure: %s", qPrintable(error));
        return result;
    }

    // For tasks that return nothing. The check records a failure of the running test, but it
    // leaves only this helper and not the test that called it.
    static void awaitDone(QCoro::Task<> task)
    {
        const QString error = awaitTask(catchingVoid(std::move(task)));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // "clear", "space <id>" or "path <storage path>".
    void evict(const QString& eviction)
    {
        // The text after the first space, so "path s/m/p.jpg" gives "s/m/p.jpg" and "clear" gives
        // an empty text, which its branch does not use.
        const QString argument = eviction.section(u' ', 1);
        if (eviction == u"clear")
            awaitDone(m_cache->clear());
        else if (eviction.startsWith(u"space"))
            awaitDone(m_cache->evictSpace(argument));
        else
            awaitDone(m_cache->evictStoragePath(argument));
    }

    // Where the cache files a photo, found by caching a copy in a scratch cache of another user.
    QString layoutOf(const MemoAttachment& attachment)
    {
        // Needs no answers, because the scratch cache is given a local file to copy.
        FakeDownloadClient unused;
        const auto scratch = makeCache(QStringLiteral("scratch"), unused);
        // The copy is staged under the scratch user, since a cache takes local files from its own
        // user's folder. This replaces any local path the attachment already had.
        const PathResult path = await(resolveFor(
            *scratch, withLocalFile(attachment, localPhoto(QStringLiteral("any"), "jpeg", QStringLiteral("scratch")))));
        if (!path)
            qFatal("cannot learn the layout");
        // The path below the user's folder depends on the photo and not on the user, so it can be
        // set below m_cache's folder. Nothing is created there, and the result need not exist yet.
        const QString relative = QDir(scratch->userFolder()).relativeFilePath(*path);
        awaitDone(scratch->clear());
        return m_cache->userFolder() + u'/' + relative;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Loopback requests must never go to a proxy of the environment.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // A fresh folder, client and cache each time. The client has to exist first because
    // makeCache() passes a reference to it.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_downloads = std::make_unique<FakeDownloadClient>();
        m_cache = makeCache(kUserKey, *m_downloads);
    }

    // The cache goes before the client it downloads through; the other order would leave it with a
    // dangling reference in between.
    void cleanup()
    {
        m_cache.reset();
        m_downloads.reset();
    }

    // A known image extension in the file name decides, otherwise the content type does, and
    // ".jpg" is the last resort. Both are read without regard to case and the result is in lower
    // case: "사진.JPEG" with "image/png" gives ".jpeg". An extension outside the known ones does not
    // count, so "😀.heic" with "image/heic" ends as ".jpg".
    void extensionFollowsNameThenType_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper-case jpeg wins over the type") << QStringLiteral("사진.JPEG") << "image/png"
                                                            << ".jpeg";
        QTest::newRow("png name") << QStringLiteral("photo.Png") << "image/jpeg"
                                  << ".png";
        QTest::newRow("gif name") << QStringLiteral("움짤.gif") << ""
                                  << ".gif";
        QTest::newRow("webp type") << QStringLiteral("이름 없음") << "image/webp"
                                   << ".webp";
        QTest::newRow("gif type") << QStringLiteral("noext") << "image/gif"
                                  << ".gif";
        QTest::newRow("upper-case png type") << QStringLiteral("noext") << "IMAGE/PNG"
                                             << ".png";
        QTest::newRow("other type") << QStringLiteral("😀.heic") << "image/heic"
                                    << ".jpg";
        QTest::newRow("empty") << QString() << ""
                               << ".jpg";
    }

    void extensionFollowsNameThenType()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, contentType);
        QFETCH(QString, extension);
        const MemoAttachment attachment = photo(QStringLiteral("space/memo/p"), fileName, contentType);
        // The staged file is named "a", without an extension, so the ending can only come from the
        // attachment's own fields.
        const PathResult path = await(resolveFor(*m_cache, withLocalFile(attachment, localPhoto(QStringLiteral("a")))));
        QVERIFY(path);
        QVERIFY2(path->endsWith(extension), qPrintable(*path));
        // Counts over the whole path, so the original ending cannot be kept in front of the chosen
        // one, as in "x.JPEG.jpeg". A folder name with a dot would break this check too.
        QCOMPARE(path->count(u'.'), 1);
    }

    void filesAreKeptPerUserAndSpace_data()
    {
        QTest::addColumn<QString>("storagePath");
        QTest::addColumn<bool>("filed");
        QTest::newRow("space of the path") << QStringLiteral("user/memo/p.jpg") << true;
        QTest::newRow("korean ids") << QStringLiteral("공간/메모/사진.jpg") << true;
        // Paths that name no memo are never the path of the memo asking.
        QTest::newRow("no slash") << QStringLiteral("abc") << false;
        QTest::newRow("leading slash") << QStringLiteral("/user/p.jpg") << false;
        // Names a space and a memo but no file after the last slash, so it is refused although
        // ownerOf() finds both ids.
        QTest::newRow("folder only") << QStringLiteral("user/memo/") << false;
    }

    void filesAreKeptPerUserAndSpace()
    {
        QFETCH(QString, storagePath);
        QFETCH(bool, filed);
        // The user's folder is fixed by the support folder and the key alone, and is known before
        // anything is cached.
        QCOMPARE(m_cache->userFolder(), supportFolder() + QStringLiteral("/orsel_bim/memo_images/") + kUserKey);

        const PathResult path =
            await(resolveFor(*m_cache, withLocalFile(photo(storagePath), localPhoto(QStringLiteral("a")))));
        QCOMPARE(path.has_value(), filed);
        if (!filed) {
            QCOMPARE(filesBelow(m_cache->userFolder()), QStringList());
            return;
        }
        const QFileInfo file(*path);
        // The layout is two levels deep: the user's folder, then one folder per space, then the
        // file. For "user/memo/p.jpg" the folder name is made from "user" and the file name from
        // the whole storage path. The memo has no folder of its own.
        QCOMPARE(QFileInfo(file.absolutePath()).absolutePath(), m_cache->userFolder());
        QCOMPARE(QFileInfo(file.absolutePath()).fileName(), userKeyText(storagePath.section(u'/', 0, 0)));
        QCOMPARE(file.fileName(), userKeyText(storagePath) + QStringLiteral(".jpg"));
    }

    void findSyncSeesOnlyWholeFiles()
    {
        const MemoAttachment attachment =
            withAddress(photo(QStringLiteral("s/m/p.jpg")), QStringLiteral("https://x/p"));
        m_downloads->setAnswer(QUrl(*attachment.downloadUrl), {200, "photo bytes"});
        QVERIFY(!findSyncFor(*m_cache, attachment));

        // Keeps the request waiting in the fake client, so the lookup below happens while the
        // download is still under way.
        m_downloads->hold();
        std::optional<PathResult> resolved;
        auto running = resolveInto(*m_cache, attachment, resolved);
        // Waits until the request has reached the client; a lookup before that would say nothing
        // about a running download.
        QTRY_COMPARE(m_downloads->waitingCount(), 1);
        QVERIFY(!findSyncFor(*m_cache, attachment));
        m_downloads->release();
        QTRY_VERIFY(resolved.has_value());
        QVERIFY(resolved->has_value());
        QCOMPARE(findSyncFor(*m_cache, attachment), *resolved);

        // The next run finds the file on disk without waiting.
        FakeDownloadClient nextRunDownloads;
        // A new cache on the same folder has no memory of the download, so what it finds must come
        // from the disk.
        const auto nextRun = makeCache(kUserKey, nextRunDownloads);
        QCOMPARE(findSyncFor(*nextRun, attachment), *resolved);
        // The first star opens "has ended" and the second "has a file". With the file gone, both
        // caches must answer with nothing, so a path that was returned earlier is not proof enough
        // for them.
        QFile::remove(**resolved);
        QVERIFY(!findSyncFor(*m_cache, attachment));
        QVERIFY(!findSyncFor(*nextRun, attachment));
    }

    // In the older layout a photo lay directly in the user's folder, without a space folder
    // between. find() brings such a file to its present place and returns the new path.
    void findMovesAFlatLayoutFile()
    {
        const MemoAttachment attachment = photo(QStringLiteral("s/m/abc.jpg"));
        const QString flat =
            m_cache->userFolder() + u'/' + userKeyText(attachment.storagePath) + QStringLiteral(".jpg");
        writeFile(flat, "old layout");
        // Set three days back so that the check below can tell that the move also marks the file
        // as used now.
        setModified(flat, QDateTime::currentDateTime().addDays(-3));

        const PathResult found = await(findFor(*m_cache, attachment));
        QCOMPARE(found, PathResult(layoutOf(attachment)));
        QCOMPARE(readAll(*found), QByteArray("old layout"));
        QVERIFY(!QFileInfo::exists(flat));
        QVERIFY(QFileInfo(*found).lastModified() > QDateTime::currentDateTime().addSecs(-60));
        QCOMPARE(findSyncFor(*m_cache, attachment), found);
        // The moved photo is the sole file left, so neither the old one nor an unfinished copy
        // remains.
        QCOMPARE(filesBelow(m_cache->userFolder()).size(), 1);
    }

    // The views that found no file for a photo hear of each file the cache writes for it: a copy
    // in, a download, a move from the older layout. A file it only finds again is no news.
    void tellsOfTheFilesItStores()
    {
        // Has to be set up before the first resolution, as a spy records nothing that happened
        // earlier. takeFirst() empties it again, so each later size check counts from zero.
        QSignalSpy stored(m_cache->arrivals(), &MemoAttachmentArrivals::stored);
        const MemoAttachment copied = photo(QStringLiteral("s/m/copied.jpg"));
        QVERIFY(await(resolveFor(*m_cache, withLocalFile(copied, localPhoto(QStringLiteral("보낸 사진"))))));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.takeFirst().first().toString(), copied.storagePath);
        // This attachment has no local file and no address, so it can succeed only by finding the
        // copy made just before.
        QVERIFY(await(resolveFor(*m_cache, copied)));
        QVERIFY(await(findFor(*m_cache, copied)));
        QVERIFY(stored.isEmpty());

        const MemoAttachment downloaded =
            withAddress(photo(QStringLiteral("s/m/downloaded.jpg")), QStringLiteral("https://x/downloaded"));
        m_downloads->setAnswer(QUrl(*downloaded.downloadUrl), {200, "photo bytes"});
        QVERIFY(await(resolveFor(*m_cache, downloaded)));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.takeFirst().first().toString(), downloaded.storagePath);

        const MemoAttachment moved = photo(QStringLiteral("s/m/moved.jpg"));
        writeFile(m_cache->userFolder() + u'/' + userKeyText(moved.storagePath) + QStringLiteral(".jpg"), "old");
        QVERIFY(await(findFor(*m_cache, moved)));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.takeFirst().first().toString(), moved.storagePath);
    }

    void findKeepsTheFlatFileWhenTheMoveFails()
    {
        const MemoAttachment attachment = photo(QStringLiteral("s/m/abc.jpg"));
        const QString flat =
            m_cache->userFolder() + u'/' + userKeyText(attachment.storagePath) + QStringLiteral(".jpg");
        writeFile(flat, "old layout");
        // A file where the space folder belongs makes the copy fail.
        writeFile(QFileInfo(layoutOf(attachment)).absolutePath(), "in the way");

        // The photo is still usable when it cannot be moved: find() returns the old place and
        // leaves the file there. findSync() below gives nothing, as it does not look in the older
        // layout.
        QCOMPARE(await(findFor(*m_cache, attachment)), PathResult(flat));
        QCOMPARE(readAll(flat), QByteArray("old layout"));
        QVERIFY(!findSyncFor(*m_cache, attachment));
    }

    // A lookup sets the modification time to now. Pruning deletes the files with the oldest times
    // first, so a photo that is still looked at moves to the end of that line.
    void findMarksTheFileAsUsed()
    {
        const MemoAttachment attachment = photo(QStringLiteral("s/m/p.jpg"));
        const PathResult cached =
            await(resolveFor(*m_cache, withLocalFile(attachment, localPhoto(QStringLiteral("a")))));
        QVERIFY(cached);
        setModified(*cached, QDateTime::currentDateTime().addDays(-10));
        QCOMPARE(await(findFor(*m_cache, attachment)), cached);
        QVERIFY(QFileInfo(*cached).lastModified() > QDateTime::currentDateTime().addSecs(-60));
        QVERIFY(!await(findFor(*m_cache, photo(QStringLiteral("s/m/other.jpg")))));
    }

    // With both sources present the local file wins and the address is not asked.
    void resolveCopiesTheLocalFile()
    {
        const QString local = localPhoto(QStringLiteral("staged.jpg"), "내 사진");
        const MemoAttachment attachment =
            withAddress(withLocalFile(photo(QStringLiteral("s/m/p.jpg")), local), QStringLiteral("https://x/p"));
        const PathResult cached = await(resolveFor(*m_cache, attachment));
        QVERIFY(cached);
        QVERIFY(*cached != local);
        QCOMPARE(readAll(*cached), QByteArray("내 사진"));
        QVERIFY(m_downloads->requests().isEmpty());
        // From here the attachment names a file that is gone and still has an address. The second
        // resolution must return the cached copy without turning to either.
        QFile::remove(local);
        QCOMPARE(await(resolveFor(*m_cache, attachment)), cached);
        QVERIFY(m_downloads->requests().isEmpty());
        QCOMPARE(filesBelow(m_cache->userFolder()).size(), 1);
    }

    void lookupsForAnotherMemoFindNothing_data()
    {
        QTest::addColumn<QString>("spaceId");
        QTest::addColumn<QString>("memoId");
        QTest::addColumn<bool>("found");
        QTest::newRow("the memo of the path") << "s2"
                                              << "m2" << true;
        QTest::newRow("a memo of another space") << "s1"
                                                 << "m1" << false;
        QTest::newRow("another memo of the same space") << "s2"
                                                        << "m9" << false;
        QTest::newRow("the right memo in another space") << "s1"
                                                         << "m2" << false;
        QTest::newRow("no memo") << ""
                                 << "" << false;
    }

    // The photo is cached by its own memo first and then asked for in the name of another. All
    // three lookups have to refuse, even though the file is on disk and fresh sources are offered.
    void lookupsForAnotherMemoFindNothing()
    {
        QFETCH(QString, spaceId);
        QFETCH(QString, memoId);
        QFETCH(bool, found);
        const MemoAttachment theirs = photo(QStringLiteral("s2/m2/p.jpg"));
        // Calls the cache directly because resolveFor() would take the owner from the path, and
        // here the owner is what varies.
        const PathResult cached =
            await(m_cache->resolve(withLocalFile(theirs, localPhoto(QStringLiteral("a"), "그들의 사진")),
                                   MemoStoragePathOwner{QStringLiteral("s2"), QStringLiteral("m2")}));
        QVERIFY(cached);
        const MemoStoragePathOwner asking{spaceId, memoId};
        const MemoAttachment named = withAddress(theirs, QStringLiteral("https://x/p"));
        m_downloads->setAnswer(QUrl(QStringLiteral("https://x/p")), {200, "downloaded"});

        QCOMPARE(m_cache->findSync(named, asking), found ? cached : PathResult());
        QCOMPARE(await(m_cache->find(named, asking)), found ? cached : PathResult());
        // Offers a different staged file and an address as well. A refused caller gets neither
        // stored, and the rightful one gets the existing copy; the final checks show that its
        // bytes were not replaced.
        QCOMPARE(await(m_cache->resolve(withLocalFile(named, localPhoto(QStringLiteral("b"))), asking)),
                 found ? cached : PathResult());
        QVERIFY(m_downloads->requests().isEmpty());
        QCOMPARE(filesBelow(m_cache->userFolder()).size(), 1);
        QCOMPARE(readAll(*cached), QByteArray("그들의 사진"));
    }

    void localFilesOutsideThePhotoFoldersAreNeverCopied_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("another folder") << "outside";
        QTest::newRow("climbing out of the staging folder") << "climb";
        QTest::newRow("a link in the staging folder") << "link";
        QTest::newRow("a relative path") << "relative";
    }

    void localFilesOutsideThePhotoFoldersAreNeverCopied()
    {
        QFETCH(QString, route);
        const QString secret = m_root->filePath(QStringLiteral("outside/hostname"));
        writeFile(secret, "비밀");
        const QString staging = m_cache->photoFolders().stagingFolder;
        // The folder must exist before a path can climb out of it or a link can be placed in it.
        QDir().mkpath(staging);
        // Serves the "outside" row as it is; the other rows replace it with another way to the
        // same file.
        QString path = secret;
        if (route == u"climb")
            path = staging + QStringLiteral("/../../../outside/hostname");
        else if (route == u"link")
            QVERIFY(QFile::link(secret, path = staging + QStringLiteral("/link.jpg")));
        else if (route == u"relative")
            path = QDir::current().relativeFilePath(secret);
        // The chosen way must really lead to a file. Otherwise the refusals below would show no
        // more than that the path is broken.
        QVERIFY(QFileInfo(path).isFile());
        const MemoAttachment attachment = withLocalFile(photo(QStringLiteral("s/m/p.jpg")), path);

        QVERIFY(!m_cache->localFileOf(attachment));
        QVERIFY(!await(resolveFor(*m_cache, attachment)));
        QCOMPARE(filesBelow(m_cache->userFolder()), QStringList());
        // With an address the photo is downloaded instead; the local file is never read.
        m_downloads->setAnswer(QUrl(QStringLiteral("https://x/p")), {200, "downloaded"});
        // A refused local file counts as no local file, so the address gets its turn. A permitted
        // file whose copy fails is treated differently, see failedLocalCopyDoesNotDownload().
        const PathResult downloaded =
            await(resolveFor(*m_cache, withAddress(attachment, QStringLiteral("https://x/p"))));
        QVERIFY(downloaded);
        QCOMPARE(readAll(*downloaded), QByteArray("downloaded"));
        QCOMPARE(readAll(secret), QByteArray("비밀"));
        // The opposite case: a file inside the staging folder is accepted. The answer is the
        // canonical path with links resolved, so the expected path has to be resolved as well,
        // because the temporary folder may itself lie behind a link.
        const QString staged = localPhoto(QStringLiteral("own.jpg"));
        QCOMPARE(m_cache->localFileOf(withLocalFile(attachment, staged)), QFileInfo(staged).canonicalFilePath());
    }

    // The answer for the address is ready, so an empty result together with no request shows that
    // the cache did not fall back to it.
    void failedLocalCopyDoesNotDownload()
    {
        const MemoAttachment attachment = withAddress(
            withLocalFile(photo(QStringLiteral("s/m/p.jpg")), localPhoto(QStringLiteral("a"))), "https://x/p");
        m_downloads->setAnswer(QUrl(QStringLiteral("https://x/p")), {200, "downloaded"});
        // A plain file where the space folder belongs, so the folder cannot be created and the
        // copy has to fail.
        writeFile(QFileInfo(layoutOf(attachment)).absolutePath(), "in the way");
        QVERIFY(!await(resolveFor(*m_cache, attachment)));
        QVERIFY(m_downloads->requests().isEmpty());
    }

    void nothingToFetchFrom_data()
    {
        QTest::addColumn<std::optional<QString>>("localPath");
        QTest::addColumn<std::optional<QString>>("downloadUrl");
        QTest::newRow("no sources") << std::optional<QString>() << std::optional<QString>();
        // Present but empty, unlike the row above where nothing is set. Both must count as having
        // no source.
        QTest::newRow("empty sources") << std::optional<QString>(QString()) << std::optional<QString>(QString());
        QTest::newRow("missing local file")
            << std::optional<QString>(QStringLiteral("/nonexistent/사진.jpg")) << std::optional<QString>();
    }

    void nothingToFetchFrom()
    {
        QFETCH(std::optional<QString>, localPath);
        QFETCH(std::optional<QString>, downloadUrl);
        // The fields are set directly, as the helpers take a plain text and could not leave them
        // unset.
        MemoAttachment attachment = photo(QStringLiteral("s/m/p.jpg"));
        attachment.localPath = localPath;
        attachment.downloadUrl = downloadUrl;
        QVERIFY(!await(resolveFor(*m_cache, attachment)));
        QVERIFY(m_downloads->requests().isEmpty());
        QVERIFY(filesBelow(m_cache->userFolder()).isEmpty());
    }

    // ownerOf() still reads "s" and "m" from the query and fragment rows, so those are refused for
    // the character in the path and not for a wrong memo. The backslash row has no slash at all
    // and becomes a single segment.
    void unusableStoragePathsAreNeverCached_data()
    {
        QTest::addColumn<QString>("storagePath");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent folder") << QStringLiteral("s/../t/p.jpg");
        QTest::newRow("backslash") << QStringLiteral("s\\m\\p.jpg");
        QTest::newRow("query") << QStringLiteral("s/m/p.jpg?x=1");
        QTest::newRow("fragment") << QStringLiteral("s/m/p.jpg#사진");
    }

    void unusableStoragePathsAreNeverCached()
    {
        QFETCH(QString, storagePath);
        // Both sources would work, so the storage path is the only reason left for a refusal.
        const MemoAttachment attachment =
            withAddress(withLocalFile(photo(storagePath), localPhoto(QStringLiteral("a"))), "https://x/p");
        m_downloads->setAnswer(QUrl(QStringLiteral("https://x/p")), {200, "downloaded"});
        QVERIFY(!await(resolveFor(*m_cache, attachment)));
        QVERIFY(!await(findFor(*m_cache, attachment)));
        QVERIFY(!findSyncFor(*m_cache, attachment));
        QVERIFY(m_downloads->requests().isEmpty());
        QVERIFY(filesBelow(m_cache->userFolder()).isEmpty());
    }

    // The storage path identifies a photo, not its address, which may differ between two
    // attachments of the same photo. A second resolution during a download joins the first and
    // receives its result.
    void oneDownloadPerStoragePath()
    {
        const MemoAttachment first = withAddress(photo(QStringLiteral("s/m/p.jpg")), QStringLiteral("https://x/1"));
        const MemoAttachment second = withAddress(first, QStringLiteral("https://x/2"));
        m_downloads->setAnswer(QUrl(QStringLiteral("https://x/1")), {200, "first"});
        m_downloads->setAnswer(QUrl(QStringLiteral("https://x/2")), {200, "second"});
        m_downloads->hold();
        std::array<std::optional<PathResult>, 2> results;
        auto one = resolveInto(*m_cache, first, results[0]);
        auto two = resolveInto(*m_cache, second, results[1]);
        // One waiting request although two resolutions are running.
        QTRY_COMPARE(m_downloads->waitingCount(), 1);
        m_downloads->release();
        QTRY_VERIFY(results[0].has_value() && results[1].has_value());
        QVERIFY(results[0]->has_value());
        QCOMPARE(*results[1], *results[0]);
        // The request went to the first address, so the second was never used and the stored bytes
        // are "first".
        QCOMPARE(m_downloads->requests(), QList<QUrl>{QUrl(QStringLiteral("https://x/1"))});
        QCOMPARE(readAll(**results[0]), QByteArray("first"));
        // Once done, a new resolution finds the file instead of downloading again.
        QCOMPARE(await(resolveFor(*m_cache, second)), *results[0]);
        QCOMPARE(m_downloads->requests().size(), 1);
    }

    void downloadsOverHttp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cached");
        // 3 MiB, or 3,145,728 bytes, large enough to arrive in many pieces.
        QByteArray large(3 * 1024 * 1024, Qt::Uninitialized);
        // The pattern repeats every 251 bytes, and 251 divides no power of two. Blocks of such a
        // size therefore start at different points of it: 4096 bytes further on, the pattern is
        // shifted by 80. A lost or swapped block changes the content.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = static_cast<char>(i * 7 % 251);
        QTest::newRow("ok") << 200 << QByteArray("작은 사진") << true;
        QTest::newRow("large body") << 200 << large << true;
        // The error answers carry a body too, which must not be stored as if it were the photo.
        QTest::newRow("not found") << 404 << QByteArray("missing") << false;
        QTest::newRow("server error") << 500 << QByteArray("oops") << false;
        QTest::newRow("forbidden") << 403 << QByteArray() << false;
    }

    void downloadsOverHttp()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, cached);
        // Declared before the client and the cache, so it is still listening when they are
        // destroyed.
        PhotoServer server;
        server.setAnswer(QStringLiteral("/p.jpg"), {status, body});
        NetworkDownloadClient network;
        const auto cache = makeCache(kUserKey, network);
        const PathResult path = await(
            resolveFor(*cache, withAddress(photo(QStringLiteral("s/m/p.jpg")), server.url(QStringLiteral("/p.jpg")))));
        QCOMPARE(path.has_value(), cached);
        if (cached)
            QCOMPARE(readAll(*path), body);
        QCOMPARE(filesBelow(cache->userFolder()).size(), cached ? 1 : 0);
        // One request for failures as well as successes: a refused download is not tried again
        // within the same resolution.
        QCOMPARE(server.requestCount(), 1);
    }

    void stalledDownloadsTimeOut_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no answer") << QStringLiteral("/hang");
        QTest::newRow("endless trickle") << QStringLiteral("/trickle");
    }

    void stalledDownloadsTimeOut()
    {
        QFETCH(QString, path);
        PhotoServer server;
        // Each row needs a different limit. "/hang" sends nothing, so the 300 ms of silence run
        // out. "/trickle" sends a byte every 20 ms, which never lets the silence grow that long,
        // so the total of 800 ms has to end it.
        NetworkDownloadClient network(
            {.silence = std::chrono::milliseconds(300), .total = std::chrono::milliseconds(800)});
        const auto cache = makeCache(kUserKey, network);
        // Neither server ever finishes, so the resolution can only end through the limits.
        QVERIFY(!await(resolveFor(*cache, withAddress(photo(QStringLiteral("s/m/p.jpg")), server.url(path)))));
        // The bytes that the trickle did deliver must not stay behind, not even as an unfinished
        // file.
        QVERIFY(filesBelow(cache->userFolder()).isEmpty());
    }

    // "%1" is replaced by the path of an existing file. The "data" row has no placeholder and is
    // used as written.
    void onlyWebAddressesAreDownloaded_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << QStringLiteral("file://%1");
        QTest::newRow("bare path") << QStringLiteral("%1");
        QTest::newRow("data") << QStringLiteral("data:image/jpeg;base64,AAAA");
    }

    void onlyWebAddressesAreDownloaded()
    {
        QFETCH(QString, address);
        // Lies in the staging folder, where it would be accepted as a local file. It is refused
        // here because it comes in as an address.
        const QString secret = localPhoto(QStringLiteral("secret.jpg"), "private");
        NetworkDownloadClient network;
        const auto cache = makeCache(kUserKey, network);
        QVERIFY(
            !await(resolveFor(*cache, withAddress(photo(QStringLiteral("s/m/p.jpg")), address.replace("%1", secret)))));
        QVERIFY(filesBelow(cache->userFolder()).isEmpty());
    }

    // The sizes put the cap at 524,288,000 bytes, which is 500 MiB. 300,000,000 + 224,287,999 + 1
    // is exactly that and everything stays; with 224,288,000 the sum is one byte more and the
    // oldest file goes. In the last row the new photo has the oldest time, yet "first" is deleted,
    // as the photo just stored is spared.
    void pruningKeepsTheFolderUnderItsCap_data()
    {
        QTest::addColumn<qint64>("secondSize");
        QTest::addColumn<bool>("othersInFuture");
        QTest::addColumn<QStringList>("remaining");
        // The oldest file is 300,000,000 bytes and the new photo 1 byte.
        QTest::newRow("one byte over") << qint64(224'288'000) << false << QStringList{"new", "second"};
        QTest::newRow("exactly at the cap") << qint64(224'287'999) << false << QStringList{"first", "new", "second"};
        QTest::newRow("new photo is the oldest") << qint64(224'288'000) << true << QStringList{"new", "second"};
    }

    void pruningKeepsTheFolderUnderItsCap()
    {
        QFETCH(qint64, secondSize);
        QFETCH(bool, othersInFuture);
        QFETCH(QStringList, remaining);
        // Not the folder that the new photo goes to, so pruning has to look through all of the
        // user's folders.
        const QString folder = m_cache->userFolder() + QStringLiteral("/older");
        const QDateTime now = QDateTime::currentDateTime();
        writeFile(folder + QStringLiteral("/first"), "", 300'000'000);
        writeFile(folder + QStringLiteral("/second"), "", secondSize);
        // Unfinished writes are neither counted nor deleted.
        writeFile(folder + QStringLiteral("/third.jpg.part"), "", 400'000'000);
        // Either way "first" is older than "second". The flag decides whether both lie before the
        // new photo or after it.
        setModified(folder + QStringLiteral("/first"), othersInFuture ? now.addSecs(3600) : now.addSecs(-7200));
        setModified(folder + QStringLiteral("/second"), othersInFuture ? now.addSecs(7200) : now.addSecs(-3600));
        // By far the oldest of the files, and large enough to push the "exactly at the cap" row
        // over the limit if it were counted.
        setModified(folder + QStringLiteral("/third.jpg.part"), now.addDays(-30));
        const PathResult added = await(resolveFor(
            *m_cache, withLocalFile(photo(QStringLiteral("s/m/new.jpg")), localPhoto(QStringLiteral("new"), "1"))));
        QVERIFY(added);
        // Moved next to the others under a fixed name, so that one listing shows what is left.
        QFile::rename(*added, folder + QStringLiteral("/new"));
        QStringList left = QDir(folder).entryList(QDir::Files);
        left.removeOne(QStringLiteral("third.jpg.part"));
        left.sort();
        QCOMPARE(left, remaining);
    }

    void evictStoragePathRemovesExactlyItsFiles()
    {
        const MemoAttachment attachment = photo(QStringLiteral("s/m/abc.jpg"));
        // The part of the file name that stands for the storage path, the same in the older and
        // the present layout.
        const QString hash = userKeyText(attachment.storagePath);
        const PathResult cached =
            await(resolveFor(*m_cache, withLocalFile(attachment, localPhoto(QStringLiteral("a")))));
        QVERIFY(cached);
        const QString root = m_cache->userFolder();
        const QString spaceFolder = QFileInfo(*cached).absolutePath();
        // Eviction must also reach the older layout, other image endings and unfinished writes, as
        // one photo may have left any of these behind.
        writeFile(root + u'/' + hash + QStringLiteral(".png"), "flat layout");
        writeFile(spaceFolder + u'/' + hash + QStringLiteral(".webp.part"), "leftover");
        // Another path whose hash text begins with this one's, and unrelated files, stay.
        const QStringList survivors{root + u'/' + hash + QStringLiteral("1.jpg"),
                                    spaceFolder + u'/' + hash + QStringLiteral("a.png"),
                                    spaceFolder + u'/' + hash + QStringLiteral(".jpg.bak")};
        for (const QString& survivor : survivors)
            writeFile(survivor, "other photo");
        // A photo of the same memo, so it shares the space folder with the evicted one and must
        // stay there.
        const PathResult other = await(
            resolveFor(*m_cache, withLocalFile(photo(QStringLiteral("s/m/q.jpg")), localPhoto(QStringLiteral("b")))));

        awaitDone(m_cache->evictStoragePath(attachment.storagePath));
        QVERIFY(!findSyncFor(*m_cache, attachment));
        QVERIFY(!QFileInfo::exists(*cached));
        QStringList expected;
        for (const QString& survivor : survivors)
            expected.append(QDir(root).relativeFilePath(survivor));
        expected.append(QDir(root).relativeFilePath(*other));
        expected.sort();
        // Comparing the full listing catches a file deleted by mistake as well as one left over.
        QCOMPARE(filesBelow(root), expected);
    }

    void evictSpaceRemovesOnlyThatSpace()
    {
        // Both photos have the same memo id and file name, so the space is all that tells them
        // apart.
        const PathResult mine = await(
            resolveFor(*m_cache, withLocalFile(photo(QStringLiteral("s1/m/p.jpg")), localPhoto(QStringLiteral("a")))));
        const PathResult kept = await(
            resolveFor(*m_cache, withLocalFile(photo(QStringLiteral("s2/m/p.jpg")), localPhoto(QStringLiteral("b")))));
        QVERIFY(mine && kept);
        awaitDone(m_cache->evictSpace(QStringLiteral("s1")));
        QVERIFY(!findSyncFor(*m_cache, photo(QStringLiteral("s1/m/p.jpg"))));
        // The folder of the space goes too, not just the photos in it.
        QVERIFY(!QFileInfo::exists(QFileInfo(*mine).absolutePath()));
        QCOMPARE(findSyncFor(*m_cache, photo(QStringLiteral("s2/m/p.jpg"))), kept);
        // Evicting a space without photos is no error.
        awaitDone(m_cache->evictSpace(QStringLiteral("빈 공간")));
    }

    void clearRemovesOnlyThisUsersPhotos()
    {
        FakeDownloadClient otherDownloads;
        const QString otherKey = QStringLiteral("-18e05de6fabea8b5");
        const auto otherUser = makeCache(otherKey, otherDownloads);
        const MemoAttachment attachment = withLocalFile(photo(QStringLiteral("s/m/p.jpg")), localPhoto("a"));
        const PathResult mine = await(resolveFor(*m_cache, attachment));
        // Staged again under the other user's key, because that cache would refuse the copy in the
        // first user's folder.
        const PathResult theirs =
            await(resolveFor(*otherUser, withLocalFile(attachment, localPhoto("a", "jpeg bytes", otherKey))));
        QVERIFY(mine && theirs && *mine != *theirs);
        // The staged original has to survive this: the attachment has no address, so the
        // resolution after clearing can succeed only by copying that file again.
        awaitDone(m_cache->clear());
        QVERIFY(!QFileInfo::exists(m_cache->userFolder()));
        QVERIFY(!findSyncFor(*m_cache, attachment));
        QVERIFY(QFileInfo::exists(*theirs));
        // The cache works again after clearing.
        QVERIFY(await(resolveFor(*m_cache, attachment)));
        awaitDone(otherUser->clear());
        // The second call finds no folder and must still end without a failure.
        awaitDone(otherUser->clear());
    }

    void evictionDuringADownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("eviction");
        QTest::addColumn<bool>("survives");
        QTest::newRow("clear") << QStringLiteral("clear") << false;
        QTest::newRow("its space") << QStringLiteral("space s") << false;
        QTest::newRow("its path") << QStringLiteral("path s/m/p.jpg") << false;
        QTest::newRow("another space") << QStringLiteral("space t") << true;
        QTest::newRow("another path") << QStringLiteral("path s/m/q.jpg") << true;
    }

    // The bytes arrive after the eviction is complete. Deleting files alone would not be enough,
    // since the download would write the photo afterwards; the cache must give up the result of
    // work that started before the eviction.
    void evictionDuringADownloadLeavesNothing()
    {
        QFETCH(QString, eviction);
        QFETCH(bool, survives);
        const MemoAttachment attachment =
            withAddress(photo(QStringLiteral("s/m/p.jpg")), QStringLiteral("https://x/p"));
        m_downloads->setAnswer(QUrl(*attachment.downloadUrl), {200, "photo"});
        m_downloads->hold();
        std::optional<PathResult> resolved;
        auto running = resolveInto(*m_cache, attachment, resolved);
        QTRY_COMPARE(m_downloads->waitingCount(), 1);
        // Waits for the eviction to end while the download is still held. An eviction that waited
        // for running downloads would never finish here.
        evict(eviction);
        m_downloads->release();
        QTRY_VERIFY(resolved.has_value());

        // The resolution ends in every case. For an evicted photo it gives an empty result rather
        // than a path to a file that is gone.
        QCOMPARE(resolved->has_value(), survives);
        QCOMPARE(filesBelow(m_cache->userFolder()).size(), survives ? 1 : 0);
        // The late download must not create the user's folder again either.
        if (eviction == u"clear")
            QVERIFY(!QFileInfo::exists(m_cache->userFolder()));
    }

    void evictionDuringALocalCopyLeavesNothing_data()
    {
        QTest::addColumn<QString>("eviction");
        QTest::newRow("clear") << QStringLiteral("clear");
        QTest::newRow("its space") << QStringLiteral("space s");
        QTest::newRow("its path") << QStringLiteral("path s/m/p.jpg");
    }

    void evictionDuringALocalCopyLeavesNothing()
    {
        QFETCH(QString, eviction);
        // The eviction starts before the copy has created any file, so deleting files alone cannot stop it.
        const MemoAttachment attachment = withLocalFile(
            photo(QStringLiteral("s/m/p.jpg")), localPhoto(QStringLiteral("big.jpg"), QByteArray(4 << 20, 'x')));
        // How far the copy of 4,194,304 bytes gets before the eviction reaches it depends on
        // timing, so one round might miss a bad moment.
        for (int round = 0; round < 5; ++round) {
            std::optional<PathResult> resolved;
            auto running = resolveInto(*m_cache, attachment, resolved);
            evict(eviction);
            // The copy may end later than the eviction, so the folder is checked only once both
            // are done.
            QTRY_VERIFY(resolved.has_value());
            QVERIFY(!resolved->has_value());
            QCOMPARE(filesBelow(m_cache->userFolder()), QStringList());
        }
    }

    // Ids are compared as whole segments, so "memo-10" does not pass for "memo-1". The climbing
    // row does begin with the right folder and is refused for its "..", which shows that a
    // matching beginning is not enough.
    void storagePathBelongsToItsMemo_data()
    {
        QTest::addColumn<QString>("storagePath");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own folder") << QStringLiteral("space-1/memo-1/photo-1.jpg") << true;
        QTest::newRow("korean name") << QStringLiteral("space-1/memo-1/사진 😀.png") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("folder only") << QStringLiteral("space-1/memo-1/") << false;
        QTest::newRow("another memo") << QStringLiteral("space-1/memo-2/photo-1.jpg") << false;
        QTest::newRow("memo id prefix") << QStringLiteral("space-1/memo-10/photo-1.jpg") << false;
        QTest::newRow("another space") << QStringLiteral("space-2/memo-1/photo-1.jpg") << false;
        QTest::newRow("climbing out") << QStringLiteral("space-1/memo-1/../../space-2/memo-9/p.jpg") << false;
        QTest::newRow("backslash") << QStringLiteral("space-1/memo-1/..\\p.jpg") << false;
        QTest::newRow("query") << QStringLiteral("space-1/memo-1/p.jpg?download") << false;
        QTest::newRow("fragment") << QStringLiteral("space-1/memo-1/p.jpg#x") << false;
    }

    void storagePathBelongsToItsMemo()
    {
        QFETCH(QString, storagePath);
        QFETCH(bool, accepted);
        QCOMPARE(isStoragePathOfMemo(storagePath, {.spaceId = "space-1", .memoId = "memo-1"}), accepted);
        // Empty ids own no path, not even the empty one. Without this rule, a caller that has no
        // memo could match a path whose segments are empty.
        QVERIFY(!isStoragePathOfMemo(storagePath, {.spaceId = "", .memoId = ""}));
    }
};

// Starts a core application without a GUI, which is enough for the event loop that timers, sockets
// and coroutines need. The include below brings in the moc output, needed here because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestFileMemoAttachmentCache)
#include "tst_file_memo_attachment_cache.moc"
