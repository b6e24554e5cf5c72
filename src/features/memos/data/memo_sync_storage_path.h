#pragma once

#include <QString>

namespace orsel {

// Whether a storage path may be used for a photo of the memo: it lies below "<spaceId>/<memoId>/"
// and nothing in it can step to another folder ("..", backslash) or change a request ("?", "#").
// Paths come from other members' rows too, so every upload, removal, signing and cache file checks it.
[[nodiscard]] bool isSyncStoragePathOfMemo(const QString& storagePath, const QString& spaceId, const QString& memoId);

}  // namespace orsel
