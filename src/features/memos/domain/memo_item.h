#pragma once

#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace orsel {

// One checklist line of a memo. The first item of a memo with items is its headline: it carries the
// memo's own id and mirrors the memo's text.
struct MemoItem {
    QString id;
    QString content;
    QString authorId;
    DateTime createdAt;
    OptionalDateTime doneAt;
    std::optional<QString> doneBy;

    [[nodiscard]] bool isDone() const { return doneAt.has_value(); }
};

}  // namespace orsel
