/*
 * Drives the calendar tab of the inbox page through its widgets, in a shown window with in-memory
 * memos and a clock fixed to one day. Each test builds a CalendarFixture, finds widgets by object
 * name, clicks or presses them, and compares the lists, counts, dates and message bar that result.
 * The memos come from dueMemo(), the preferences from small stores that remember, refuse writes or
 * keep a real file. Where a change arrives through the event loop, the tests wait with QTRY macros
 * or settle() before they compare.
 */
#include "core/async/after_next_frame.h"
#include "await_task.h"
#include "core/calendar/date_utils.h"
#include "core/platform/fake_platform.h"
#include "core/platform/preference_store_file.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/root_stack.h"
#include "features/auth/failing_preference_store.h"
#include "features/memos/application/memo_controller.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/calendar/calendar_date_heading.h"
#include "features/memos/presentation/calendar/calendar_long_press_hint.h"
#include "features/memos/presentation/calendar/calendar_view_switch.h"
#include "features/memos/presentation/calendar/memo_calendar_tab.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/inbox/memo_inbox_screens.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/month/orsel_month_calendar.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/presentation/row/memo_row_checkbox.h"
#include "features/memos/presentation/shared/centered_empty_message.h"
#include "screens_fake_picker.h"

#include <QPointer>
#include <QLayout>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Thursday 24 September 2026, in the middle of the Chuseok holidays.
DateTime today()
{
    // The clock reads 10:00, while the tests expect focusedDate() to equal local(2026, 9, 24)
    // without an hour.
    return DateTime::local(2026, 9, 24, 10);
}

// An open memo by another member, due on the given day (kept as the backend store keeps due dates:
// UTC midnight of the day), created seconds after the fixture time.
MemoPtr dueMemo(const QString& id, OptionalDateTime dueDay, qint64 createdLater = 0, bool done = false)
{
    // sortOrder and activityAt keep the same value for each memo built here, so an expected
    // newest-first order rests on createdAt.
    MemoFields fields = openMemoFields(id);
    fields.content = QStringLiteral("메모 ") + id;
    fields.createdAt = fixtureTime(createdLater);
    // The caller passes a local day and the memo holds midnight UTC of that same calendar day.
    // Without a day the memo is undated and belongs in neither calendar view.
    fields.dueOn = dueDay ? std::optional(utcMidnightOf(*dueDay)) : std::nullopt;
    // Completion falls one second after creation, so the two times stay in order whatever
    // createdLater is. doneBy stays empty.
    if (done)
        fields.doneAt = fixtureTime(createdLater + 1);
    return Memo::create(std::move(fields));
}

// Preferences kept in memory; with failWrites every write fails, as on a read-only disk.
class MemoryPreferences final : public AsyncPreferences {
public:
    QHash<QString, bool> values;
    bool failWrites = false;

