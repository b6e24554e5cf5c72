#include "features/memos/presentation/shared/memo_photo_decoder.h"

#include "core/log/debug_log.h"

#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent>

#include <limits>

#include <QCoroFuture>

namespace orsel {

namespace {

// Decoded photos kept for views that are built again: the thumbnails of a long list and more.
// A full-screen picture is decoded for its viewer alone and not kept.
constexpr qint64 kKeptKiB = 48 * 1024;
constexpr qint64 kLargestKeptKiB = 4 * 1024;
// Enough to decode the thumbnails coming into view side by side.
constexpr int kOwnWorkers = 2;

// Both sides asked: the picture covers that box (it is cropped to fill). One side: that side, the
// other following the picture. Never larger than the picture itself, nor than the cap.
QSize cappedSize(QSize original, QSize request)
{
    if (!original.isValid())
        return {};
    constexpr int kUnbounded = std::numeric_limits<int>::max() / 4;
    QSize wanted = original;
    if (request.width() > 0 && request.height() > 0)
        wanted = original.scaled(request, Qt::KeepAspectRatioByExpanding);
    else if (request.width() > 0 || request.height() > 0)
        wanted = original.scaled(QSize(request.width() > 0 ? request.width() : kUnbounded,
                                       request.height() > 0 ? request.height() : kUnbounded),
                                 Qt::KeepAspectRatio);
    wanted = wanted.boundedTo(original);
    const int cap = MemoPhotoDecoder::kMaxDecodeSide;
    if (wanted.width() > cap || wanted.height() > cap)
        wanted = wanted.scaled(QSize(cap, cap), Qt::KeepAspectRatio);
    return wanted.expandedTo(QSize(1, 1));
}

qint64 costOf(const QImage& image)
{
    return qMax<qint64>(1, image.sizeInBytes() / 1024);
}

}  // namespace

MemoPhotoDecoder::MemoPhotoDecoder(QThreadPool* workers) : m_workers(workers), m_done(kKeptKiB)
{
    if (!m_workers) {
        m_ownWorkers = std::make_unique<QThreadPool>();
        m_ownWorkers->setMaxThreadCount(kOwnWorkers);
        m_workers = m_ownWorkers.get();
    }
}

MemoPhotoDecoder::~MemoPhotoDecoder() = default;

QString MemoPhotoDecoder::keyOf(const QString& path, QSize request)
{
    return QStringLiteral("%1x%2 ").arg(request.width()).arg(request.height()) + path;
}

std::optional<QImage> MemoPhotoDecoder::decoded(const QString& path, QSize request) const
{
    if (const QImage* done = m_done.object(keyOf(path, request)))
        return *done;
    return std::nullopt;
}

QCoro::Task<QImage> MemoPhotoDecoder::decode(QString path, QSize request)
{
    const QString key = keyOf(path, request);
    if (const QImage* done = m_done.object(key))
        co_return *done;
    QFuture<QImage> running = m_running.value(key);
    if (!m_running.contains(key)) {
        // Named first: GCC 12 destroys the captures of a lambda made inside a co_await statement twice.
        auto work = [path, request] { return decodeFile(path, request); };
        running = QtConcurrent::run(m_workers, work);
        m_running.insert(key, running);
    }
    QImage image = co_await running;
    // Every view waiting for this decode resumes here; the first one keeps the result.
    if (m_running.remove(key) > 0 && costOf(image) <= kLargestKeptKiB)
        m_done.insert(key, new QImage(image), costOf(image));
    co_return image;
}

QImage MemoPhotoDecoder::decodeFile(const QString& path, QSize request)
{
    QImageReader reader(path);
    return decodeDevice(reader, request);
}

QImage MemoPhotoDecoder::decodeDevice(QImageReader& reader, QSize request)
{
    reader.setAutoTransform(true);
    // The reader refuses images whose full decode would pass this many megabytes.
    reader.setAllocationLimit(256);
    const QSize original = reader.size();
    if (original.isValid() && qint64(original.width()) * original.height() > kMaxDeclaredPixels) {
        debugLine(QStringLiteral("Memo photo is too large to decode: %1x%2 pixels")
                      .arg(original.width())
                      .arg(original.height()));
        return {};
    }
    const QSize size = cappedSize(original, request);
    if (size.isValid())
        reader.setScaledSize(size);
    return reader.read();
}

}  // namespace orsel
