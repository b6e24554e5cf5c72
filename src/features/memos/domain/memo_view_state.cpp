/*
 * Maps each view state to a fixed text; a value outside the enumerators falls past the switch and
 * gives an empty string.
 */
#include "features/memos/domain/memo_view_state.h"

namespace orsel {

QString memoViewStateText(MemoViewState state)
{
    switch (state) {
    case MemoViewState::newMemo:
        return QStringLiteral("MemoViewState.newMemo");
    case MemoViewState::seen:
        return QStringLiteral("MemoViewState.seen");
    case MemoViewState::done:
        return QStringLiteral("MemoViewState.done");
    }
    return {};
}

}  // namespace orsel
