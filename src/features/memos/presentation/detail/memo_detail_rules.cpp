/*
 * Decides what the user may do with a memo, from the memo and the arguments alone, without
 * touching widgets or the store.
 */
#include "features/memos/presentation/detail/memo_detail_rules.h"

namespace orsel {

// A done memo loses editing and item toggling, while reporting and deleting do not depend on it
// being open.
MemoDetailRights memoDetailRights(const Memo& memo, const QString& currentUserId, bool canDelete, bool reportable)
{
    MemoDetailRights rights;
    rights.open = !memo.isDone();
    rights.own = memo.authorId() == currentUserId;
    rights.canEdit = rights.own && rights.open;
    rights.canReport = !rights.own && reportable;
    rights.canDelete = canDelete;
    rights.canToggleItems = rights.open;
    return rights;
}

// With A done and B open, B gives true and A gives false; an unknown id or a null memo gives
// false.
bool toggleCompletesMemo(const Memo* memo, const QString& itemId)
{
    if (!memo)
        return false;
    const QList<MemoItem> items = memo->checklistItems();
    bool found = false;
    for (const MemoItem& item : items) {
        if (item.id == itemId) {
            if (item.isDone())
                return false;
            found = true;
        } else if (!item.isDone()) {
            return false;
        }
    }
    return found;
}

QString memoItemDeleteMessage(const QString& content)
{
    return QStringLiteral("“") + content + QStringLiteral("” 항목이 모든 공간 멤버에게서 사라집니다.");
}

}  // namespace orsel
