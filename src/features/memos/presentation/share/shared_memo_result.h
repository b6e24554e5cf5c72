#pragma once

#include "core/time/date_time.h"

#include <QMetaType>
#include <QString>

namespace orsel {

// What the share page hands back to be saved: the trimmed text, the chosen space and the schedule.
struct SharedMemoResult {
    QString content;
    QString spaceId;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
};

}  // namespace orsel

Q_DECLARE_METATYPE(orsel::SharedMemoResult)
