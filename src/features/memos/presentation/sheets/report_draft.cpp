#include "features/memos/presentation/sheets/report_draft.h"

namespace orsel {

MemoReport ReportDraft::toMemoReport(QString memoId) const
{
    return MemoReport{details, std::move(memoId), reason};
}

UserReport ReportDraft::toUserReport(QString spaceId, QString userId) const
{
    return UserReport{details, reason, std::move(spaceId), std::move(userId)};
}

std::optional<ReportDraft> reportDraftFor(std::optional<ModerationReportReason> reason, const QString& details)
{
    if (!reason)
        return std::nullopt;
    const QString trimmed = details.trimmed();
    return ReportDraft{*reason, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed)};
}

}  // namespace orsel
