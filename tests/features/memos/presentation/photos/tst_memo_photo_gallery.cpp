/*
 * Checks the photo gallery of a memo and its full-screen viewer with real image files in a
 * temporary folder. GalleryWindow puts a gallery on a page in a shown window, and opening a photo
 * pushes a MemoPhotoViewer onto the same navigator, where viewer() finds it. Layout and decoding
 * finish after the window is shown, so sizes and images are polled for. One test gives the
 * services a cache that owns no file, to show that an existing local path is not enough for a
 * photo to be displayed.
 */
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/application/memo_attachment_cache.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/presentation/photos/memo_photo_gallery.h"
#include "features/memos/presentation/photos/memo_photo_gallery_layout.h"
#include "features/memos/presentation/photos/memo_photo_viewer.h"
#include "features/memos/presentation/photos/memo_zoomable_photo.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"
#include "features/memos/presentation/shared/memo_photo_decoder.h"
#include "memo_screen_services_fixture.h"

#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace orsel;
using namespace orsel::test;

namespace {

// count photos staged as files of size side, as the demonstration inbox holds them.
QList<MemoAttachment> stagedPhotos(const QTemporaryDir& folder, int count, QSize side = QSize(64, 48))
{
    // The photos get the ids p0, p1 and so on, which the widget names looked up below end in. They
    // refer to files by path, so folder has to outlive them.
    QList<MemoAttachment> photos;
    for (int i = 0; i < count; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.png").arg(i));
        QImage image(side, QImage::Format_RGB32);
        // A hue has to stay below 360, so this gives valid colours for up to six photos: the
        // sixth, with i = 5, has hue 300.
        image.fill(QColor::fromHsv(i * 60, 160, 220));
        image.save(path);
        photos.append(MemoAttachment{QStringLiteral("p%1").arg(i), QStringLiteral("photo-%1.png").arg(i),
                                     QStringLiteral("image/png"), QString(), path, std::nullopt});
    }
    return photos;
}

// The user's photo cache, owning none of the files at hand; it notes for which memo it was asked.
class EmptyCache final : public MemoAttachmentCache {
public:
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment, MemoStoragePathOwner owner) override
    {
        // Logged as space/memo, for example "s1/m1", in the synchronous lookup too, so a test need
        // not know which of the two was used.
        askedFor << owner.spaceId + u'/' + owner.memoId;
        co_return std::nullopt;
    }
    std::optional<QString> findSync(const MemoAttachment&, const MemoStoragePathOwner& owner) override
    {
        askedFor << owner.spaceId + u'/' + owner.memoId;
        return std::nullopt;
    }
    std::optional<QString> localFileOf(const MemoAttachment&) const override { return std::nullopt; }

    QStringList askedFor;
};

// The folder is declared first and so removed last, after the window and the widgets that read its
// files are gone.
struct GalleryWindow {
    QTemporaryDir folder;
    QWidget window;
    RootStack* stack = new RootStack;
    QWidget* page = new QWidget;
    MemoPhotoGallery* gallery = nullptr;

    GalleryWindow(int photos, int width, MemoScreenServicesPtr services = memoScreenServices(systemLocalClock()))
    {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        gallery = new MemoPhotoGallery(std::move(services), stagedPhotos(folder, photos), QStringLiteral("m1"), page);
        layout->addWidget(gallery);
        // The stretch takes the height left over in the 720 pixel window, so that the gallery
        // keeps the height it asks for.
        layout->addStretch(1);
        showAsFirstRoute(window, stack, page, QSize(width, 720));
    }

    // Null unless the topmost route is a viewer, which also makes it the test for whether one is
    // open.
    [[nodiscard]] MemoPhotoViewer* viewer() const
    {
        return qobject_cast<MemoPhotoViewer*>(stack->navigator()->currentRoute());
    }
};

QString viewerTitle(MemoPhotoViewer* viewer)
{
    return viewer->findChild<QLabel*>(QStringLiteral("memoPhotoViewerTitle"))->text();
}

// Sends a wheel turn to the middle of target. A delta of 120 is one notch, positive for up, and
// sendEvent delivers it before returning, so the effect can be checked on the next line.
void wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

class TestMemoPhotoGallery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void singlePhotoHeightFollowsTheWidth_data();
    void singlePhotoHeightFollowsTheWidth();
    void fourPhotosShowThreeAndTheViewerAllFour();
    void viewerPagesByKeysWheelAndButtons();
    void viewerDecodesAtMostTheScreen();
    void onlyTheCachesFilesAreShown();
};

