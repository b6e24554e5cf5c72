#pragma once

class QWidget;

namespace orsel {

class MemoAttachmentCache;

// Hands the user's photo cache down a widget tree: the page installs it on its root, and every
// photo below looks it up through its parents. The demonstration inbox installs none.
class MemoAttachmentCacheScope final {
public:
    MemoAttachmentCacheScope() = delete;

    static void install(QWidget* root, MemoAttachmentCache* cache);
    // The cache of the nearest scope above widget; null without a scope or with an empty one.
    [[nodiscard]] static MemoAttachmentCache* maybeOf(const QWidget* widget);
};

}  // namespace orsel
