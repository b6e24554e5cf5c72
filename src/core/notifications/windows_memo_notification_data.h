#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace orsel {

// One memo announced by a toast.
struct WindowsMemoNotificationData {
    QString memoId;
    QString spaceId;
    QString body;

    friend bool operator==(const WindowsMemoNotificationData&, const WindowsMemoNotificationData&) = default;
};

// The announcement of an inserted memo row, or none when the row must raise no toast: it lacks an
// id, a space, an author or text, it is the current user's own memo, or it is deleted.
[[nodiscard]] std::optional<WindowsMemoNotificationData>
windowsMemoNotificationFromRecord(const Json& row, const QString& currentUserId);

// The toast id of a memo: every toast of one memo has the same one, a non-negative 31-bit value.
[[nodiscard]] int windowsNotificationId(const QString& memoId);

}  // namespace orsel
