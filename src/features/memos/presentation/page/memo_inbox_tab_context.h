#pragma once

#include "features/memos/domain/memo.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <functional>

namespace orsel {

struct MemoListConfig;
class MemoComposerFlow;
class MemoInboxPageState;
class MemoInboxSelection;
class MemoListView;
class MemoSeenReporter;
class MemoStore;

// What the inbox's tabs draw from and act through, made once by the screens, which own the
// operations and outlive every tab.
struct MemoInboxTabContext {
    MemoScreenServicesPtr services;
    MemoInboxPageState& state;
    MemoStore& store;
    MemoInboxSelection& selection;
    MemoComposerFlow& composerFlow;
    MemoSeenReporter& seenReporter;
    // Opens the memo's detail page without waiting for it.
    std::function<void(const MemoPtr&)> openMemo;
};

// A list of the given memos as the user sees them, with the page's selection.
[[nodiscard]] MemoListConfig memoListConfig(const MemoInboxTabContext& context, QList<MemoPtr> memos);

// What a row's checkbox does in a list.
enum class MemoListCheckbox { completes, reopens };

// Connects the row actions that every memo list of the inbox shares: selecting, opening, and the
// checkbox.
void connectMemoListActions(MemoListView* list, const MemoInboxTabContext& context, MemoListCheckbox checkbox);

}  // namespace orsel
