#include "features/memos/presentation/sheets/report_sheet.h"

namespace orsel {

QCoro::Task<std::optional<ReportDraft>> showReportSheet(QWidget*, ReportSheetOptions)
{
    co_return std::nullopt;
}

}  // namespace orsel
