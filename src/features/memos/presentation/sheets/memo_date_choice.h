#pragma once

#include "core/time/date_time.h"

#include <QMetaType>

namespace orsel {

// What the date and reminder sheet hands back: a date with an optional reminder, or the request to
// remove both.
struct DateChoice {
    bool clear = false;
    OptionalDateTime date;
    OptionalDateTime remindAt;
};

}  // namespace orsel

Q_DECLARE_METATYPE(orsel::DateChoice)
