/*
 * Maps each report reason to two texts, the fixed value for the backend and the Korean label for
 * people, and lists the reasons for a chooser. The two must stay separate: a label may be reworded
 * freely, but the value is part of the call.
 */
#include "features/moderation/domain/moderation_report_reason.h"

namespace orsel {

QString moderationReportReasonRpcValue(ModerationReportReason reason)
{
    switch (reason) {
    case ModerationReportReason::inappropriate:
        return QStringLiteral("inappropriate");
    case ModerationReportReason::harassment:
        return QStringLiteral("harassment");
    case ModerationReportReason::illegal:
        return QStringLiteral("illegal");
    // Leaves the switch for the final return, which also catches a number outside the enum.
    case ModerationReportReason::other:
        break;
    }
    return QStringLiteral("other");
}

QString moderationReportReasonLabel(ModerationReportReason reason)
{
    switch (reason) {
    case ModerationReportReason::inappropriate:
        return QStringLiteral("불쾌하거나 부적절한 내용");
    case ModerationReportReason::harassment:
        return QStringLiteral("괴롭힘 또는 위협");
    case ModerationReportReason::illegal:
        return QStringLiteral("불법 정보 또는 행위");
    case ModerationReportReason::other:
        break;
    }
    return QStringLiteral("기타");
}

QList<ModerationReportReason> moderationReportReasons()
{
    return {ModerationReportReason::inappropriate, ModerationReportReason::harassment, ModerationReportReason::illegal,
            ModerationReportReason::other};
}

}  // namespace orsel
