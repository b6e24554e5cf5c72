#include "await_task.h"
#include "features/memos/presentation/shared/memo_photo_decoder.h"
#include "solid_photo.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace orsel;
using namespace orsel::test;

namespace {

// A JPEG of a few hundred bytes whose header declares side x side pixels: the decoder reads on
// through the whole declared picture, for many seconds at that size.
QString writeHugeDeclaredJpeg(const QTemporaryDir& folder, int side)
{
    QImage small(16, 16, QImage::Format_Grayscale8);
    small.fill(200);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPEG"))
        return {};
    // The frame header: marker, length, precision, then height and width, big-endian.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    qToBigEndian(quint16(side), bytes.data() + frame + 5);
    qToBigEndian(quint16(side), bytes.data() + frame + 7);
    const QString path = folder.filePath(QStringLiteral("huge.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace

class TestMemoPhotoDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesEachFileOncePerSize();
    void capsTheDecodedSize_data();
    void capsTheDecodedSize();
    void refusesAPictureDeclaringMorePixelsThanAnyCamera();
};

// A view built again finds the picture of the first decode, even once the file is gone; another
// size is another decode.
void TestMemoPhotoDecoder::decodesEachFileOncePerSize()
{
    QTemporaryDir folder;
    const QString path = writeSolidPhoto(folder, QStringLiteral("사진 🌸.png"), 0xFF18A39D, QSize(400, 300));
    MemoPhotoDecoder decoder;
    const QSize thumbnail(80, 80);
    QVERIFY(!decoder.decoded(path, thumbnail));

    const QImage first = awaitTask(decoder.decode(path, thumbnail));
    QVERIFY(!first.isNull());
    QCOMPARE(first.pixelColor(first.rect().center()), QColor::fromRgb(0xFF18A39D));
    QVERIFY(QFile::remove(path));
    QCOMPARE(decoder.decoded(path, thumbnail), std::optional<QImage>(first));
    QCOMPARE(awaitTask(decoder.decode(path, thumbnail)), first);
    QVERIFY(awaitTask(decoder.decode(path, QSize(224, 224))).isNull());
}

void TestMemoPhotoDecoder::capsTheDecodedSize_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("request");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("cropped to fill a square") << QSize(400, 300) << QSize(80, 80) << QSize(106, 80);
    QTest::newRow("smaller than asked") << QSize(60, 40) << QSize(80, 80) << QSize(60, 40);
    QTest::newRow("width only") << QSize(1000, 500) << QSize(224, 0) << QSize(224, 112);
    QTest::newRow("height only") << QSize(500, 1000) << QSize(0, 224) << QSize(112, 224);
    QTest::newRow("no request: the cap") << QSize(4000, 1000) << QSize() << QSize(3072, 768);
    QTest::newRow("a box larger than the cap") << QSize(8000, 2000) << QSize(4000, 4000) << QSize(3072, 768);
}

void TestMemoPhotoDecoder::capsTheDecodedSize()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, request);
    QFETCH(QSize, decoded);
    QTemporaryDir folder;
    const QString path = writeSolidPhoto(folder, QStringLiteral("photo.png"), 0xFF336699, photo);
    QCOMPARE(MemoPhotoDecoder::decodeFile(path, request).size(), decoded);
}

// A file that declares 30,000 x 30,000 pixels is turned away from its header, before any decode.
void TestMemoPhotoDecoder::refusesAPictureDeclaringMorePixelsThanAnyCamera()
{
    QTemporaryDir folder;
    const QString path = writeHugeDeclaredJpeg(folder, 30000);
    QVERIFY(!path.isEmpty());
    QCOMPARE(QImageReader(path).size(), QSize(30000, 30000));
    QTest::ignoreMessage(QtDebugMsg, "Memo photo is too large to decode: 30000x30000 pixels");
    QVERIFY(MemoPhotoDecoder::decodeFile(path, QSize(80, 80)).isNull());
}

QTEST_MAIN(TestMemoPhotoDecoder)
#include "tst_memo_photo_decoder.moc"
