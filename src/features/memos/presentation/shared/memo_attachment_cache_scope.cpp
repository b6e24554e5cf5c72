/*
 * Keeps two pointers and a space id as dynamic properties on a root widget and finds them again by
 * walking up from a widget, itself included, through its parents. The three values are looked up
 * independently, and each walk ends at the first widget that has the property.
 */
#include "features/memos/presentation/shared/memo_attachment_cache_scope.h"

#include <QVariant>
#include <QWidget>

namespace orsel {

namespace {
constexpr auto kProperty = "orselMemoAttachmentCache";
constexpr auto kSpaceProperty = "orselMemoAttachmentSpace";
constexpr auto kDownloadsProperty = "orselMemoAttachmentDownloads";

void* nearestPointer(const QWidget* widget, const char* property)
{
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        const QVariant value = each->property(property);
        // A stored null pointer is still a valid value, so a scope without a cache ends the walk
        // and hides one further up.
        if (value.isValid())
            return value.value<void*>();
    }
    return nullptr;
}

}  // namespace

void MemoAttachmentCacheScope::install(QWidget* root, MemoAttachmentCache* cache, const QString& spaceId,
                                       DownloadClient* downloads)
{
    // The pointers are stored as void*, which drops their type, so maybeOf and downloadsOf must
    // cast back to exactly the types passed here.
    root->setProperty(kProperty, QVariant::fromValue(static_cast<void*>(cache)));
    root->setProperty(kSpaceProperty, spaceId);
    root->setProperty(kDownloadsProperty, QVariant::fromValue(static_cast<void*>(downloads)));
}

QString MemoAttachmentCacheScope::spaceIdOf(const QWidget* widget)
{
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        const QVariant value = each->property(kSpaceProperty);
        if (value.isValid())
            return value.toString();
    }
    return {};
}

MemoAttachmentCache* MemoAttachmentCacheScope::maybeOf(const QWidget* widget)
{
    return static_cast<MemoAttachmentCache*>(nearestPointer(widget, kProperty));
}

DownloadClient* MemoAttachmentCacheScope::downloadsOf(const QWidget* widget)
{
    return static_cast<DownloadClient*>(nearestPointer(widget, kDownloadsProperty));
}

}  // namespace orsel
