/*
 * Turns the sheet's raw input into a draft and a draft into either kind of report. Length and fit
 * both count grapheme clusters, so the counter and the input agree on what one character is.
 */
#include "features/memos/presentation/sheets/report_draft.h"

#include <QTextBoundaryFinder>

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
    // Details of nothing but whitespace become none.
    return ReportDraft{*reason, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed)};
}

int reportDetailsLength(const QString& details)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, details);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString reportDetailsFit(const QString& details, qsizetype from, qsizetype to, const QString& inserted)
{
    // With 498 characters and 1 of them replaced, 497 are kept and 3 fit, so an insertion of 5
    // yields its first 3.
    const QString kept = details.left(from) + details.mid(to);
    const int room = kReportDetailsMaxLength - reportDetailsLength(kept);
    if (room <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, inserted);
    qsizetype end = 0;
    for (int taken = 0; taken < room; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        // Moves only to whole grapheme boundaries, so the cut never splits an emoji.
        end = next;
    }
    return inserted.left(end);
}

}  // namespace orsel
