#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_draft.h"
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
class MemoPhotoDecoder;

// One photo of a memo from the best source at hand: its local file, the user's photo cache, the
// cache's fetch, the download address, else a placeholder. With a cache, only local files inside the
// user's photo folders are read, and only photos stored under the memo's own "<space>/<memo>/".
// Downloads go through the services' download client, over https only and up to kMaxDownloadBytes.
// Files are decoded through the services' photo decoder: off the UI thread, capped in size, once
// per file and size for the whole page. A photo staged in the picker (no storage path, no memo yet)
// shows from its staged file the same way. While it shows the placeholder, a file that the cache
// stores for it later shows at once.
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
        // Rounds the picture and the placeholder.
        qreal cornerRadius = 0;
    };

    // Downloads beyond this size are dropped.
    static constexpr qint64 kMaxDownloadBytes = 25 * 1024 * 1024;

    // memoId: the memo that shows the photo; the services give its space, the photo cache and the
    // download client.
    MemoAttachmentImage(MemoScreenServicesPtr services, MemoAttachment attachment, QString memoId, Look look,
                        QWidget* parent = nullptr);
    ~MemoAttachmentImage() override;

    // A list hands its rows to other memos: the photo is looked up again for its own memo.
    void setAttachment(MemoAttachment attachment, QString memoId);
    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    [[nodiscard]] QString shownSource() const { return m_source; }

    // What a photo staged in the picker shows as, before it belongs to a memo.
    [[nodiscard]] static MemoAttachment stagedPhoto(const MemoAttachmentDraft& draft);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void startFileDecode(const QString& path, bool fallbackToNetwork);
    void networkOrPlaceholder();
    void stopDownload();
    void setImage(QImage image, QString source);
    void onPhotoStored(const QString& storagePath);
    [[nodiscard]] QSize decodeRequest() const;
    [[nodiscard]] std::optional<QString> immediatePath(MemoAttachmentCache* cache) const;
    [[nodiscard]] MemoStoragePathOwner photoOwner() const;

    MemoScreenServicesPtr m_services;
    std::shared_ptr<MemoPhotoDecoder> m_decoder;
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
