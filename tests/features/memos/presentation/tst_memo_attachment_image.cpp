/*
 * Shows attachment photos in real widgets and checks whether a picture appears and which source it
 * came from. Two tests use the image widget alone, without a cache; one sends a photo through a
 * whole inbox page driven by fakes; the last puts the widget under a fake cache that finds nothing
 * and records who was asked. Loading finishes after the widget is shown, so the tests poll for a
 * picture and do not expect one at once.
 */
#include "core/platform/fake_platform.h"
#include "features/memos/application/memo_attachment_cache.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/memo_attachment_cache_scope.h"
#include "features/memos/presentation/memo_attachment_image.h"
#include "features/memos/presentation/memo_inbox_page.h"
#include "features/memos/presentation/memo_row_checkbox.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/presentation/screens_fake_picker.h"

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using namespace orsel::test;

namespace {

// Returns the path of a PNG inside dir. The QTemporaryDir removes its folder when destroyed, so
// the caller has to keep it alive for as long as the photo may be read.
QString writePhoto(const QTemporaryDir& dir, const QString& name, QRgb tone)
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(tone);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// A photo cache that owns no file and records for which memo each lookup was made.
class FakeCache final : public MemoAttachmentCache {
public:
    // Takes its arguments by value because a coroutine can outlive the caller's temporaries. The
    // answer is nullopt by way of localFileOf().
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override
    {
        resolvedFor << owner.spaceId + u'/' + owner.memoId;
        co_return localFileOf(attachment);
    }
    // The synchronous lookup has its own list, so a test can tell which of the two ways was used
    // and how often.
    std::optional<QString> findSync(const MemoAttachment&, const MemoStoragePathOwner& owner) override
    {
        foundFor << owner.spaceId + u'/' + owner.memoId;
        return std::nullopt;
    }
    std::optional<QString> localFileOf(const MemoAttachment&) const override { return std::nullopt; }

    QStringList foundFor;
    QStringList resolvedFor;
};

}  // namespace

class TestMemoAttachmentImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localFileShowsWithoutACache();
    void missingFileWithoutAddressShowsThePlaceholder();
    void sentPhotoShowsInTheDoneTab();
    void readsNoLocalFileThatTheCacheDoesNotOwn();
};

void TestMemoAttachmentImage::localFileShowsWithoutACache()
{
    QTemporaryDir dir;
    const QString path = writePhoto(dir, QStringLiteral("사진.png"), 0xFF3366CC);
    MemoAttachmentImage image(MemoAttachment{"a1", "사진.png", "image/png", "", path, std::nullopt},
                              QStringLiteral("m1"), {});
    image.resize(66, 66);
    image.show();
    // Polls with the event loop running, since the picture need not be there when show() returns.
    QTRY_VERIFY(image.hasImage());
    QCOMPARE(image.shownSource(), path);
}

void TestMemoAttachmentImage::missingFileWithoutAddressShowsThePlaceholder()
{
    QTemporaryDir dir;
    MemoAttachmentImage image(MemoAttachment{"a1", "gone.png", "image/png", "", dir.filePath("gone.png"), std::nullopt},
                              QStringLiteral("m1"), {});
    image.resize(66, 66);
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    // An absence cannot be polled for: hasImage() is false from the start. The pause gives a load
    // the time to deliver a wrong picture first.
    QTest::qWait(30);
    QVERIFY(!image.hasImage());
}

