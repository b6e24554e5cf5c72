#pragma once

#include "features/memos/domain/memo.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace orsel {

// The memo as the screens shall see it until the stored rows agree with it.
struct OptimisticMemoMutation {
    MemoPtr projected;

    // The stored memo agrees when its done state and sort order match and every projected item
    // is there with the same done state. Text, seen times, activity and done time values do not count:
    // the local write sets those itself.
    [[nodiscard]] bool isReflectedBy(const Memo& stored) const;
};

using OptimisticMemoMutationPtr = std::shared_ptr<const OptimisticMemoMutation>;
// Per memo id, the latest projection still waiting for the rows.
using OptimisticMemoMutations = QHash<QString, OptimisticMemoMutationPtr>;

// Lays the waiting projections over a freshly built list: a projection takes its memo's place until
// the memo reflects it, then it is dropped from mutations. A projection whose memo is not in the list
// waits on.
[[nodiscard]] QList<MemoPtr> applyOptimisticMutations(QList<MemoPtr> memos, OptimisticMemoMutations& mutations);

// A new list with the memo of the same id replaced by memo; the same list when it is not there.
[[nodiscard]] QList<MemoPtr> replaceMemo(QList<MemoPtr> memos, const MemoPtr& memo);

}  // namespace orsel
