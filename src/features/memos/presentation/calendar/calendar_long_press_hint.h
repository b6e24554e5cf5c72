#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace orsel {

class MessageBarModel;
class PreferenceStore;

// The one-time hint of the calendar tab that days can be long-pressed to date a new memo. The
// preference is one per preference store, not per user; whether it was looked up is kept per
// store for the life of the process, so the look-up runs once, whichever page or space shows the
// tab.
class CalendarLongPressHint final {
public:
    static constexpr auto kPreferenceKey = "memo_calendar.long_press_date_hint_shown.v1";
    static constexpr auto kFailurePrefix = "Failed to persist the calendar hint: ";
    static constexpr int kDurationMs = 4000;

    [[nodiscard]] static QString text();

    // True the first time it is asked for preferences (none counts as one store) in this process.
    [[nodiscard]] static bool claimCheck(const std::shared_ptr<PreferenceStore>& preferences);

    // Shows the hint on the message bars while tab is shown, unless the preference says it was
    // shown. The preference is written before the hint shows, so a store that cannot keep it never
    // shows it; such failures end the task with the store's error.
    static QCoro::Task<> showOnce(std::shared_ptr<PreferenceStore> preferences, QPointer<QWidget> tab,
                                  std::function<MessageBarModel*()> messageBars);
};

}  // namespace orsel
