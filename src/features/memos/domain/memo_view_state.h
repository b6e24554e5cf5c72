#pragma once

#include <QString>

namespace orsel {

// A memo's state for one user.
enum class MemoViewState { newMemo, seen, done };

// "MemoViewState.newMemo", "MemoViewState.seen", "MemoViewState.done".
[[nodiscard]] QString memoViewStateText(MemoViewState state);

}  // namespace orsel
