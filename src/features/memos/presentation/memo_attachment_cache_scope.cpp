/*
 * Stores a cache pointer and a space id as dynamic properties on a root widget and finds them by
 * walking up from a widget, itself included. The nearest one wins.
 */
#include "features/memos/presentation/memo_attachment_cache_scope.h"

#include <QVariant>
#include <QWidget>

namespace orsel {

namespace {
constexpr auto kProperty = "orselMemoAttachmentCache";
constexpr auto kSpaceProperty = "orselMemoAttachmentSpace";
}  // namespace

void MemoAttachmentCacheScope::install(QWidget* root, MemoAttachmentCache* cache, const QString& spaceId)
{
    // An installed null still makes a valid QVariant, so maybeOf stops here with null instead of
    // going on to an outer scope. The property does not own the cache.
    root->setProperty(kProperty, QVariant::fromValue(static_cast<void*>(cache)));
    root->setProperty(kSpaceProperty, spaceId);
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
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        const QVariant value = each->property(kProperty);
        if (value.isValid())
            return static_cast<MemoAttachmentCache*>(value.value<void*>());
    }
    return nullptr;
}

}  // namespace orsel