void TestMemoPhotoGallery::singlePhotoHeightFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // 216 is 0.72 of 300. At the same ratio 200 would give 144 and 600 would give 432, so those
    // two rows end at the bounds 210 and 380.
    QTest::newRow("300 wide") << 300 << 216;
    QTest::newRow("200 wide, lower bound") << 200 << 210;
    QTest::newRow("600 wide, upper bound") << 600 << 380;
}

void TestMemoPhotoGallery::singlePhotoHeightFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    GalleryWindow w(1, width);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The width is waited for first, because the expected height is only reached once the layout
    // has given the gallery its width.
    QTRY_COMPARE(w.gallery->width(), width);
    QTRY_COMPARE(w.gallery->height(), height);
    auto* image = w.gallery->findChild<MemoAttachmentImage*>(QStringLiteral("memoDetailPhotoImage-p0"));
    QVERIFY(image);
    QTRY_VERIFY(image->hasImage());
    // A single photo fills the whole gallery, so its tile has exactly the gallery's size.
    QCOMPARE(image->size(), QSize(width, height));
}

void TestMemoPhotoGallery::fourPhotosShowThreeAndTheViewerAllFour()
{
    GalleryWindow w(4, 420);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_COMPARE(w.gallery->findChildren<MemoAttachmentImage*>().size(), 3);
    // The fourth photo, p3, has no tile on the page and can only be reached through the viewer.
    QVERIFY(!w.gallery->findChild<QWidget*>(QStringLiteral("memoDetailPhotoImage-p3")));
    auto* third = w.gallery->findChild<MemoAttachmentImage*>(QStringLiteral("memoDetailPhotoImage-p2"));
    QVERIFY(third);
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    QTRY_VERIFY(w.viewer());
    MemoPhotoViewer* viewer = w.viewer();
    QCOMPARE(viewer->count(), 4);
    // The tile's own index is passed on: the third tile opens index 2, shown to the user as "3 /
    // 4".
    QCOMPARE(viewer->currentIndex(), 2);
    QCOMPARE(viewerTitle(viewer), QStringLiteral("3 / 4"));
    // The pages for all the photos exist from the start, not just the one on display.
    for (int i = 0; i < 4; ++i)
        QVERIFY(viewer->findChild<MemoAttachmentImage*>(QStringLiteral("memoPhotoViewerImage-%1").arg(i)));
    // The file is decoded in the background, so the image arrives some time after the page.
    QTRY_VERIFY(viewer->page(2)->image()->hasImage());

    QTest::mouseClick(viewer->findChild<QWidget*>(QStringLiteral("closeMemoPhotoViewer")), Qt::LeftButton);
    // Closing takes the viewer off the navigator and leaves the first route alone.
    QTRY_COMPARE(w.stack->navigator()->depth(), 1);
}

void TestMemoPhotoGallery::viewerPagesByKeysWheelAndButtons()
{
    GalleryWindow w(4, 420);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTRY_VERIFY(w.gallery->findChild<QWidget*>(QStringLiteral("memoDetailPhotoImage-p0")));
    w.gallery->openPhoto(0);
    MemoPhotoViewer* viewer = w.viewer();
    QVERIFY(viewer);
    // On the first page there is nothing to go back to, so the button is hidden; the next button
    // does the same on the last page.
    QVERIFY(!viewer->findChild<QWidget*>(QStringLiteral("previousMemoPhoto"))->isVisible());

    QTest::keyClick(viewer, Qt::Key_Right);
    QCOMPARE(viewerTitle(viewer), QStringLiteral("2 / 4"));
    QTest::keyClick(viewer, Qt::Key_End);
    QCOMPARE(viewerTitle(viewer), QStringLiteral("4 / 4"));
    QVERIFY(!viewer->findChild<QWidget*>(QStringLiteral("nextMemoPhoto"))->isVisible());
    QTest::keyClick(viewer, Qt::Key_Right);
    // Paging stops at the last photo and does not wrap around to the first.
    QCOMPARE(viewer->currentIndex(), 3);

    // Two half notches make one page; a notch up goes back.
    wheel(viewer->page(3)->viewport(), 120);
    QCOMPARE(viewer->currentIndex(), 2);
    wheel(viewer->page(2)->viewport(), -60);
    // Half a notch is remembered but turns nothing; the next -60 brings the sum to -120 and turns
    // the page.
    QCOMPARE(viewer->currentIndex(), 2);
    wheel(viewer->page(2)->viewport(), -60);
    QCOMPARE(viewer->currentIndex(), 3);

    // Ctrl with the wheel zooms instead; turning the page leaves it unzoomed.
    wheel(viewer->page(3)->viewport(), 120, Qt::ControlModifier);
    QCOMPARE(viewer->currentIndex(), 3);
    QVERIFY(viewer->page(3)->zoom() > 1);
    QTest::mouseClick(viewer->findChild<QWidget*>(QStringLiteral("previousMemoPhoto")), Qt::LeftButton);
    QCOMPARE(viewerTitle(viewer), QStringLiteral("3 / 4"));
    // The page just left is the one checked: its zoom is back at 1.0 before anyone returns to it.
    QCOMPARE(viewer->page(3)->zoom(), 1.0);
    QTest::mouseClick(viewer->findChild<QWidget*>(QStringLiteral("nextMemoPhoto")), Qt::LeftButton);
    QCOMPARE(viewer->currentIndex(), 3);
    QTest::keyClick(viewer, Qt::Key_Home);
    QCOMPARE(viewerTitle(viewer), QStringLiteral("1 / 4"));
}

