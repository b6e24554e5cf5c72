#pragma once

#include <QString>

class QWidget;

namespace orsel {

class MemoAttachmentCache;

// Hands the user's photo cache and the page's space down a widget tree: the page installs them on its
// root, and every photo below looks them up through its parents. The demonstration inbox installs no
// cache.
class MemoAttachmentCacheScope final {
public:
    MemoAttachmentCacheScope() = delete;

    static void install(QWidget* root, MemoAttachmentCache* cache, const QString& spaceId);
    // The cache of the nearest scope above widget; null without a scope or with an empty one.
    [[nodiscard]] static MemoAttachmentCache* maybeOf(const QWidget* widget);
    // The space of the nearest scope above widget; empty without one.
    [[nodiscard]] static QString spaceIdOf(const QWidget* widget);
};

}  // namespace orsel
