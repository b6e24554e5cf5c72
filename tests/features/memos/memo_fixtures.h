#pragma once

#include "features/memos/domain/memo.h"

namespace orsel::test {

// The fixed instant every memo fixture is measured from.
[[nodiscard]] DateTime fixtureTime(qint64 secondsLater = 0);

// An open memo by "partner" without items or photos, created and last touched at fixtureTime().
[[nodiscard]] MemoFields openMemoFields(const QString& id, double sortOrder = 0.0);

[[nodiscard]] MemoItem checklistItem(const QString& id, const QString& authorId, OptionalDateTime doneAt = {});

// A memo whose items are its headline followed by the given checklist items.
[[nodiscard]] MemoPtr memoWithItems(const QString& id, const QList<MemoItem>& checklist);

}  // namespace orsel::test
