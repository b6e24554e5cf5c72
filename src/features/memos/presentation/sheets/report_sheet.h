#pragma once

#include "features/memos/presentation/sheets/report_details_input.h"
#include "features/memos/presentation/sheets/report_draft.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace orsel {

class ReportReasonTile;

// What the report sheet is opened with.
struct ReportSheetOptions {
    QString title;  // shown at the top of the sheet

    // Reporting a memo (the detail page) and reporting a member (the space tab).
    [[nodiscard]] static ReportSheetOptions memo() { return {QStringLiteral("이 메모 신고")}; }
    [[nodiscard]] static ReportSheetOptions member() { return {QStringLiteral("사용자 신고")}; }
};

// The bottom sheet in which a memo or a member is reported: one of the four reasons and optional
// details. It sends nothing itself; use it through showReportSheet.
class ReportSheet final : public QWidget {
    Q_OBJECT

public:
    explicit ReportSheet(ReportSheetOptions options, QWidget* parent = nullptr);

    [[nodiscard]] std::optional<ModerationReportReason> selectedReason() const { return m_selectedReason; }
    [[nodiscard]] ReportDetailsInput* detailsInput() const { return m_details; }
    void selectReason(ModerationReportReason reason);
    // Closes with the draft; nothing happens before a reason is chosen.
    void submit();

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // The sheet closed with this draft (also when not shown in an overlay, for tests).
    void submitted(orsel::ReportDraft draft);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBody(const ReportSheetOptions& options);
    QWidget* buildDetails(QWidget* parent);
    QWidget* buildButtons(QWidget* parent);
    void fitDetailsHeight();
    void refresh();

    std::optional<ModerationReportReason> m_selectedReason;
    QWidget* m_body = nullptr;
    QList<ReportReasonTile*> m_tiles;
    ReportDetailsInput* m_details = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_submit = nullptr;
};

// The height the details input gives one of its lines.
[[nodiscard]] int reportDetailsLineHeight(const QFont& font);

// Opens the report sheet over context's window. Answers the draft when "신고" was pressed, nothing
// when the sheet was cancelled or dismissed. The sheet sends nothing: the caller reports the
// draft through its own callback and shows the outcome.
QCoro::Task<std::optional<ReportDraft>> showReportSheet(QWidget* context, ReportSheetOptions options);

}  // namespace orsel
