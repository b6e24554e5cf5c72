/*
 * Checks by text alone whether a storage path lies inside one memo's folder.
 */
#include "features/memos/domain/memo_attachment_storage_path.h"

namespace orsel {

bool hasSafeStoragePathText(const QString& storagePath)
{
    return !storagePath.isEmpty() && !storagePath.contains(u"..") && !storagePath.contains(u'\\') &&
           !storagePath.contains(u'?') && !storagePath.contains(u'#');
}

bool isStoragePathOfMemo(const QString& storagePath, const MemoStoragePathOwner& owner)
{
    if (owner.spaceId.isEmpty() || owner.memoId.isEmpty() || !hasSafeStoragePathText(storagePath))
        return false;
    // The closing slash keeps memo m1 from matching a path of m12; the size test below refuses the
    // bare folder.
    const QString folder = owner.spaceId + u'/' + owner.memoId + u'/';
    return storagePath.size() > folder.size() && storagePath.startsWith(folder);
}

}  // namespace orsel
