#pragma once

#include <QString>

namespace orsel {

// The memo a photo's storage path must belong to.
struct MemoStoragePathOwner {
    QString spaceId;
    QString memoId;
};

// Whether the text can name a photo object at all: not empty, and nothing in it can step to another
// folder (".." or a backslash) or change a request built from it ("?" or "#").
[[nodiscard]] bool hasSafeStoragePathText(const QString& storagePath);

// Whether the storage path may be used for the owner's photo: it lies below "<spaceId>/<memoId>/" and
// holds safe text. Paths of other memos, even of the same space, are refused.
[[nodiscard]] bool isStoragePathOfMemo(const QString& storagePath, const MemoStoragePathOwner& owner);

}  // namespace orsel
