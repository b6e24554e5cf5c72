#pragma once

#include "features/moderation/domain/moderation_repository.h"
#include "features/moderation/domain/moderation_report_reason.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace orsel {

// What the report sheet closes with: the chosen reason and the details the user added, trimmed,
// or none when they were empty.
struct ReportDraft {
    ModerationReportReason reason = ModerationReportReason::other;
    std::optional<QString> details;

    [[nodiscard]] MemoReport toMemoReport(QString memoId) const;
    [[nodiscard]] UserReport toUserReport(QString spaceId, QString userId) const;
};

// The details a report may carry, in characters as the user sees them (an emoji with its
// modifiers is one).
inline constexpr int kReportDetailsMaxLength = 500;

[[nodiscard]] int reportDetailsLength(const QString& details);
// The part of inserted that fits when it replaces [from, to) of details: its first characters, as
// many as the limit leaves room for.
[[nodiscard]] QString reportDetailsFit(const QString& details, qsizetype from, qsizetype to, const QString& inserted);

// The draft the sheet submits for its current input: none until a reason is chosen.
[[nodiscard]] std::optional<ReportDraft> reportDraftFor(std::optional<ModerationReportReason> reason,
                                                        const QString& details);

}  // namespace orsel

Q_DECLARE_METATYPE(orsel::ReportDraft)
