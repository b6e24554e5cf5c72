#pragma once

#include <QCache>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QImageReader;
class QThreadPool;

namespace orsel {

// Decodes the photo files that the memo screens of one page show, stored and staged alike: off
// the UI thread, capped in size, and each file once per decode size, however often the views that
// show it are rebuilt (thumbnails and tiles; a full-screen picture is decoded for its viewer and
// not kept). Views of the same file share one running decode. Use it through MemoAttachmentImage;
// it knows nothing of where a file comes from.
class MemoPhotoDecoder final {
public:
    // The largest side any photo is decoded to.
    static constexpr int kMaxDecodeSide = 3072;
    // A file declaring more pixels than any camera takes is not decoded at all: a small file can
    // declare a picture whose decode alone would keep a worker busy for many seconds.
    static constexpr qint64 kMaxDeclaredPixels = 200'000'000;

    // Decodes on workers, which must outlive the decoder; none: on threads of its own, so that photos
    // never hold up the application's other background work.
    explicit MemoPhotoDecoder(QThreadPool* workers = nullptr);
    ~MemoPhotoDecoder();

    // The file as an earlier decode of this size left it (a null image for a file that could not
    // be decoded); none while it has not been decoded.
    [[nodiscard]] std::optional<QImage> decoded(const QString& path, QSize request) const;
    // The file decoded to at most request (a side of 0 leaves it to the cap), keeping its aspect
    // ratio; a null image when it cannot be decoded. The decoder must outlive the wait.
    QCoro::Task<QImage> decode(QString path, QSize request);

    // Blocking: the decode itself, for a worker thread.
    [[nodiscard]] static QImage decodeFile(const QString& path, QSize request);
    [[nodiscard]] static QImage decodeDevice(QImageReader& reader, QSize request);

private:
    [[nodiscard]] static QString keyOf(const QString& path, QSize request);

    std::unique_ptr<QThreadPool> m_ownWorkers;
    QThreadPool* m_workers = nullptr;
    QHash<QString, QFuture<QImage>> m_running;
    // Finished decodes, by their size in KiB.
    QCache<QString, QImage> m_done;
};

}  // namespace orsel
