/*
 * Opens the report sheet with its memo options, waits for the draft and binds it to the memo id,
 * passing an empty result on as nullopt.
 */
#include "features/memos/presentation/detail/memo_report_request.h"

#include "features/memos/presentation/sheets/report_sheet.h"

namespace orsel {

QCoro::Task<std::optional<MemoReport>> askMemoReport(QWidget* context, QString memoId)
{
    ReportSheetOptions options = ReportSheetOptions::memo();
    const std::optional<ReportDraft> draft = co_await showReportSheet(context, std::move(options));
    if (!draft)
        co_return std::nullopt;
    co_return draft->toMemoReport(std::move(memoId));
}

}  // namespace orsel
