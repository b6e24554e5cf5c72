/*
 * Judges the path purely as text; nothing is decoded or looked up on disk.
 */
#include "features/memos/data/memo_sync_storage_path.h"

namespace orsel {

bool isSyncStoragePathOfMemo(const QString& storagePath, const QString& spaceId, const QString& memoId)
{
    if (spaceId.isEmpty() || memoId.isEmpty())
        return false;
    const QString prefix = spaceId + QLatin1Char('/') + memoId + QLatin1Char('/');
    // The size check refuses the bare folder: for "s1" and "m1", "s1/m1/" fails while
    // "s1/m1/a.jpg" passes.
    if (!storagePath.startsWith(prefix) || storagePath.size() == prefix.size())
        return false;
    return !storagePath.contains(QLatin1String("..")) && !storagePath.contains(QLatin1Char('\\')) &&
           !storagePath.contains(QLatin1Char('?')) && !storagePath.contains(QLatin1Char('#'));
}

}  // namespace orsel
