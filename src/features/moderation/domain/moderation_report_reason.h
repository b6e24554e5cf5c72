#pragma once

#include <QList>
#include <QString>

namespace orsel {

enum class ModerationReportReason { inappropriate, harassment, illegal, other };

// The value sent as "p_reason" (the value name).
[[nodiscard]] QString moderationReportReasonRpcValue(ModerationReportReason reason);
// The label shown in the report sheet.
[[nodiscard]] QString moderationReportReasonLabel(ModerationReportReason reason);
// Every reason in declaration order.
[[nodiscard]] QList<ModerationReportReason> moderationReportReasons();

}  // namespace orsel
