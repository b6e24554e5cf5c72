#pragma once

#include "features/memos/application/memo_store.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace orsel {

// The order the inbox shows while the user reorders: memos that arrived meanwhile first, in their
// current order, then the previewed memos in preview order. Previewed memos that are no longer
// open are skipped.
[[nodiscard]] QStringList applyPreviewOrder(const QStringList& openIds, const std::optional<QStringList>& preview);

// The preview after a drag of the memo at from to to (to counted with the dragged memo taken out).
[[nodiscard]] QStringList movePreviewEntry(const QStringList& visibleIds, int from, int to);

// The single moves that turn the current order into target, top to bottom; each names the memos
// directly above and below the moved one at that step. Memos already in place are not sent.
[[nodiscard]] QList<MemoMove> planReorderMoves(const QStringList& currentIds, const QStringList& targetIds);

}  // namespace orsel
