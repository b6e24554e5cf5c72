/*
 * Shows a hint on the message bars and remembers in the preferences that it did. showOnce does not
 * call claimCheck itself, so a caller wanting a single look-up per process asks claimCheck first.
 */
#include "features/memos/presentation/calendar/calendar_long_press_hint.h"

#include "core/platform/preference_store.h"
#include "core/presentation/message_bar_model.h"

#include <set>

namespace orsel {

QString CalendarLongPressHint::text()
{
    return QStringLiteral("날짜를 길게 누르면 그 날짜로 메모를 작성할 수 있어요.");
}

bool CalendarLongPressHint::claimCheck(const std::shared_ptr<PreferenceStore>& preferences)
{
    // Weak owners: a store made later at the address of a released one is still another store.
    static std::set<std::weak_ptr<PreferenceStore>, std::owner_less<std::weak_ptr<PreferenceStore>>> checked;
    return checked.insert(preferences).second;
}

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<> CalendarLongPressHint::showOnce(std::shared_ptr<PreferenceStore> preferences, QPointer<QWidget> tab,
                                              std::function<MessageBarModel*()> messageBars)
{
    if (!preferences)
        throw PreferenceStoreFailure(QStringLiteral("no preference store"));
    const std::shared_ptr<AsyncPreferences> store = preferences->async();
    const QString key = QString::fromLatin1(kPreferenceKey);
    const std::optional<bool> shown = co_await store->getBool(key);
    // A missing preference counts as not shown yet.
    if (shown.value_or(false))
        co_return;
    co_await store->setBool(key, true);
    // Tested after the awaits, since the tab may be hidden or destroyed meanwhile; QPointer then
    // reads as null.
    if (!tab || !tab->isVisible() || !messageBars)
        co_return;
    if (MessageBarModel* bars = messageBars())
        bars->show(MessageBarEntry{text(), kDurationMs, QString(), nullptr},
                   MessageBarModel::Placement::replaceCurrent);
}

}  // namespace orsel
