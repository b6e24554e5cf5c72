/*
 * Renders the detail page and then the full photo viewer with generated pictures, and fails if a
 * grab comes out empty or a picture never loads. Photos are written to a temporary folder,
 * attached to a memo in a fake store and shown in a real window, and each grab waits until the
 * pictures it needs are there. Image files are kept only when the environment names a folder for
 * them.
 */
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "detail_page_window.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/photos/memo_photo_gallery.h"
#include "features/memos/presentation/photos/memo_photo_viewer.h"
#include "screens_fake_memo_store.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// A photo-like picture: a sky, a hill and a sun.
QString stagePhoto(const QTemporaryDir& folder, int index, QSize size, QColor sky)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x5b, 0x8c, 0x4a));
    painter.setPen(Qt::NoPen);
    // The hill is an ellipse far larger than the picture, so only its top shows. At 1200 by 900 it
    // starts at x -300, y 540 and is 1800 wide and 900 high, reaching well past the right and
    // bottom edges.
    painter.drawEllipse(QRect(-size.width() / 4, size.height() * 3 / 5, size.width() * 3 / 2, size.height()));
    painter.setBrush(QColor(0xff, 0xd1, 0x66));
    painter.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 4), size.height() / 8, size.height() / 8);
    // Painting is ended before the image is saved, so that no painter is still active on it.
    painter.end();
    const QString path = folder.filePath(QStringLiteral("shot-%1.png").arg(index));
    image.save(path);
    return path;
}

// Saves widget under $ORSEL_SHOT_DIR when it is set; the grab itself must never be empty.
void shoot(QWidget* widget, const QString& name)
{
    // A QVERIFY that fails in here marks the test as failed but returns only from this function,
    // so the caller carries on.
    const QImage shot = widget->grab().toImage();
    QVERIFY(!shot.isNull());
    const QByteArray folder = qgetenv("ORSEL_SHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        QVERIFY(shot.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name));
    }
}

}  // namespace

class TestMemoDetailScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detailPageWithChecklistAndPhotos();
};

void TestMemoDetailScreenshots::detailPageWithChecklistAndPhotos()
{
    // The folder deletes its files when it is destroyed. Declared first, it outlives the store and
    // the window that use them.
    QTemporaryDir folder;
    QList<MemoAttachment> photos;
    const QList<QColor> skies{QColor(0x8e, 0xc5, 0xfc), QColor(0xf6, 0xa1, 0x7b), QColor(0xb8, 0xa9, 0xf0)};
    // The first photo is wide and the other two are square, so the gallery is drawn with mixed
    // shapes.
    for (int i = 0; i < 3; ++i) {
        photos.append(MemoAttachment{QStringLiteral("p%1").arg(i), QString(), QStringLiteral("image/png"), QString(),
                                     stagePhoto(folder, i, i == 0 ? QSize(1200, 900) : QSize(800, 800), skies.at(i)),
                                     std::nullopt});
    }
    MemoFields fields = memoWithItems(QStringLiteral("m1"), {checklistItem("a", "me", fixtureTime(60)),
                                                             checklistItem("b", "partner"), checklistItem("c", "me")})
                            ->fields();
    fields.authorId = QStringLiteral("me");
    fields.content = QStringLiteral("주말 캠핑 준비물 챙기기 ⛺\n예약 확인: https://example.com/camp");
    fields.dueOn = DateTime::utc(2026, 3, 8);
    fields.remindAt = DateTime::utc(2026, 3, 7, 22, 0);
    fields.attachments = photos;
    ScreensFakeMemoStore store({Memo::create(fields)});
    // A fixed clock keeps text that depends on the current time the same from run to run. The
    // window is declared after the store, so it is destroyed before the store its page points to.
    DetailPageWindow window([] { return fixtureTime(600); });
    MemoDetailPageSetup setup;
    setup.store = &store;
    setup.memoId = QStringLiteral("m1");
    setup.canDelete = true;
    setup.services = window.services;
    window.open(std::move(setup));
    QVERIFY(QTest::qWaitForWindowExposed(&window.window));
    // The image widgets appear first and their pictures later, so both are awaited. Without the
    // second wait the grab could show empty tiles.
    QTRY_COMPARE(window.page->findChildren<MemoAttachmentImage*>().size(), 3);
    for (MemoAttachmentImage* image : window.page->findChildren<MemoAttachmentImage*>())
        QTRY_VERIFY(image->hasImage());
    shoot(&window.window, QStringLiteral("detail_page.png"));

    // The index counts from zero, so this opens the second photo, and the viewer must be the
    // current route as soon as the call returns.
    window.page->findChild<MemoPhotoGallery*>()->openPhoto(1);
    auto* viewer = qobject_cast<MemoPhotoViewer*>(window.stack->navigator()->currentRoute());
    QVERIFY(viewer);
    QTRY_VERIFY(viewer->findChild<MemoAttachmentImage*>(QStringLiteral("memoPhotoViewerImage-1"))->hasImage());
    shoot(&window.window, QStringLiteral("photo_viewer.png"));
}

QTEST_MAIN(TestMemoDetailScreenshots)
#include "tst_memo_detail_screenshots.moc"
