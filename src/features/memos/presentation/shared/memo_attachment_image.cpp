/*
 * Tries a photo's sources in order: a file found at once, a file the cache resolves
 * asynchronously, an https download, and last a drawn placeholder. load() starts each lookup and
 * raises m_generation; its coroutines carry the number they began with and give up after an await
 * if the widget is gone or the number has moved on. Every route ends in setImage(), which settles
 * what paintEvent() draws. Lookups wait until the widget is visible, and m_loaded means that one
 * was started, not that it succeeded.
 */
#include "features/memos/presentation/shared/memo_attachment_image.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/platform/download_client.h"
#include "features/memos/application/memo_attachment_arrivals.h"
#include "features/memos/application/memo_attachment_cache.h"
#include "features/memos/presentation/shared/memo_parts_style.h"
#include "features/memos/presentation/shared/memo_photo_decoder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTask>

namespace orsel {

namespace {

// Signed storage addresses are always https; a plain http fetch would send the photo, and the
// token in its address, in the clear.
bool isSecureWebAddress(const QUrl& url)
{
    // A missing download address arrives here as an empty QUrl, which is not valid, so it is
    // refused by the same test.
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

// Refuses the write that would take the body past the cap, which ends the download.
class CappedBuffer final : public QBuffer {
public:
    explicit CappedBuffer(qint64 cap) : m_cap(cap) {}

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        // Tested before anything is appended: with a cap of 100 and 90 bytes held, 10 more fit,
        // while a block of 11 is refused whole. -1 is how a QIODevice reports a failed write.
        if (buffer().size() + length > m_cap)
            return -1;
        return QBuffer::writeData(data, length);
    }

private:
    qint64 m_cap;
};

}  // namespace

// The decoder's initializer reads m_services, which works because that member is declared, and so
// initialized, before m_decoder. Without a shared decoder the widget makes its own and shares no
// decoded pictures with other views.
MemoAttachmentImage::MemoAttachmentImage(MemoScreenServicesPtr services, MemoAttachment attachment, QString memoId,
                                         Look look, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)),
      m_decoder(m_services && m_services->photoDecoder ? m_services->photoDecoder
                                                       : std::make_shared<MemoPhotoDecoder>()),
      m_attachment(std::move(attachment)), m_memoId(std::move(memoId)), m_look(std::move(look))
{
    MemoAttachmentCache* cache = m_services ? m_services->attachmentCache : nullptr;
    if (MemoAttachmentArrivals* arrivals = cache ? cache->arrivals() : nullptr)
        connect(arrivals, &MemoAttachmentArrivals::stored, this, &MemoAttachmentImage::onPhotoStored);
}

MemoAttachmentImage::~MemoAttachmentImage()
{
    // A running download coroutine holds its own reference to the buffer, so it can outlive the
    // widget; closing the buffer is what makes its further writes fail.
    stopDownload();
}

MemoAttachment MemoAttachmentImage::stagedPhoto(const MemoAttachmentDraft& draft)
{
    return MemoAttachment{QString(), draft.fileName, draft.contentType, QString(), draft.localPath, std::nullopt};
}

void MemoAttachmentImage::setAttachment(MemoAttachment attachment, QString memoId)
{
    // Compared before the moves below overwrite the old values. A renewed download address alone
    // gives samePhoto true and sameSource false: the picture stays while a new lookup runs.
    const bool samePhoto = memoId == m_memoId && attachment.id == m_attachment.id;
    const bool sameSource = samePhoto && attachment.storagePath == m_attachment.storagePath &&
                            attachment.localPath == m_attachment.localPath &&
                            attachment.downloadUrl == m_attachment.downloadUrl;
    m_attachment = std::move(attachment);
    m_memoId = std::move(memoId);
    if (sameSource)
        return;
    // The same photo from a new source keeps its picture until the new one is decoded; another
    // photo never shows the last one's.
    if (!samePhoto) {
        m_image = {};
        m_source.clear();
        update();
    }
    m_loaded = false;
    // A hidden widget only has its flag cleared; showEvent() then starts the lookup.
    if (isVisible())
        load();
}

void MemoAttachmentImage::onPhotoStored(const QString& storagePath)
{
    // Only a photo still waiting for a file looks again; one on screen keeps its picture.
    if (m_image.isNull() && !m_attachment.storagePath.isEmpty() && storagePath == m_attachment.storagePath) {
        m_loaded = false;
        if (isVisible())
            load();
    }
}

void MemoAttachmentImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events repeat, so the flag keeps a photo that is loaded, loading or already failed from
    // starting over each time.
    if (!m_loaded)
        load();
}

QSize MemoAttachmentImage::decodeRequest() const
{
    return QSize(m_look.decodeWidth, m_look.decodeHeight);
}

std::optional<QString> MemoAttachmentImage::immediatePath(MemoAttachmentCache* cache) const
{
    // With a cache its answer is final, even an empty one: the attachment's raw local path is then
    // not tried below.
    if (cache) {
        if (std::optional<QString> own = cache->localFileOf(m_attachment))
            return own;
        return cache->findSync(m_attachment, photoOwner());
    }
    // Only the demonstration inbox has no cache; its photos are the picker's own staged copies.
    if (m_attachment.localPath && !m_attachment.localPath->isEmpty() && QFileInfo::exists(*m_attachment.localPath))
        return m_attachment.localPath;
    return std::nullopt;
}

MemoStoragePathOwner MemoAttachmentImage::photoOwner() const
{
    return MemoStoragePathOwner{m_services ? m_services->spaceId : QString(), m_memoId};
}

void MemoAttachmentImage::load()
{
    // Set before the outcome is known, so a failed lookup is not repeated at every show.
    m_loaded = true;
    stopDownload();
    // Closing the download ends only the transfer. A resolve or decode already under way cannot be
    // stopped, so the new number makes its late result be ignored.
    const int generation = ++m_generation;
    MemoAttachmentCache* cache = m_services ? m_services->attachmentCache : nullptr;
    if (const std::optional<QString> path = immediatePath(cache)) {
        startFileDecode(*path, true);
        return;
    }
    if (!cache) {
        networkOrPlaceholder();
        return;
    }
    QPointer<MemoAttachmentImage> guard(this);
    // Everything is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone once load()
    // returns.
    auto resolve = [](QPointer<MemoAttachmentImage> self, MemoAttachmentCache* cache, MemoAttachment attachment,
                      int generation) -> QCoro::Task<> {
        std::optional<QString> path;
        // A failed resolve leaves path empty and so continues with the network, like a photo the
        // cache does not have.
        try {
            path = co_await cache->resolve(attachment, self->photoOwner());
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("Memo photo could not be resolved: ") + QString::fromUtf8(error.what()));
        }
        // The null test must come first, since the widget may have been destroyed during the
        // await.
        if (!self || self->m_generation != generation)
            co_return;
        if (path)
            self->startFileDecode(*path, true);
        else
            self->networkOrPlaceholder();
    };
    startWithoutWaiting(resolve(guard, cache, m_attachment, generation),
                        QStringLiteral("Memo photo could not be shown: "));
}

void MemoAttachmentImage::startFileDecode(const QString& path, bool fallbackToNetwork)
{
    const QSize request = decodeRequest();
    // A file decoded before (this photo in another view, or before its strip was rebuilt) shows in
    // the same frame.
    if (const std::optional<QImage> decoded = m_decoder->decoded(path, request)) {
        if (!decoded->isNull())
            setImage(*decoded, path);
        else if (fallbackToNetwork)
            networkOrPlaceholder();
        return;
    }
    // Read but not raised, because this decode belongs to the lookup that load() has already
    // numbered.
    const int generation = m_generation;
    QPointer<MemoAttachmentImage> guard(this);
    // The coroutine takes its own share of the decoder, which keeps it alive if the widget goes
    // away during the decode.
    auto decodeFile = [](QPointer<MemoAttachmentImage> self, std::shared_ptr<MemoPhotoDecoder> decoder, QString path,
                         QSize request, int generation, bool fallback) -> QCoro::Task<> {
        QImage image = co_await decoder->decode(path, request);
        if (!self || self->m_generation != generation)
            co_return;
        if (!image.isNull())
            self->setImage(std::move(image), path);
        else if (fallback)
            self->networkOrPlaceholder();
    };
    startWithoutWaiting(decodeFile(guard, m_decoder, path, request, generation, fallbackToNetwork),
                        QStringLiteral("Memo photo could not be decoded: "));
}

