#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_storage_path.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBuffer;

namespace orsel {

class MemoAttachmentCache;

// One photo of a memo from the best source at hand: its local file, the user's photo cache, the
// cache's fetch, the download address, else a placeholder. With a cache, only local files inside the
// user's photo folders are read, and only photos stored under the memo's own "<space>/<memo>/".
// Downloads go through the services' download client, over https only and up to kMaxDownloadBytes.
// Decoding runs off the UI thread and is capped in size, so a huge image cannot exhaust memory.
class MemoAttachmentImage final : public QWidget {
    Q_OBJECT

public:
    enum class Fit { cover, contain };

    struct Look {
        Fit fit = Fit::cover;
        // Decode size in physical pixels; 0 leaves the side to the cap.
        int decodeWidth = 0;
        int decodeHeight = 0;
        QColor placeholder;
        QColor placeholderIcon;
        QColor ground = Qt::transparent;
    };

    // The largest side any photo is decoded to.
    static constexpr int kMaxDecodeSide = 3072;
    // Downloads beyond this size are dropped.
    static constexpr qint64 kMaxDownloadBytes = 25 * 1024 * 1024;

    // memoId: the memo that shows the photo; the services give its space, the photo cache and the
    // download client.
    MemoAttachmentImage(MemoScreenServicesPtr services, MemoAttachment attachment, QString memoId, Look look,
                        QWidget* parent = nullptr);
    ~MemoAttachmentImage() override;

    void setAttachment(MemoAttachment attachment);
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    [[nodiscard]] QString shownSource() const { return m_source; }

    // Decodes the file at path to at most the requested size (keeping the aspect ratio); null when
    // it cannot be decoded.
    [[nodiscard]] static QImage decodeCapped(const QString& path, QSize request);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void startFileDecode(const QString& path, bool fallbackToNetwork);
    void networkOrPlaceholder();
    void stopDownload();
    void setImage(QImage image, QString source);
    [[nodiscard]] QSize decodeRequest() const;
    [[nodiscard]] std::optional<QString> immediatePath(MemoAttachmentCache* cache) const;
    [[nodiscard]] MemoStoragePathOwner photoOwner() const;

    MemoScreenServicesPtr m_services;
    MemoAttachment m_attachment;
    QString m_memoId;
    Look m_look;
    QImage m_image;
    QString m_source;
    int m_generation = 0;
    bool m_loaded = false;
    // The body of the running download; closing it ends the download.
    std::shared_ptr<QBuffer> m_download;
};

}  // namespace orsel