void TestMemoPhotoGallery::viewerDecodesAtMostTheScreen()
{
    QTemporaryDir folder;
    const QList<MemoAttachment> photos = stagedPhotos(folder, 1, QSize(7000, 5000));
    // The viewer is never shown here; it has a screen to measure by all the same.
    MemoPhotoViewer viewer(memoScreenServices(systemLocalClock()), photos, QStringLiteral("m1"), 0);
    const QScreen* screen = viewer.screen();
    QVERIFY(screen);
    // QScreen gives its size in logical pixels; multiplied by the ratio it becomes the physical
    // pixels a photo has to fill.
    const QSize physical = screen->size() * screen->devicePixelRatio();
    const QSize decode = viewer.decodeSize();
    // Each side is capped on its own, so a very large screen does not raise the decode size beyond
    // kMaxDecodeSide.
    QCOMPARE(decode, physical.boundedTo(QSize(MemoPhotoDecoder::kMaxDecodeSide, MemoPhotoDecoder::kMaxDecodeSide)));
    // Decoded for the page, the photo covers the screen and no more: never its full 7000 pixels.
    const QImage decoded = MemoPhotoDecoder::decodeFile(*photos.first().localPath, decode);
    QVERIFY(!decoded.isNull());
    // Covering a box can exceed it on one side. For a 1000 by 1000 box a 7:5 photo becomes 1400 by
    // 1000, and the bound is 1000 * 7 / 5 + 1 = 1401, where the 1 allows for rounding.
    QVERIFY(decoded.width() <= qMax(decode.width(), decode.height() * 7 / 5 + 1));
    QVERIFY(decoded.height() <= qMax(decode.height(), decode.width() * 5 / 7 + 1));
    QVERIFY(decoded.width() < 7000);
}

void TestMemoPhotoGallery::onlyTheCachesFilesAreShown()
{
    // With a photo cache, a local path outside the user's photo folders is never read, on the
    // page or full screen; the files exist, the cache owns none of them.
    EmptyCache cache;
    auto services = memoScreenServices(systemLocalClock());
    // The services keep a plain pointer, so the cache is declared before the window and is still
    // there when the window goes.
    services->attachmentCache = &cache;
    services->spaceId = QStringLiteral("s1");
    GalleryWindow w(2, 420, services);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Waiting until the cache was asked shows that a lookup took place; without it the missing
    // images below could just mean that nothing had started yet.
    QTRY_VERIFY(cache.askedFor.contains(QStringLiteral("s1/m1")));
    auto* tile = w.gallery->findChild<MemoAttachmentImage*>(QStringLiteral("memoDetailPhotoImage-p0"));
    QVERIFY(tile);
    w.gallery->openPhoto(1);
    QVERIFY(w.viewer());
    // Leaves time for an image to arrive by mistake, since its absence cannot be polled for.
    QTest::qWait(50);
    QVERIFY(!tile->hasImage());
    QVERIFY(!w.viewer()->page(1)->image()->hasImage());
}

QTEST_MAIN(TestMemoPhotoGallery)
#include "tst_memo_photo_gallery.moc"