    // Strings are not kept: a read finds nothing, and setString() merely passes through write() so
    // that it can fail like the others.
    QCoro::Task<std::optional<QString>> getString(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<bool>> getBool(QString key) override
    {
        // A missing key gives nullopt, which a caller can tell from a stored false.
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> setString(QString, QString) override { co_await write(); }
    QCoro::Task<> setBool(QString key, bool value) override
    {
        // The write check comes first: when it throws, the line after it is not reached and values
        // stays as it was.
        co_await write();
        values.insert(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await write();
        values.remove(key);
    }

private:
    // The shared failure point of the three writing methods. The exception is kept in the returned
    // task and comes out at the caller's co_await.
    QCoro::Task<> write() const
    {
        if (failWrites)
            throw PreferenceStoreFailure(QStringLiteral("read-only disk"));
        // This co_return is what makes the function a coroutine; without it there would be no task
        // to return.
        co_return;
    }
};

// Offers its values through async() alone; whoever awaits cache() gets a failure instead of a
// second view of the same data.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    // Each async() call returns this same object, so a test can seed values or set failWrites
    // before handing the store over, and the page sees it.
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();

    QCoro::Task<std::shared_ptr<PreferenceCache>> cache() override
    {
        // The co_return below is not reached, but it makes this a coroutine, so the exception
        // comes out when the task is awaited and not at the call itself.
        throw PreferenceStoreFailure(QStringLiteral("not kept in this form"));
        co_return std::shared_ptr<PreferenceCache>();
    }
    std::shared_ptr<AsyncPreferences> async() override { return preferences; }
};

// A store that says the hint was shown in an earlier run.
std::shared_ptr<PreferenceStore> hintAlreadyShown()
{
    auto store = std::make_shared<MemoryPreferenceStore>();
    // Seeds the same key constant that the hint test reads back, so the two cannot drift apart.
    store->preferences->values.insert(QString::fromLatin1(CalendarLongPressHint::kPreferenceKey), true);
    return store;
}

// Reads still succeed and find nothing, so a caller gets past the read and meets the failure when
// it writes.
std::shared_ptr<PreferenceStore> readOnlyStore()
{
    auto store = std::make_shared<MemoryPreferenceStore>();
    store->preferences->failWrites = true;
    return store;
}

// The inbox page over an in-memory store, opened on the calendar tab of a shown window.
struct CalendarFixture {
    // The page receives raw pointers to the lifecycle, timers, picker and store. They are declared
    // before the window and are therefore destroyed after it; keep that order when adding members.
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    ScreensFakePicker picker;
    MemoController store;
    QWidget window;
    RootStack* stack = new RootStack;
    QPointer<MemoInboxPage> page;

    // By default the long-press hint counts as shown, so its bar does not get in the way of tests
    // about other things. The hint tests pass their own store.
    explicit CalendarFixture(QList<MemoPtr> memos, std::shared_ptr<PreferenceStore> preferences = hintAlreadyShown())
        : store(std::move(memos), [] { return today(); })
    {
        // Set before the page is built, so that the page finds the app in the foreground from the
        // start.
        lifecycle.current = AppLifecycleState::resumed;
        MemoInboxPageConfig config;
        config.store = &store;
        config.attachmentPicker = &picker;
        config.ports.lifecycle = &lifecycle;
        config.ports.timers = &timers;
        config.ports.clock = [] { return today(); };
        config.ports.makeShareReceiver = FakeShareReceiver::maker();
        config.initialTabIndex = InboxTabs::calendar;
        config.preferences = std::move(preferences);
        page = new MemoInboxPage(std::move(config));
        showAsFirstRoute(window, stack, page, QSize(420, 1100));
        // The tests click widgets and read isVisible(), which is true just for widgets inside a
        // shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    MemoInboxScreens* screens() const { return page->findChild<MemoInboxScreens*>(); }
    MemoCalendarTab* tab() const { return screens()->calendarTab(); }
    // Returns the first match below the page, or null if no widget has that name or the match is
    // not a T.
    template <typename T = QWidget> T* find(const QString& key) const { return page->findChild<T*>(key); }
    void click(QWidget* widget) const
    {
        // A wrong key ends as a failed check here and not as a null dereference on the next line.
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Shows another tab and lets the tab it replaced go, so that lookups find only the new one.
    void showTab(int index) const
    {
        click(find(QStringLiteral("bottomDestination-%1").arg(index)));
        // A widget given to deleteLater() normally goes once control is back in the event loop.
        // Sending the pending DeferredDelete events, for all receivers, destroys it within this
        // call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList ids(const MemoListView* list) const
    {
        QStringList result;
        // Reads the memos the list was configured with, in their order, not the row widgets made
        // from them.
        for (const MemoPtr& memo : list->config().memos)
            result.append(memo->id());
        return result;
    }
    QStringList dayListIds() const { return ids(find<MemoListView>("calendarDayMemoList")); }
    CalendarDateHeading* dayHeading() const { return find<CalendarDateHeading>("calendarDayHeading"); }
    // The list view's days, top to bottom, as "<Y>-<M>-<D> (<heading count>): <memo ids>".
    QStringList listGroups() const
    {
        QStringList result;
        // Headings and memo lists are siblings in this one column, so their order in the layout
        // tells which list belongs to which heading.
        QLayout* column = find<QScrollArea>("calendarListScroll")->widget()->layout();
        for (int i = 0; i < column->count(); ++i) {
            QWidget* piece = column->itemAt(i)->widget();
            // Spacers have no widget, and hidden pieces do not count. isVisibleTo() asks whether a
            // piece would show along with the page, so scrolling it out of view makes no
            // difference.
            if (!piece || !piece->isVisibleTo(page))
                continue;
            // section('-', 1) keeps all that follows the first dash, so a name ending in
            // "-2026-9-24" yields "2026-9-24". A list is added to the last entry, so a visible
            // heading must come before it; last() must not be called on an empty result.
            if (auto* heading = qobject_cast<CalendarDateHeading*>(piece))
                result.append(piece->objectName().section('-', 1) + " (" + heading->countText() + "):");
            else if (auto* list = qobject_cast<MemoListView*>(piece))
                result.last() += ' ' + ids(list).join(',');
        }
        return result;
    }
    const MessageBarEntry* currentBar() const { return page->messageBars()->current(); }
    // Runs the event loop until every frame callback queued so far has run.
    void settle() const
    {
        // Needed before checking that no bar appears: an absence gives nothing to wait for, so the
        // check has to come after the point at which a bar would have been shown.
        bool passed = false;
        afterNextFrame(page, [&passed] { passed = true; });
        QTRY_VERIFY(passed);
    }
};

QList<MemoPtr> mixedMemos()
{
    // One memo for each case: two open ones on the 24th, given oldest first, one undated, one
    // finished on the 24th and one on the 20th. The views should therefore count two on the 24th
    // and one on the 20th.
    return {dueMemo("older", DateTime::local(2026, 9, 24), 0), dueMemo("undated", std::nullopt, 5),
            dueMemo("newer", DateTime::local(2026, 9, 24), 60),
            dueMemo("finished", DateTime::local(2026, 9, 24), 90, true),
            dueMemo("early", DateTime::local(2026, 9, 20), 30)};
}

}  // namespace

// Qt Test runs each slot as a test; a slot whose name ends in _data supplies the rows for the slot
// it is named after.
class TestMemoCalendarTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothViewsShowOpenDatedMemosByDayNewestFirst();
    void completingFromTheDayListLowersItsCount();
    void emptyViewsSayWhatIsMissing();
    void pagingKeepsTheFocusedDayAndLeavingStartsAgain();
    void longPressDatesTheSharedComposerAndDropsItsReminder();
    void hintShowsOncePerPreferenceStore();
    void hintStaysHiddenWhenThePreferenceFails_data();
    void hintStaysHiddenWhenThePreferenceFails();
    void lowWindowScrollsTheHeaderWithTheView_data();
    void lowWindowScrollsTheHeaderWithTheView();
};

void TestMemoCalendarTab::bothViewsShowOpenDatedMemosByDayNewestFirst()
{
    CalendarFixture f(mixedMemos());
    QVERIFY(f.tab());
    QVERIFY(f.find("calendarMonthScroll")->isVisible());
    // "newer" was created 60 seconds after the fixture time and "older" at it, so the given order
    // is reversed. "finished" is due the same day but is left out.
    QCOMPARE(f.dayListIds(), (QStringList{"newer", "older"}));
    QCOMPARE(f.dayHeading()->dateText(), QStringLiteral("2026년 9월 24일 목요일"));
    QCOMPARE(f.dayHeading()->countText(), QStringLiteral("2"));
    const QMap<DateTime, int> counts = f.tab()->monthCalendar()->state().memoCounts;
    // Keys are local days although the memos hold UTC midnights; a conversion that shifted the day
    // would put a count under a neighbouring key.
    QCOMPARE(counts, (QMap<DateTime, int>{{DateTime::local(2026, 9, 20), 1}, {DateTime::local(2026, 9, 24), 2}}));

    f.click(f.find("calendarListViewButton"));
    QVERIFY(f.find("calendarListScroll")->isVisible());
    QVERIFY(!f.find("calendarMonthScroll")->isVisible());
    QVERIFY(f.find<CalendarViewButton>("calendarListViewButton")->isSelected());
    // Days run forward, the 20th before the 24th, while the memos within a day run from newest to
    // oldest.
    QCOMPARE(f.listGroups(), (QStringList{"2026-9-20 (1): early", "2026-9-24 (2): newer,older"}));
    QVERIFY(f.find<MemoListView>("calendarListMemos-2026-9-24")->config().compactRows);
    QVERIFY(!f.find("calendarListEmpty")->isVisible());
}

void TestMemoCalendarTab::completingFromTheDayListLowersItsCount()
{
    CalendarFixture f(mixedMemos());
    QWidget* box = f.find("memoCheckAlignment-newer");
    QVERIFY(box);
    f.click(box->findChild<MemoRowCheckbox*>());
    // Completing takes effect through the event loop, hence the wait. The heading and the month
    // count are then compared without waiting, so they have to change together with the list.
    QTRY_COMPARE(f.dayListIds(), QStringList{"older"});
    QCOMPARE(f.dayHeading()->countText(), QStringLiteral("1"));
    QCOMPARE(f.tab()->monthCalendar()->state().memoCounts.value(DateTime::local(2026, 9, 24)), 1);
}

void TestMemoCalendarTab::emptyViewsSayWhatIsMissing()
{
    // Both memos are left out for different reasons: one has no day, the other lies on the focused
    // day but is done.
    CalendarFixture f({dueMemo("undated", std::nullopt), dueMemo("finished", DateTime::local(2026, 9, 24), 0, true)});
    QVERIFY(f.find("calendarTabMonth")->isVisible());
    QCOMPARE(f.dayHeading()->countText(), QStringLiteral("0"));
    auto* dayEmpty = f.find<CenteredEmptyMessage>("calendarDayEmpty");
    QVERIFY(dayEmpty->isVisible());
    QCOMPARE(dayEmpty->message(), QStringLiteral("이 날짜에 남은 메모가 없습니다."));
    // The list is looked up and dereferenced, so an empty day must hide it and not remove it.
    QVERIFY(!f.find("calendarDayMemoList")->isVisible());

    f.click(f.find("calendarListViewButton"));
    auto* listEmpty = f.find<CenteredEmptyMessage>("calendarListEmpty");
    QVERIFY(listEmpty->isVisible());
    QCOMPARE(listEmpty->message(), QStringLiteral("날짜가 지정된 메모가 없습니다."));
    // No visible heading may remain either, since a heading alone would already add an entry.
    QVERIFY(f.listGroups().isEmpty());
}

void TestMemoCalendarTab::pagingKeepsTheFocusedDayAndLeavingStartsAgain()
{
    CalendarFixture f(mixedMemos());
    f.click(f.find("nextCalendarMonth"));
    // Paging moves the visible month alone: the focused day stays in September, and the day list
    // below still belongs to it.
    QCOMPARE(f.tab()->visibleMonth(), DateTime::local(2026, 10, 1));
    QCOMPARE(f.tab()->focusedDate(), DateTime::local(2026, 9, 24));
    QCOMPARE(f.dayListIds(), (QStringList{"newer", "older"}));

    // October's grid ends with the first week of November.
    f.click(f.find("calendarDay-2026-11-1"));
    QCOMPARE(f.tab()->focusedDate(), DateTime::local(2026, 11, 1));
    // Choosing a day outside the visible month also turns the calendar to that day's month, here
    // from October to November.
    QCOMPARE(f.tab()->visibleMonth(), DateTime::local(2026, 11, 1));
    QVERIFY(f.dayListIds().isEmpty());
    // Leaves the tab in list mode, with another day and month, so that all three values checked at
    // the end differ from a new tab's.
    f.click(f.find("calendarListViewButton"));

    f.showTab(InboxTabs::done);
    // Waits until the old tab is gone; otherwise the checks below could read its state instead of
    // a new one's.
    QTRY_VERIFY(!f.screens()->calendarTab());
    f.showTab(InboxTabs::calendar);
    QVERIFY(f.tab());
    QCOMPARE(f.tab()->focusedDate(), DateTime::local(2026, 9, 24));
    QCOMPARE(f.tab()->visibleMonth(), DateTime::local(2026, 9, 1));
    QCOMPARE(f.tab()->viewMode(), CalendarViewMode::calendar);
}

void TestMemoCalendarTab::longPressDatesTheSharedComposerAndDropsItsReminder()
{
    CalendarFixture f(mixedMemos());
    f.showTab(InboxTabs::inbox);
    // Typed Korean arrives through the input method; keyClicks knows only Latin keys.
    f.find<MemoComposerEdit>("memoInput")->insertPlainText(QStringLiteral("추석 선물 🎁"));
    // Gives the draft a date and a 07:00 reminder, so that the long press has a date to replace
    // and a reminder to drop.
    f.page->setMemoDraft(
        f.page->memoDraft()->withSchedule(MemoSchedule{DateTime::local(2026, 9, 25), DateTime::local(2026, 9, 25, 7)}));
    f.showTab(InboxTabs::calendar);
    // The text typed on the inbox tab has to appear in the calendar's composer, as both edit the
    // page's one draft.
    QCOMPARE(f.find<MemoComposerEdit>("memoInput")->toPlainText(), QStringLiteral("추석 선물 🎁"));
    QVERIFY(f.find("calendarInputDate-2026-9-25")->isVisible());

    // A day of the next month, shown at the end of September's grid.
    QWidget* day = f.find("calendarDay-2026-10-2");
    QVERIFY(day);
    // The button stays down while the wait below runs the event loop, which lets the long press
    // come due.
    QTest::mousePress(day, Qt::LeftButton, {}, day->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(f.page->memoDraft()->dueOn().has_value() &&
                                 isSameDate(*f.page->memoDraft()->dueOn(), DateTime::local(2026, 10, 2)),
                             10000);
    // The long press turns the calendar to October, so the cell is found by name again and not
    // through the earlier pointer.
    QTest::mouseRelease(f.find("calendarDay-2026-10-2"), Qt::LeftButton);
    QVERIFY(!f.page->memoDraft()->remindAt());
    QCOMPARE(f.tab()->focusedDate(), DateTime::local(2026, 10, 2));
    QCOMPARE(f.tab()->visibleMonth(), DateTime::local(2026, 10, 1));
    QVERIFY(f.find("calendarInputDate-2026-10-2")->isVisible());
    QVERIFY(f.currentBar());
    QCOMPARE(f.currentBar()->text, QStringLiteral("10월 2일로 지정했어요."));
    QCOMPARE(f.currentBar()->durationMs, 2000);
    QTRY_VERIFY(f.tab()->composer()->edit()->hasFocus());

    f.click(f.find("addMemoButton"));
    // Five memos from mixedMemos() and the new one.
    QTRY_COMPARE(f.store.memos().size(), 6);
    // Accepts the new memo at either end of the store, so the test does not depend on where the
    // store inserts it.
    const MemoPtr added = f.store.memos().first()->content() == QStringLiteral("추석 선물 🎁") ? f.store.memos().first()
                                                                                              : f.store.memos().last();
    QCOMPARE(added->content(), QStringLiteral("추석 선물 🎁"));
    QVERIFY(added->dueOn() && isSameDate(*added->dueOn(), DateTime::local(2026, 10, 2)));
    QVERIFY(!added->remindAt());
    // No other memo is due on 2 October, so the focused day's list holds just this one.
    QTRY_COMPARE(f.dayListIds(), QStringList{added->id()});
}

void TestMemoCalendarTab::hintShowsOncePerPreferenceStore()
{
    QTemporaryDir folder;
    // Kept in a variable so that the stored flag can be read back through the same store the page
    // uses.
    auto preferences = std::make_shared<PreferenceStoreFile>(folder.path());
    {
        CalendarFixture f({}, preferences);
        QTRY_VERIFY(f.currentBar());
        QCOMPARE(f.currentBar()->text, QStringLiteral("날짜를 길게 누르면 그 날짜로 메모를 작성할 수 있어요."));
        QCOMPARE(f.currentBar()->durationMs, 4000);
        const std::optional<bool> stored =
            awaitTask(preferences->async()->getBool(QString::fromLatin1(CalendarLongPressHint::kPreferenceKey)));
        QCOMPARE(stored, std::optional(true));

        // With the first bar gone, any bar found after returning to the tab would be a second
        // showing.
        f.page->messageBars()->clear();
        f.showTab(InboxTabs::inbox);
        f.showTab(InboxTabs::calendar);
        f.settle();
        QVERIFY(!f.currentBar());
    }
    {
        // A later run over the same file: the preference says it was shown.
        CalendarFixture later({}, std::make_shared<PreferenceStoreFile>(folder.path()));
        later.settle();
        QVERIFY(!later.currentBar());
    }
    // An empty folder brings the hint back within the same process, so the memory of it belongs to
    // the store and not to a global flag.
    QTemporaryDir otherFolder;
    CalendarFixture fresh({}, std::make_shared<PreferenceStoreFile>(otherFolder.path()));
    QTRY_VERIFY(fresh.currentBar());
    QCOMPARE(fresh.currentBar()->text, CalendarLongPressHint::text());
}

void TestMemoCalendarTab::hintStaysHiddenWhenThePreferenceFails_data()
{
    QTest::addColumn<std::shared_ptr<PreferenceStore>>("preferences");
    QTest::addColumn<QString>("error");
    // The three rows stop at successive points: no store to ask, a read that throws, and a write
    // that throws after the read found nothing.
    QTest::newRow("no store") << std::shared_ptr<PreferenceStore>() << "no preference store";
    // The value must have exactly the column's type, so the pointer is converted to the base class
    // here.
    QTest::newRow("read fails") << std::shared_ptr<PreferenceStore>(std::make_shared<FailingPreferenceStore>())
                                << "disk unavailable";
    QTest::newRow("write fails") << readOnlyStore() << "read-only disk";
}

void TestMemoCalendarTab::hintStaysHiddenWhenThePreferenceFails()
{
    QFETCH(std::shared_ptr<PreferenceStore>, preferences);
    QFETCH(QString, error);
    // Registered before the page exists, because the message may come while it starts. Qt Test
    // also fails the test if the message does not come, so this checks the logged reason too.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString::fromLatin1(CalendarLongPressHint::kFailurePrefix) + error));
    CalendarFixture f({}, preferences);
    f.settle();
    QVERIFY(!f.currentBar());
}

void TestMemoCalendarTab::lowWindowScrollsTheHeaderWithTheView_data()
{
    // Window heights; the tab gets what the app bar, the bottom navigation and the inset leave.
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("todayLine");
    QTest::addColumn<bool>("headerScrolls");
    // The layout gives way in two steps as height shrinks: at 470 the today line goes, and at 214
    // the header also moves into the scrolled area.
    QTest::newRow("usual window") << 720 << true << false;
    QTest::newRow("low window") << 470 << false << false;
    QTest::newRow("smallest window under its title bar") << 214 << false << true;
}

void TestMemoCalendarTab::lowWindowScrollsTheHeaderWithTheView()
{
    QFETCH(int, height);
    QFETCH(bool, todayLine);
    QFETCH(bool, headerScrolls);
    CalendarFixture f(mixedMemos());
    // hasFocus() is true just in an active window, and the end of this test depends on it.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.window.resize(420, height);
    // This pointer is used to the end, across both views and sizes, so the same editor has to be
    // moved between parents and not rebuilt.
    QWidget* edit = f.find("memoInput");
    // The editor stands for the whole header: if it lies inside the scroll area's content, the
    // header scrolls with the view.
    QTRY_COMPARE(f.find<QScrollArea>("calendarMonthScroll")->widget()->isAncestorOf(edit), headerScrolls);
    QCOMPARE(f.find("todayLine")->isVisible(), todayLine);
    // With the header outside, at least 160 pixels must remain for the month. Once the header
    // scrolls along, any height will do.
    QTRY_VERIFY(f.find("calendarMonthScroll")->height() >= (headerScrolls ? 0 : 160));

    // The other view takes the header along; typing goes on where it was.
    edit->setFocus();
    qobject_cast<QPlainTextEdit*>(edit)->insertPlainText(QStringLiteral("회의 📎"));
    f.click(f.find("calendarListViewButton"));
    QTRY_COMPARE(f.find<QScrollArea>("calendarListScroll")->widget()->isAncestorOf(edit), headerScrolls);
    QVERIFY(f.find("calendarListViewButton")->isVisible());
    f.click(f.find("calendarMonthViewButton"));
    QTRY_COMPARE(f.find<QScrollArea>("calendarMonthScroll")->widget()->isAncestorOf(edit), headerScrolls);
    // Focus is set while the header is still in its small-window place; growing the window may
    // move the editor to another parent, and the last checks want focus and text kept through
    // that.
    edit->setFocus();
    f.window.resize(420, 1100);
    QTRY_VERIFY(!f.find<QScrollArea>("calendarMonthScroll")->widget()->isAncestorOf(edit));
    QVERIFY(f.find("todayLine")->isVisible());
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(qobject_cast<QPlainTextEdit*>(edit)->toPlainText(), QStringLiteral("회의 📎"));
}

// Supplies main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestMemoCalendarTab)
#include "tst_memo_calendar_tab.moc"
