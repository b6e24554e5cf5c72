#pragma once

#include "features/memos/presentation/sheets/report_draft.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace orsel {

// What the report sheet is opened with.
struct ReportSheetOptions {
    QString title;  // shown at the top of the sheet

    // Reporting a memo (the detail page) and reporting a member (the space tab).
    [[nodiscard]] static ReportSheetOptions memo() { return {QStringLiteral("이 메모 신고")}; }
    [[nodiscard]] static ReportSheetOptions member() { return {QStringLiteral("사용자 신고")}; }
};

// Opens the report sheet over context's window. Answers the draft when "신고" was pressed, nothing
// when the sheet was cancelled or dismissed. The sheet sends nothing: the caller reports the
// draft through its own callback and shows the outcome.
QCoro::Task<std::optional<ReportDraft>> showReportSheet(QWidget* context, ReportSheetOptions options);

}  // namespace orsel
