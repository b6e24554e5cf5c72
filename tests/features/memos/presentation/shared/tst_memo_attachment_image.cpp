/*
 * Exercises the widget that shows a memo's photo with its different sources: a local file, a cache
 * and a download address. The download client gives canned answers that can be held back; of the
 * two caches, one finds nothing and records its lookups, the other is filled by the test and
 * announces each file. Cases build the widget, let the event loop run and ask hasImage and
 * shownSource for the outcome. Loading ends later than construction, so a picture is awaited,
 * while several cases check its absence after a short fixed wait. One case takes a photo through a
 * whole inbox.
 */
#include "core/platform/fake_download_client.h"
#include "core/platform/fake_platform.h"
#include "features/memos/application/memo_attachment_arrivals.h"
#include "features/memos/application/memo_attachment_cache.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/row/memo_row_checkbox.h"
#include "features/memos/presentation/page_window.h"
#include "screens_fake_picker.h"
#include "solid_photo.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using namespace orsel::test;

namespace {

// Encodes a 40 by 30 picture of one colour in memory, so that a download answer can carry bytes
// that really decode.
QByteArray pngBytes(QRgb tone)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(tone);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// There is no local path, so the picture has to come from a cache or from the address. The storage
// path names the same space and memo that the cases show it for.
MemoAttachment remotePhoto(const QString& address)
{
    return MemoAttachment{QStringLiteral("r1"),
                          QStringLiteral("원격.png"),
                          QStringLiteral("image/png"),
                          QStringLiteral("공간-1/메모-1/r1.png"),
                          std::nullopt,
                          address};
}

// One photo known only by its download address, shown without a cache.
struct DownloadFixture {
    // Declared before root, so it is still alive when root destroys the image that uses it.
    FakeDownloadClient downloads;
    QWidget root;
    MemoAttachmentImage* image = nullptr;

    DownloadFixture(const QString& address, FakeDownloadClient::Answer answer, bool held = false)
    {
        // The answer and the hold are in place before the image exists, because the image may send
        // its request as soon as it is built or shown.
        downloads.setAnswer(QUrl(address), std::move(answer));
        if (held)
            downloads.hold();
        auto services = std::make_shared<MemoScreenServices>();
        services->spaceId = QStringLiteral("공간-1");
        services->ports.downloads = &downloads;
        image = new MemoAttachmentImage(services, remotePhoto(address), QStringLiteral("메모-1"), {}, &root);
        image->resize(66, 66);
        root.show();
    }

    // A picture can be awaited, but its absence gives no signal, so that side allows 30 ms for
    // loading first. A failed check returns from this helper, not from the calling case.
    void expectShown(bool shown) const
    {
        if (shown) {
            QTRY_VERIFY(image->hasImage());
        } else {
            QTest::qWait(30);
            QVERIFY(!image->hasImage());
        }
    }
};

// A photo cache that owns no file and records for which memo each lookup was made.
class FakeCache final : public MemoAttachmentCache {
public:
    // Notes the owner as space/memo, as in 공간-1/메모-1, and then answers as localFileOf does, with
    // nothing.
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override
    {
        resolvedFor << owner.spaceId + u'/' + owner.memoId;
        co_return localFileOf(attachment);
    }
    // The immediate lookup has a list of its own, so a case can tell it apart from resolve.
    std::optional<QString> findSync(const MemoAttachment&, const MemoStoragePathOwner& owner) override
    {
        foundFor << owner.spaceId + u'/' + owner.memoId;
        return std::nullopt;
    }
    // Claims no local file, not even one that exists on disk; this is how the cache disowns an
    // attachment's path.
    std::optional<QString> localFileOf(const MemoAttachment&) const override { return std::nullopt; }

    QStringList foundFor;
    QStringList resolvedFor;
};

// A photo cache that stores files as a test says, and tells of each.
class ArrivingCache final : public MemoAttachmentCache {
public:
    // Gives the same answer as the immediate lookup and fetches nothing, so a file turns up here
    // by way of store.
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override
    {
        co_return findSync(attachment, owner);
    }
    std::optional<QString> findSync(const MemoAttachment& attachment, const MemoStoragePathOwner&) override
    {
        // The storage path is the whole key; the owner plays no part in this cache.
        if (!files.contains(attachment.storagePath))
            return std::nullopt;
        return files.value(attachment.storagePath);
    }
    std::optional<QString> localFileOf(const MemoAttachment&) const override { return std::nullopt; }
    // Hands out a member of the cache, so the pointer is good for as long as the cache lives.
    MemoAttachmentArrivals* arrivals() override { return &m_arrivals; }

