#pragma once

#include "features/moderation/domain/moderation_repository.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orsel {

// Asks for a report of memoId in the report sheet over context: the report to send, or nothing
// when the sheet was dismissed.
QCoro::Task<std::optional<MemoReport>> askMemoReport(QWidget* context, QString memoId);

}  // namespace orsel
