#pragma once

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace orsel {

// How the debug line of a backend row that is left out begins; the row's id follows.
inline const QString kSkippedMemo = QStringLiteral("Skipped a backend memo row: id=");
inline const QString kSkippedReceipt = QStringLiteral("Skipped a backend receipt: memo=");

// A memo row as the backend delivered it, by realtime event or catch-up page.
struct RemoteMemoRow {
    QString id;
    QString spaceId;
    QString authorId;
    QString content;
    OptionalDateTime createdAt;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    OptionalDateTime doneAt;
    std::optional<QString> doneBy;
    OptionalDateTime deletedAt;
    // The backend's update time; also the catch-up cursor.
    OptionalDateTime updatedAt;
    // The checklist's objects as UTF-8 JSON text, written once as the row is read: a merge stores
    // them as they are, and a page held as thousands of small JSON values costs more to copy and
    // to free than to store.
    QByteArray itemsJson = QByteArrayLiteral("[]");
    // Photo objects as the backend keeps them, prepared for display.
    std::vector<Json> attachments;
    double sortOrder = 0.0;
    OptionalDateTime activityAt;
    std::optional<QString> activityBy;
    std::optional<QString> activityId;
};

// A "seen" receipt as the backend delivered it; the backend sends those of every member.
struct RemoteMemoReceiptRow {
    QString memoId;
    QString spaceId;
    QString userId;
    OptionalDateTime seenAt;
    OptionalDateTime updatedAt;
};

}  // namespace orsel