    void store(const QString& storagePath, const QString& file)
    {
        // The file goes in before the signal: a directly connected receiver looks it up during the
        // emit and would otherwise find nothing.
        files.insert(storagePath, file);
        Q_EMIT m_arrivals.stored(storagePath);
    }

    QHash<QString, QString> files;

private:
    MemoAttachmentArrivals m_arrivals;
};

}  // namespace

class TestMemoAttachmentImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localFileShowsWithoutACache();
    void missingFileWithoutAddressShowsThePlaceholder();
    void sentPhotoShowsInTheDoneTab();
    void readsNoLocalFileThatTheCacheDoesNotOwn();
    void showsAFileTheCacheStoresLater();
    void downloadsOnlySecureAddresses_data();
    void downloadsOnlySecureAddresses();
    void dropsDownloadsPastTheCap_data();
    void dropsDownloadsPastTheCap();
    void survivesRemovalDuringADownload();
};

void TestMemoAttachmentImage::localFileShowsWithoutACache()
{
    QTemporaryDir dir;
    const QString path = writeSolidPhoto(dir, QStringLiteral("사진.png"), 0xFF3366CC);
    // There are no services and so no cache to ask, and the attachment's own path is used
    // directly.
    MemoAttachmentImage image(nullptr, MemoAttachment{"a1", "사진.png", "image/png", "", path, std::nullopt},
                              QStringLiteral("m1"), {});
    image.resize(66, 66);
    image.show();
    QTRY_VERIFY(image.hasImage());
    QCOMPARE(image.shownSource(), path);
}

void TestMemoAttachmentImage::missingFileWithoutAddressShowsThePlaceholder()
{
    QTemporaryDir dir;
    // The directory exists but nothing was written to this name, and there is no address to fall
    // back on.
    MemoAttachmentImage image(nullptr,
                              MemoAttachment{"a1", "gone.png", "image/png", "", dir.filePath("gone.png"), std::nullopt},
                              QStringLiteral("m1"), {});
    image.resize(66, 66);
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    QTest::qWait(30);
    QVERIFY(!image.hasImage());
}

// The whole way of a photo through the demonstration inbox: staged, sent, completed, shown again
// in the done tab from the file it was staged in (decoded off the UI thread on each new row).
void TestMemoAttachmentImage::sentPhotoShowsInTheDoneTab()
{
    QTemporaryDir dir;
    const QString path = writeSolidPhoto(dir, QStringLiteral("staged.png"), 0xFF18A39D);
    FakeAppLifecycle lifecycle;
    lifecycle.current = AppLifecycleState::resumed;
    FakeTimerFactory timers;
    ScreensFakePicker picker;
    // Prepared before the page is shown: the fake picker hands this draft back when the pick
    // button is clicked.
    picker.nextResult.drafts = {MemoAttachmentDraft{path, QStringLiteral("staged.png"), QStringLiteral("image/png")}};
    // No store is set, which gives the demonstration inbox with memos of its own.
    MemoInboxPageConfig config;
    config.attachmentPicker = &picker;
    config.ports.lifecycle = &lifecycle;
    config.ports.timers = &timers;
    config.ports.clock = timers.localClock();
    config.ports.makeShareReceiver = FakeShareReceiver::maker();
    QWidget window;
    QPointer<MemoInboxPage> page = new MemoInboxPage(std::move(config));
    showAsFirstRoute(window, new RootStack, page);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto click = [&](const QString& key) {
        auto* widget = page->findChild<QWidget*>(key);
        // Names the key and leaves the lambda before a missing or hidden widget is clicked; the
        // case itself goes on.
        QVERIFY2(widget && widget->isVisible(), qPrintable(key));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    };

    // The demonstration list need not be empty, so growth is measured against this count.
    const qsizetype before = page->controller()->memos().size();
    click(QStringLiteral("pickMemoImagesButton"));
    // The draft has to hold the photo before the memo is sent, or the memo would go without it.
    QTRY_COMPARE(page->memoDraft()->addedAttachments().size(), 1);
    click(QStringLiteral("addMemoButton"));
    QTRY_COMPARE(page->controller()->memos().size(), before + 1);
    // The memo just sent is expected at the head of the list.
    const MemoPtr sent = page->controller()->memos().first();
    QCOMPARE(sent->attachments().size(), 1);
    // The draft carried no id, so the key is built from the attachment of the memo that was sent.
    const QString photoKey = QStringLiteral("memoPhoto-") + sent->attachments().first().id;
    QTRY_VERIFY(page->findChild<MemoAttachmentImage*>(photoKey));
    QTRY_VERIFY(page->findChild<MemoAttachmentImage*>(photoKey)->hasImage());

    // Goes through the widget named after the memo's id, so the click lands on this memo's
    // checkbox and not on another row's.
    auto* checkbox =
        page->findChild<QWidget*>(QStringLiteral("memoCheckAlignment-") + sent->id())->findChild<MemoRowCheckbox*>();
    QTest::mouseClick(checkbox, Qt::LeftButton, {}, checkbox->rect().center());
    // Looks the memo up by id in the current list, since sent points to the object taken before it
    // was completed.
    auto sentIsDone = [&] {
        const QList<MemoPtr> memos = page->controller()->memos();
        return std::any_of(memos.begin(), memos.end(),
                           [&](const MemoPtr& memo) { return memo->id() == sent->id() && memo->isDone(); });
    };
    QTRY_VERIFY(sentIsDone());
    click(QStringLiteral("bottomDestination-2"));
    QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("done-") + sent->id()));
    MemoAttachmentImage* shown = nullptr;
    // The lookup is repeated at each poll, so a row rebuilt in between is not read through an old
    // pointer. The null check comes before hasImage for the polls made before the row has its
    // photo.
    QTRY_VERIFY((shown = page->findChild<MemoAttachmentImage*>(photoKey)) && shown->hasImage());
    QCOMPARE(shown->shownSource(), path);
}