// The whole way of a photo through the demonstration inbox: staged, sent, completed, shown again
// in the done tab from the file it was staged in (decoded off the UI thread on each new row).
void TestMemoAttachmentImage::sentPhotoShowsInTheDoneTab()
{
    QTemporaryDir dir;
    const QString path = writePhoto(dir, QStringLiteral("staged.png"), 0xFF18A39D);
    FakeAppLifecycle lifecycle;
    lifecycle.current = AppLifecycleState::resumed;
    FakeTimerFactory timers;
    ScreensFakePicker picker;
    // The fake picker hands over this draft when the page asks for images, so no system dialog
    // opens.
    picker.nextResult.drafts = {MemoAttachmentDraft{path, QStringLiteral("staged.png"), QStringLiteral("image/png")}};
    MemoInboxPageConfig config;
    config.attachmentPicker = &picker;
    config.lifecycle = &lifecycle;
    config.timers = &timers;
    // Declared after the fakes that config points to, so the window and what it owns are destroyed
    // before them.
    QWidget window;
    QPointer<MemoInboxPage> page = new MemoInboxPage(std::move(config));
    showAsFirstRoute(window, new RootStack, page);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto click = [&](const QString& key) {
        auto* widget = page->findChild<QWidget*>(key);
        QVERIFY2(widget && widget->isVisible(), qPrintable(key));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    };

    // The inbox may already hold memos, so the test compares with this count and not with a fixed
    // number.
    const qsizetype before = page->controller()->memos().size();
    click(QStringLiteral("pickMemoImagesButton"));
    QTRY_COMPARE(page->memoDraft()->addedAttachments().size(), 1);
    click(QStringLiteral("addMemoButton"));
    QTRY_COMPARE(page->controller()->memos().size(), before + 1);
    const MemoPtr sent = page->controller()->memos().first();
    QCOMPARE(sent->attachments().size(), 1);
    // The key contains the attachment's id, which is read from the sent memo and so can only be
    // put together after sending.
    const QString photoKey = QStringLiteral("memoPhoto-") + sent->attachments().first().id;
    QTRY_VERIFY(page->findChild<MemoAttachmentImage*>(photoKey));
    QTRY_VERIFY(page->findChild<MemoAttachmentImage*>(photoKey)->hasImage());

    auto* checkbox =
        page->findChild<QWidget*>(QStringLiteral("memoCheckAlignment-") + sent->id())->findChild<MemoRowCheckbox*>();
    QTest::mouseClick(checkbox, Qt::LeftButton, {}, checkbox->rect().center());
    // Reads the list anew on each poll and matches by id, because sent is the memo as it was
    // before the click.
    auto sentIsDone = [&] {
        const QList<MemoPtr> memos = page->controller()->memos();
        return std::any_of(memos.begin(), memos.end(),
                           [&](const MemoPtr& memo) { return memo->id() == sent->id() && memo->isDone(); });
    };
    QTRY_VERIFY(sentIsDone());
    click(QStringLiteral("bottomDestination-2"));
    QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("done-") + sent->id()));
    MemoAttachmentImage* shown = nullptr;
    // Searches again on each poll, as the done tab may still be building the row; shown keeps the
    // widget found last.
    QTRY_VERIFY((shown = page->findChild<MemoAttachmentImage*>(photoKey)) && shown->hasImage());
    QCOMPARE(shown->shownSource(), path);
}

void TestMemoAttachmentImage::readsNoLocalFileThatTheCacheDoesNotOwn()
{
    QTemporaryDir folder;
    // The file really exists and is readable, so a missing picture can only come from the cache's
    // answer.
    const QString path = folder.filePath(QStringLiteral("사진.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(path));
    FakeCache cache;
    QWidget root;
    MemoAttachmentCacheScope::install(&root, &cache, QStringLiteral("공간-1"));
    // The storage path names space 2 and memo 2, while the scope is installed for space 1 and the
    // widget is given memo 1. A lookup that took its owner from the path would therefore record a
    // different key.
    const MemoAttachment attachment{QStringLiteral("p"),
                                    QStringLiteral("사진.png"),
                                    QStringLiteral("image/png"),
                                    QStringLiteral("공간-2/메모-2/p.png"),
                                    path,
                                    std::nullopt};
    auto* image = new MemoAttachmentImage(attachment, QStringLiteral("메모-1"), {}, &root);
    root.show();

    // The cache is asked for the memo that shows the photo, never for the one its path names.
    const QStringList asking(QStringLiteral("공간-1/메모-1"));
    // Comparing with a list of one entry also proves that the cache was asked just once.
    QTRY_COMPARE(cache.resolvedFor, asking);
    QCOMPARE(cache.foundFor, asking);
    QVERIFY(!image->hasImage());
    QVERIFY(image->shownSource().isEmpty());
}

QTEST_MAIN(TestMemoAttachmentImage)
#include "tst_memo_attachment_image.moc"
