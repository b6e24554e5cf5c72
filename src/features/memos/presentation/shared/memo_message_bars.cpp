/*
 * Builds the message bars of the memo screens, fixing the text, duration in milliseconds and
 * placement for each event, so a caller only picks the event and shows the result. All of them
 * pass through one helper that leaves the bar without an action; memoCompleted then adds its own.
 */
#include "features/memos/presentation/shared/memo_message_bars.h"

#include "core/util/app_failure.h"

namespace orsel::memo_bars {
namespace {

using Placement = MessageBarModel::Placement;

MemoMessageBar bar(QString text, int durationMs, Placement placement)
{
    return MemoMessageBar{MessageBarEntry{std::move(text), durationMs, QString(), nullptr}, placement};
}

}  // namespace

MemoMessageBar operationFailed(const QString& errorText)
{
    return bar(QStringLiteral("처리하지 못했습니다: ") + errorText, 4000, Placement::replaceCurrent);
}

MemoMessageBar operationFailed(const std::exception& error)
{
    return operationFailed(describeError(error));
}

MemoMessageBar memoCompleted(std::function<void()> undo)
{
    MemoMessageBar result = bar(QStringLiteral("메모를 완료했습니다."), 4000, Placement::replaceCurrent);
    result.entry.actionLabel = QStringLiteral("실행 취소");
    // The callback is stored here, not run, so whatever it captures must stay usable for as long
    // as the bar can be pressed.
    result.entry.action = std::move(undo);
    return result;
}

MemoMessageBar memosDeleted(int deleted)
{
    return bar(QStringLiteral("메모 %1개를 삭제했습니다.").arg(deleted), 3000, Placement::replaceCurrent);
}

MemoMessageBar memosPartlyDeleted(int deleted, int failed)
{
    // Each arg call fills the lowest place left, so the order matters: 3 deleted and 2 failed read
    // "메모 3개를 삭제하고 2개는".
    return bar(QStringLiteral("메모 %1개를 삭제하고 %2개는 처리하지 못했습니다.").arg(deleted).arg(failed), 3000,
               Placement::replaceCurrent);
}

MemoMessageBar orderNotSaved()
{
    return bar(QStringLiteral("메모 순서를 저장하지 못했습니다."), 4000, Placement::queue);
}

MemoMessageBar linkNotOpened()
{
    return bar(QStringLiteral("링크를 열 수 없습니다."), 3000, Placement::replaceCurrent);
}

MemoMessageBar servicePageNotOpened()
{
    return bar(QStringLiteral("페이지를 열지 못했습니다. 잠시 후 다시 시도해주세요."), 4000, Placement::queue);
}

}  // namespace orsel::memo_bars
