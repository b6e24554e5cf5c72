#pragma once

#include "core/time/date_time.h"

namespace orsel {

// What the date and reminder sheet hands back: a date with an optional reminder, or the request to
// remove both.
struct DateChoice {
    bool clear = false;
    OptionalDateTime date;
    OptionalDateTime remindAt;
};

}  // namespace orsel
