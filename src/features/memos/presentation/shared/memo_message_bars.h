#pragma once

#include "core/presentation/message_bar_model.h"

#include <QString>

#include <exception>
#include <functional>

namespace orsel {

// A message bar of the memo screens with the way it meets the bar already shown.
struct MemoMessageBar {
    MessageBarEntry entry;
    MessageBarModel::Placement placement = MessageBarModel::Placement::replaceCurrent;

    int showOn(MessageBarModel& model) const { return model.show(entry, placement); }
};

// The messages of the inbox and its screens, each with its duration, action and placement.
namespace memo_bars {
[[nodiscard]] MemoMessageBar operationFailed(const QString& errorText);
[[nodiscard]] MemoMessageBar operationFailed(const std::exception& error);
[[nodiscard]] MemoMessageBar memoCompleted(std::function<void()> undo);
[[nodiscard]] MemoMessageBar memosDeleted(int deleted);
[[nodiscard]] MemoMessageBar memosPartlyDeleted(int deleted, int failed);
[[nodiscard]] MemoMessageBar orderNotSaved();
[[nodiscard]] MemoMessageBar linkNotOpened();
[[nodiscard]] MemoMessageBar servicePageNotOpened();
}  // namespace memo_bars

}  // namespace orsel
