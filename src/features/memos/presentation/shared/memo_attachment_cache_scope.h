#pragma once

#include <QString>

class QWidget;

namespace orsel {

class DownloadClient;
class MemoAttachmentCache;

// Hands the user's photo cache, the page's space and the client that fetches photos from their
// download addresses down a widget tree: the page installs them on its root, and every photo below
// looks them up through its parents. The demonstration inbox installs no cache.
class MemoAttachmentCacheScope final {
public:
    MemoAttachmentCacheScope() = delete;

    // cache and downloads stay owned by the caller and must outlive root.
    static void install(QWidget* root, MemoAttachmentCache* cache, const QString& spaceId, DownloadClient* downloads);
    // The cache of the nearest scope above widget; null without a scope or with an empty one.
    [[nodiscard]] static MemoAttachmentCache* maybeOf(const QWidget* widget);
    // The download client of the nearest scope above widget; null without one.
    [[nodiscard]] static DownloadClient* downloadsOf(const QWidget* widget);
    // The space of the nearest scope above widget; empty without one.
    [[nodiscard]] static QString spaceIdOf(const QWidget* widget);
};

}  // namespace orsel
