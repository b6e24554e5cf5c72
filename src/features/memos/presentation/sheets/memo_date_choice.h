#pragma once

#include "core/time/date_time.h"
#include "features/memos/application/memo_editor_draft.h"

#include <QCoroTask>
#include <QMetaType>

#include <functional>
#include <optional>

namespace orsel {

// What the date and reminder sheet hands back: a date with an optional reminder, or the request to
// remove both.
struct DateChoice {
    bool clear = false;
    OptionalDateTime date;
    OptionalDateTime remindAt;
};

// Opens the date and reminder sheet on a due date and reminder; nothing when it is dismissed.
using DateChooser = std::function<QCoro::Task<std::optional<DateChoice>>(OptionalDateTime, OptionalDateTime)>;

// The draft with the chosen date and reminder, or with neither when the choice removes them.
[[nodiscard]] inline MemoEditorDraftPtr withDateChoice(const MemoEditorDraftPtr& draft, const DateChoice& choice)
{
    return choice.clear ? draft->clearSchedule() : draft->withSchedule(MemoSchedule{choice.date, choice.remindAt});
}

}  // namespace orsel

Q_DECLARE_METATYPE(orsel::DateChoice)
