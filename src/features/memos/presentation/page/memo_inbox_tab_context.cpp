/*
 * Builds the list config from the page's state and wires a list view's row signals to the
 * selection's commands. The config holds what was read at the time of the call, so a tab has to
 * build a new one after the selection changes.
 */
#include "features/memos/presentation/page/memo_inbox_tab_context.h"

#include "core/async/start_without_waiting.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/page/memo_inbox_selection.h"

namespace orsel {

MemoListConfig memoListConfig(const MemoInboxTabContext& context, QList<MemoPtr> memos)
{
    MemoListConfig list;
    list.memos = std::move(memos);
    list.currentUserId = context.store.currentUserId();
    list.selection = MemoListSelection{context.state.selectedMemoIds(), context.state.isSelectionMode()};
    return list;
}

// Call this once per list: with doubled connections one toggle request would add a memo and remove
// it again.
void connectMemoListActions(MemoListView* list, const MemoInboxTabContext& context, MemoListCheckbox checkbox)
{
    // The lambdas capture this pointer, not the context, so they don't depend on how long the
    // context struct lives. As receiver, the selection also ends the connections when it is
    // destroyed.
    MemoInboxSelection* selection = &context.selection;
    QObject::connect(list, &MemoListView::selectionToggleRequested, selection,
                     [selection](const MemoPtr& memo) { selection->toggleSelection(*memo); });
    QObject::connect(list, &MemoListView::selectionStartRequested, selection,
                     [selection](const MemoPtr& memo) { selection->startSelection(*memo); });
    if (context.openMemo)
        QObject::connect(list, &MemoListView::openRequested, list, context.openMemo);
    QObject::connect(list, &MemoListView::completeRequested, selection, [selection, checkbox](const MemoPtr& memo) {
        if (checkbox == MemoListCheckbox::reopens)
            startWithoutWaiting(selection->reopenMemo(memo->id()), QStringLiteral("Memo could not be reopened: "));
        else
            startWithoutWaiting(selection->completeMemo(memo->id()), QStringLiteral("Memo could not be completed: "));
    });
}

}  // namespace orsel