void TestMemoAttachmentImage::readsNoLocalFileThatTheCacheDoesNotOwn()
{
    QTemporaryDir folder;
    // A readable picture is really written here, so an empty result cannot come from a missing
    // file.
    const QString path = folder.filePath(QStringLiteral("사진.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path));
    FakeCache cache;
    QWidget root;
    auto services = std::make_shared<MemoScreenServices>();
    services->spaceId = QStringLiteral("공간-1");
    services->attachmentCache = &cache;
    // The storage path names 공간-2 and 메모-2, while the widget below shows the photo for 메모-1 in
    // 공간-1. The mismatch reveals which pair is used for the lookup.
    const MemoAttachment attachment{QStringLiteral("p"),
                                    QStringLiteral("사진.png"),
                                    QStringLiteral("image/png"),
                                    QStringLiteral("공간-2/메모-2/p.png"),
                                    path,
                                    std::nullopt};
    auto* image = new MemoAttachmentImage(services, attachment, QStringLiteral("메모-1"), {}, &root);
    root.show();

    // The cache is asked for the memo that shows the photo, never for the one its path names.
    const QStringList asking(QStringLiteral("공간-1/메모-1"));
    // Comparing whole lists also checks the count: one resolve and one findSync, both for
    // 공간-1/메모-1.
    QTRY_COMPARE(cache.resolvedFor, asking);
    QCOMPARE(cache.foundFor, asking);
    // The path leads to a real file, but the cache does not own it, so the widget must neither
    // show it nor name it as its source.
    QVERIFY(!image->hasImage());
    QVERIFY(image->shownSource().isEmpty());
}

// Shown while the cache had nothing for it, the photo appears as soon as the cache stores its
// file (a fetch another view started, a sent photo copied in); a file for another photo changes
// nothing.
void TestMemoAttachmentImage::showsAFileTheCacheStoresLater()
{
    QTemporaryDir dir;
    ArrivingCache cache;
    auto services = std::make_shared<MemoScreenServices>();
    services->spaceId = QStringLiteral("공간-1");
    services->attachmentCache = &cache;
    QWidget root;
    auto* image = new MemoAttachmentImage(services, remotePhoto(QString()), QStringLiteral("메모-1"), {}, &root);
    image->resize(66, 66);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    // Lets the first lookup end with nothing, so that a picture seen later is due to a stored
    // file.
    QTest::qWait(30);
    QVERIFY(!image->hasImage());

    // Same space and memo but another file name: the widget has to match the whole storage path,
    // not just the owner.
    cache.store(QStringLiteral("공간-1/메모-1/다른.png"), writeSolidPhoto(dir, QStringLiteral("다른.png"), 0xFF990000));
    QTest::qWait(30);
    QVERIFY(!image->hasImage());
    const QString file = writeSolidPhoto(dir, QStringLiteral("도착.png"), 0xFF18A39D);
    // This is 공간-1/메모-1/r1.png, the path the widget was built with, so the signal now concerns it.
    cache.store(remotePhoto(QString()).storagePath, file);
    QTRY_VERIFY(image->hasImage());
    QCOMPARE(image->shownSource(), file);
}

void TestMemoAttachmentImage::downloadsOnlySecureAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("shown");
    QTest::newRow("https") << QStringLiteral("https://storage.example/sign/p.png?token=t") << 200 << true << true;
    // The request goes out, but the body is dropped because of its status, although it holds a
    // valid picture.
    QTest::newRow("refused answer") << QStringLiteral("https://storage.example/sign/p.png") << 404 << true << false;
    // This row and the two after it must be turned away before a request is made; the canned 200
    // would otherwise deliver a picture.
    QTest::newRow("plain http") << QStringLiteral("http://storage.example/sign/p.png") << 200 << false << false;
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << 200 << false << false;
    QTest::newRow("no host") << QStringLiteral("https:///p.png") << 200 << false << false;
}

// Without a cache the download address is the only source; it is fetched through the scope's client.
void TestMemoAttachmentImage::downloadsOnlySecureAddresses()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    QFETCH(bool, requested);
    QFETCH(bool, shown);
    // Each address gets the same decodable body, so the outcome depends on the address and the
    // status.
    DownloadFixture f(address, {status, pngBytes(0xFF336699)});
    QVERIFY(QTest::qWaitForWindowExposed(&f.root));

    // Read without waiting, so an allowed request has to be made by the time the window is
    // exposed.
    QCOMPARE(f.downloads.requests().size(), requested ? 1 : 0);
    f.expectShown(shown);
    // A downloaded picture has no file path to report, so its source reads as this fixed word.
    if (shown)
        QCOMPARE(f.image->shownSource(), QStringLiteral("download"));
}