void MemoAttachmentImage::networkOrPlaceholder()
{
    DownloadClient* downloads = m_services ? m_services->ports.downloads : nullptr;
    const QUrl url(m_attachment.downloadUrl.value_or(QString()));
    if (!downloads || !isSecureWebAddress(url)) {
        // The empty source makes setImage() drop an earlier picture too, so the placeholder really
        // shows.
        setImage({}, QString());
        return;
    }
    stopDownload();
    auto sink = std::make_shared<CappedBuffer>(kMaxDownloadBytes);
    sink->open(QIODevice::WriteOnly);
    // The member and the coroutine share the buffer: stopDownload() can close it through the
    // member, while the coroutine's share keeps the raw pointer given to the client valid.
    m_download = sink;
    QPointer<MemoAttachmentImage> guard(this);
    auto download = [](QPointer<MemoAttachmentImage> self, DownloadClient* downloads, QUrl url,
                       std::shared_ptr<QBuffer> sink, QSize request, int generation) -> QCoro::Task<> {
        DownloadResult result;
        try {
            result = co_await downloads->download(url, sink.get());
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("Memo photo could not be downloaded: ") + QString::fromUtf8(error.what()));
        }
        if (!self || self->m_generation != generation)
            co_return;
        // Must follow the generation check: in an outdated coroutine m_download may already be the
        // buffer of a newer download.
        self->m_download.reset();
        if (!result.isSuccess()) {
            self->setImage({}, QString());
            co_return;
        }
        // Runs on a worker thread, so it holds only the bytes and the size and opens a buffer of
        // its own, touching nothing of the widget.
        auto decode = [bytes = sink->data(), request] {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            return MemoPhotoDecoder::decodeDevice(reader, request);
        };
        sink.reset();
        QImage image = co_await QtConcurrent::run(decode);
        // The second await needs its own check, as the photo may have changed while decoding. The
        // non-empty source means that a failed decode leaves an earlier picture in place.
        if (self && self->m_generation == generation)
            self->setImage(std::move(image), QStringLiteral("download"));
    };
    startWithoutWaiting(download(guard, downloads, url, sink, decodeRequest(), m_generation),
                        QStringLiteral("Downloaded memo photo could not be shown: "));
}

void MemoAttachmentImage::stopDownload()
{
    if (m_download)
        m_download->close();
    m_download.reset();
}

void MemoAttachmentImage::setImage(QImage image, QString source)
{
    // The previous picture stays on screen until a new one is decoded.
    if (image.isNull() && !m_image.isNull() && !source.isEmpty())
        return;
    m_image = std::move(image);
    m_source = m_image.isNull() ? QString() : std::move(source);
    update();
}

void MemoAttachmentImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_look.cornerRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
        painter.setClipPath(clip);
    }
    if (m_image.isNull()) {
        painter.fillRect(rect(), m_look.placeholder);
        const MemoPartsStyle& style = kMemoPartsStyle;
        painter.setPen(QPen(m_look.placeholderIcon, style.placeholderMarkPen));
        // Half the shorter side, up to the style's limit: a 100 by 60 widget asks for 30.
        const int side = qMin(style.placeholderMarkMaxSide, qMin(width(), height()) / 2);
        const QRect icon(rect().center() - QPoint(side / 2, side / 2), QSize(side, side));
        painter.drawRoundedRect(icon, style.placeholderMarkRadius, style.placeholderMarkRadius);
        painter.drawLine(icon.left() + 3, icon.bottom() - 4, icon.center().x(), icon.center().y());
        painter.drawLine(icon.center().x(), icon.center().y(), icon.right() - 3, icon.bottom() - 6);
        return;
    }
    // Shows in the bands that Fit::contain leaves free and through transparent parts of the
    // picture.
    if (m_look.ground.alpha() > 0)
        painter.fillRect(rect(), m_look.ground);
    const QSizeF imageSize = m_image.size();
    const Qt::AspectRatioMode mode = m_look.fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    // A 400x200 picture in a 100x100 widget becomes 200x100 under cover, with the box starting at
    // x = -50 so both sides are cropped. Under contain it becomes 100x50, starting at y = 25.
    const QSizeF target = imageSize.scaled(QSizeF(size()), mode);
    const QRectF box(QPointF((width() - target.width()) / 2, (height() - target.height()) / 2), target);
    // Intersecting keeps the rounded clip set above; replacing it would let the picture fill the
    // corners.
    painter.setClipRect(rect(), Qt::IntersectClip);
    painter.drawImage(box, m_image);
}

}  // namespace orsel
