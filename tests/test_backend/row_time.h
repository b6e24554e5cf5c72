#pragma once

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <cstdint>

namespace orsel::test {

// The instant of a time column in microseconds; 0 for null or text that is no time.
[[nodiscard]] inline std::int64_t rowTimeMicros(const Json& value)
{
    if (!value.is_string())
        return 0;
    const auto time = DateTime::parse(QString::fromStdString(value.get<std::string>()));
    return time ? time->microsecondsSinceEpoch() : 0;
}

}  // namespace orsel::test