void TestMemoAttachmentImage::dropsDownloadsPastTheCap_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("shown");
    // The limit is inclusive: a body of exactly this size is still shown, and one more byte is too
    // much.
    QTest::newRow("at the cap") << MemoAttachmentImage::kMaxDownloadBytes << true;
    QTest::newRow("one byte over") << MemoAttachmentImage::kMaxDownloadBytes + 1 << false;
}

void TestMemoAttachmentImage::dropsDownloadsPastTheCap()
{
    QFETCH(qint64, size);
    QFETCH(bool, shown);
    // A real picture followed by padding that the decoder never reads.
    QByteArray body = pngBytes(0xFF993366);
    // Fills the body up to exactly size bytes, the filler being size minus the length of the
    // encoded picture. Both rows carry the same picture, so the byte count decides.
    body.append(QByteArray(size - body.size(), '\0'));
    DownloadFixture f(QStringLiteral("https://storage.example/sign/big.png"), {200, std::move(body)});
    QVERIFY(QTest::qWaitForWindowExposed(&f.root));

    // The request is made in both rows; the size is judged on the answer.
    QCOMPARE(f.downloads.requests().size(), 1);
    f.expectShown(shown);
}

// The answer of a download may come after its photo is gone; its body must still have somewhere to go.
void TestMemoAttachmentImage::survivesRemovalDuringADownload()
{
    // The last argument holds the answer back until release is called.
    DownloadFixture f(QStringLiteral("https://storage.example/sign/late.png"), {200, pngBytes(0xFF669933)}, true);
    // The request has to be under way before the widget goes, or no answer would come late.
    QTRY_COMPARE(f.downloads.waitingCount(), 1);
    // A deleted child leaves its parent's list, so root does not delete it again. f.image must not
    // be used from here on.
    delete f.image;
    f.downloads.release();
    // The case passes by getting here without a crash and with no answer left waiting.
    QTRY_COMPARE(f.downloads.waitingCount(), 0);
}

QTEST_MAIN(TestMemoAttachmentImage)
#include "tst_memo_attachment_image.moc"
