/*
 * Checks the arithmetic of the photo gallery: its height for a given width, the rectangles of its
 * tiles and the width each photo is decoded at. The functions take and return plain values, so no
 * widget is made and the test runs without a GUI application. Bounds and rounding are covered by
 * data rows, the placing of tiles by two worked layouts.
 */
#include "features/memos/presentation/photos/memo_photo_gallery_layout.h"

#include <QTest>

using namespace orsel;

class TestMemoPhotoGalleryLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heightFollowsWidthWithinBounds_data();
    void heightFollowsWidthWithinBounds();
    void decodeWidthIsPhysicalAndCapped_data();
    void decodeWidthIsPhysicalAndCapped();
    void threeOrMorePhotosShowTheFirstThree();
    void twoPhotosShareTheWidth();
};

void TestMemoPhotoGalleryLayout::heightFollowsWidthWithinBounds_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("height");

    // The unbounded rows give the ratios: 216 / 300 = 0.72 for one photo, 192 / 400 = 0.48 for two
    // and 272 / 400 = 0.68 from three on. The other rows would pass a bound: two photos at 200
    // wide would give 96 and are raised to 145.
    QTest::newRow("one photo, 300 wide") << 1 << 300.0 << 216;
    QTest::newRow("one photo, lower bound") << 1 << 200.0 << 210;
    QTest::newRow("one photo, upper bound") << 1 << 600.0 << 380;
    QTest::newRow("two photos") << 2 << 400.0 << 192;
    QTest::newRow("two photos, lower bound") << 2 << 200.0 << 145;
    QTest::newRow("two photos, upper bound") << 2 << 800.0 << 270;
    QTest::newRow("three photos") << 3 << 400.0 << 272;
    QTest::newRow("four photos, lower bound") << 4 << 200.0 << 190;
    QTest::newRow("three photos, upper bound") << 3 << 900.0 << 340;
    // Without photos the lower bounds do not apply and the gallery takes no room.
    QTest::newRow("no photo") << 0 << 400.0 << 0;
}

void TestMemoPhotoGalleryLayout::heightFollowsWidthWithinBounds()
{
    QFETCH(int, photos);
    QFETCH(qreal, width);
    QFETCH(int, height);
    QCOMPARE(memoPhotoGalleryLayout(photos, width, 1).height, height);
}

void TestMemoPhotoGalleryLayout::decodeWidthIsPhysicalAndCapped_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("decode");

    // 1800 * 2 = 3600 is cut to 3072, and 300.3 * 1.5 = 450.45 goes up to 451, so a photo is never
    // decoded narrower than its tile below the cap.
    QTest::newRow("1800 at ratio 2 is capped") << 1800.0 << 2.0 << 3072;
    QTest::newRow("ratio 1.5 rounds up") << 300.3 << 1.5 << 451;
    QTest::newRow("exactly the cap") << 1536.0 << 2.0 << 3072;
    // The result is at least 1, even for a tile without width.
    QTest::newRow("nothing wide") << 0.0 << 2.0 << 1;
}

void TestMemoPhotoGalleryLayout::decodeWidthIsPhysicalAndCapped()
{
    QFETCH(qreal, width);
    QFETCH(qreal, ratio);
    QFETCH(int, decode);
    QCOMPARE(memoPhotoCacheWidth(width, ratio), decode);
}

void TestMemoPhotoGalleryLayout::threeOrMorePhotosShowTheFirstThree()
{
    const MemoPhotoGalleryLayout layout = memoPhotoGalleryLayout(4, 308, 2);
    QCOMPARE(layout.tiles.size(), 3);
    // 308 * 0.68 = 209.44, rounded to 209.
    QCOMPARE(layout.height, 209);
    // Two thirds of the width beside the gap on the left, the next two stacked on the right.
    QCOMPARE(layout.tiles.at(0).rect, QRectF(0, 0, 200, 209));
    // The gap is 8: of the remaining 300 the right column gets 100, and each of its tiles is (209
    // - 8) / 2 = 100.5 high.
    QCOMPARE(layout.tiles.at(1).rect, QRectF(208, 0, 100, 100.5));
    QCOMPARE(layout.tiles.at(2).rect, QRectF(208, 108.5, 100, 100.5));
    // Decode widths are physical: 200 at ratio 2 gives 400.
    QCOMPARE(layout.tiles.at(0).decodeWidth, 400);
    QCOMPARE(layout.tiles.at(2).decodeWidth, 200);
}

void TestMemoPhotoGalleryLayout::twoPhotosShareTheWidth()
{
    const MemoPhotoGalleryLayout layout = memoPhotoGalleryLayout(2, 408, 1);
    QCOMPARE(layout.tiles.size(), 2);
    // (408 - 8) / 2 = 200 for each tile, and 408 * 0.48 = 195.84 is rounded to 196.
    QCOMPARE(layout.tiles.at(0).rect, QRectF(0, 0, 200, 196));
    QCOMPARE(layout.tiles.at(1).rect, QRectF(208, 0, 200, 196));
    QCOMPARE(layout.tiles.at(1).decodeWidth, 200);
}

QTEST_GUILESS_MAIN(TestMemoPhotoGalleryLayout)
#include "tst_memo_photo_gallery_layout.moc"
