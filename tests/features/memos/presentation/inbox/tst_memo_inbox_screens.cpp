/*
 * Uses the inbox page as a person would, with clicks, keys and input method events, and checks
 * what reaches the fakes: store calls, discarded photos, launched links, chosen spaces and opened
 * pages. ScreensFixture shows the page in a window with three memos, one of them by another
 * member. Tests find widgets by object name, in the page or in the overlay that holds menus and
 * dialogs. Drawing and sending may happen a turn of the event loop later, so tests wait for a
 * widget before clicking it and for a call before comparing it.
 */
#include "core/calendar/date_utils.h"
#include "await_task.h"
#include "core/platform/fake_platform.h"
#include "core/platform/fake_shell.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/pending_result.h"
#include "core/presentation/root_stack.h"
#include "core/util/app_failure.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/detail/memo_detail_page.h"
#include "features/memos/presentation/inbox/inbox_app_bar.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/inbox/memo_inbox_screens.h"
#include "features/memos/presentation/page/inbox_tabs.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/page/memo_inbox_selection.h"
#include "features/memos/presentation/page/memo_seen_reporter.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/presentation/switcher/space_switcher_menu.h"
#include "screens_fake_memo_store.h"
#include "screens_fake_picker.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

namespace {

// What an input method sends while a syllable is composed: the new pre-edit, and text it commits.
void inputMethod(QWidget* edit, const QString& preedit, const QString& commit = QString())
{
    // One event can do both, as when a finished syllable is committed and the next begins: the
    // committed text goes in first, then the new pre-edit is shown.
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    // Delivered before the function returns, so the edit can be checked right after the call.
    QCoreApplication::sendEvent(edit, &event);
}

MemoPtr memoBy(const QString& id, const QString& authorId, double sortOrder)
{
    MemoFields fields = openMemoFields(id, sortOrder);
    fields.authorId = authorId;
    // The last activity is the author's own. A memo by someone other than "me" therefore comes up
    // as new, as "fresh" does.
    fields.activityBy = authorId;
    fields.content = QStringLiteral("메모 ") + id;
    return Memo::create(std::move(fields));
}

// The page as the first route of a shown window over fakes.
struct ScreensFixture {
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    FakeUrlLauncher launcher;
    ScreensFakePicker picker;
    // Given by falling sort order. Tests rely on these places: first() is "own", at(1) the
    // partner's "fresh", at(2) "mine2".
    ScreensFakeMemoStore store{{memoBy("own", "me", 3), memoBy("fresh", "partner", 2), memoBy("mine2", "me", 1)}};
    QWidget window;
    RootStack* stack = new RootStack;
    QPointer<MemoInboxPage> page;
    QStringList selectedSpaces;
    QList<int> tabChanges;
    // Completed empty, the refresh of the switcher's counts fails.
    PendingResult<QList<MemoSpaceDestination>> refreshed;
    // Raised before the result is looked at, so a failed refresh counts as answered too.
    int refreshesAnswered = 0;

    explicit ScreensFixture(WindowsShell* shell = nullptr, bool withSpaces = false)
    {
        lifecycle.current = AppLifecycleState::resumed;
        MemoInboxPageConfig config;
        config.store = &store;
        config.attachmentPicker = &picker;
        config.windowsShell = shell;
        config.ports.lifecycle = &lifecycle;
        config.ports.timers = &timers;
        config.ports.urlLauncher = &launcher;
        // This clock does not follow the fake timers: running them leaves the page's present where
        // it is.
        config.ports.clock = [] { return fixtureTime(600); };
        config.ports.makeShareReceiver = FakeShareReceiver::maker();
        // This and the callbacks below capture the fixture's address, so the fixture must stay in
        // place as long as the page can call them.
        config.onTabChanged = [this](int index) { tabChanges.append(index); };
        if (withSpaces) {
            config.space.id = QStringLiteral("s1");
            config.space.name = QStringLiteral("우리 집");
            config.space.destinations = {{"s1", "우리 집", 0, false}, {"s2", "회사", 1, false}};
            config.space.onSelectSpace = [this](QString id) { selectedSpaces.append(id); };
            // The coroutine uses its capture again after the wait, so the callback held by the
            // page must live until the refresh is answered.
            config.space.refreshDestinations = [this]() -> QCoro::Task<QList<MemoSpaceDestination>> {
                const auto result = co_await refreshed;
                ++refreshesAnswered;
                if (!result)
                    throw AppFailure(QStringLiteral("연결이 끊겼습니다"));
                co_return *result;
            };
        }
        page = new MemoInboxPage(std::move(config));
        showAsFirstRoute(window, stack, page);
        // Visibility checks and clicks by position mean something once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    MemoInboxScreens* screens() const { return page->findChild<MemoInboxScreens*>(); }
    template <typename T = QWidget> T* find(const QString& key) const { return page->findChild<T*>(key); }
    // Menus, pickers and confirmations are not among the page's children, so find() would miss
    // them.
    template <typename T = QWidget> T* findInOverlay(const QString& key) const
    {
        return stack->overlay()->findChild<T*>(key);
    }
    void click(QWidget* widget) const
    {
        QVERIFY(widget);
        // The middle is worked out from the current size, so the widget must be laid out before
        // the click.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

}  // namespace

class TestMemoInboxScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabChangesResetTheTrackingOnlyWhenComingBack();
    void backRequestEmptiesTheSelection();
    void emphasisedRowIsReportedOnceOnScreen();
    void compactOrUnfocusedWindowReportsNothing();
    void tapInTheCompactWindowLeavesItFirst();
    void openedMemoOffersDeleteToItsAuthor_data();
    void openedMemoOffersDeleteToItsAuthor();
    void memosOfTheOtherListsOpenTheirPage_data();
    void memosOfTheOtherListsOpenTheirPage();
    void enterSendsAndShiftEnterDoesNot();
    void enterThatEndsACompositionSendsNothing_data();
    void enterThatEndsACompositionSendsNothing();
    void actionsCommitTheCompositionFirst_data();
    void actionsCommitTheCompositionFirst();
    void bulkDeleteFromTheSelectionBar();
    void switcherRedrawsWhileOpen_data();
    void switcherRedrawsWhileOpen();
    void linkOpensThroughTheLauncher();
    void reorderModeCanAlwaysBeLeft();
    void removalDuringASendKeepsItsPhotos();
    void removeBadgeTakesItsPhotoOut_data();
    void removeBadgeTakesItsPhotoOut();
    void composerShowsRemindersInLocalTime();
    void rowsBelowTheVisibleAreaWaitUntilScrolledIn();
    void lowWindowScrollsTheComposerWithTheList_data();
    void lowWindowScrollsTheComposerWithTheList();
};

void TestMemoInboxScreens::tabChangesResetTheTrackingOnlyWhenComingBack()
{
    ScreensFixture f;
    // The row's name tells its state: "new-fresh" while emphasised, "active-fresh" once
    // acknowledged.
    QTRY_VERIFY(f.find("new-fresh"));
    f.screens()->seenReporter()->acknowledge(QStringLiteral("fresh"));
    QTRY_VERIFY(f.find("active-fresh"));

    // Choosing the tab that is already open is no return to it, so the acknowledged row must stay
    // plain.
    f.screens()->selectDestination(0);
    QTRY_VERIFY(f.find("active-fresh"));

    f.click(f.find("bottomDestination-2"));
    QTRY_VERIFY(f.find("memoDoneTab"));
    QCOMPARE(f.page->tabIndex(), 2);
    QTRY_VERIFY(!f.find("memoInboxTab"));
    f.click(f.find("bottomDestination-0"));
    QTRY_VERIFY(f.find("memoInboxTab"));
    // Coming back from another tab starts the tracking afresh, so the row is emphasised again
    // although it was acknowledged before.
    QTRY_VERIFY(f.find("new-fresh"));
    // The first 0 is the choice of the tab already open: the callback hears of it even though the
    // tracking is not reset.
    QCOMPARE(f.tabChanges, (QList<int>{0, 2, 0}));
}

void TestMemoInboxScreens::backRequestEmptiesTheSelection()
{
    ScreensFixture f;
    QTRY_VERIFY(f.find("memoListItem-own"));
    f.screens()->selection()->startSelection(*f.store.memos().first());
    QCOMPARE(f.page->selectedMemoIds(), QSet<QString>{"own"});
    QTRY_COMPARE(f.find<QLabel>("memoSelectionCount")->text(), QStringLiteral("1개 선택"));
    QVERIFY(f.find("bottomDestination-0")->isHidden() || !f.find("bottomDestination-0")->isVisible());
    // The request is answered with true because the selection used it up; the page itself stays.
    QVERIFY(f.stack->navigator()->requestBack());
    QVERIFY(f.page);
    QVERIFY(f.page->selectedMemoIds().isEmpty());

    // Another member's memo starts no selection; changing the tab empties one.
    f.screens()->selection()->startSelection(*f.store.memos().at(1));
    QVERIFY(f.page->selectedMemoIds().isEmpty());
    // Selects again, so that the tab change below has something to empty.
    f.screens()->selection()->startSelection(*f.store.memos().first());
    f.screens()->selectDestination(2);
    QVERIFY(f.page->selectedMemoIds().isEmpty());
}

void TestMemoInboxScreens::emphasisedRowIsReportedOnceOnScreen()
{
    ScreensFixture f;
    QTRY_COMPARE(f.store.calls.count("markSeen fresh"), 1);
    // Further redraws do not report it again.
    f.store.setMemos(f.store.memos());
    QTest::qWait(30);
    QCOMPARE(f.store.calls.count("markSeen fresh"), 1);
    // The user's own memo is not new to the user and needs no report.
    QCOMPARE(f.store.calls.count("markSeen own"), 0);
}

void TestMemoInboxScreens::compactOrUnfocusedWindowReportsNothing()
{
    FakeShell shell;
    // The focus is lost before the page is built, so the row is first drawn in an unfocused
    // window.
    shell.shell->handleWindowEvent(WindowEvent::blur);
    ScreensFixture f(shell.shell.get());
    QTRY_VERIFY(f.find("new-fresh"));
    // The row is on screen by now; a report made despite the missing focus would arrive in this
    // time.
    QTest::qWait(30);
    QCOMPARE(f.store.calls.count("markSeen fresh"), 0);
    shell.shell->handleWindowEvent(WindowEvent::focus);
    // The focus alone sets off the report, with no change to the store in between.
    QTRY_COMPARE(f.store.calls.count("markSeen fresh"), 1);
}

void TestMemoInboxScreens::tapInTheCompactWindowLeavesItFirst()
{
    FakeShell shell;
    // Made compact before the page exists, so the page opens straight into compact mode.
    awaitTask(shell.shell->toggleCompact());
    ScreensFixture f(shell.shell.get());
    QTRY_VERIFY(f.find("memoContent-fresh") && f.find("memoContent-fresh")->isVisible());
    f.click(f.find("memoContent-fresh"));
    // The detail page opens in the normal window.
    QTRY_COMPARE(f.stack->navigator()->depth(), 2);
    QVERIFY(!shell.shell->compact());
    auto* detail = qobject_cast<MemoDetailPage*>(f.stack->navigator()->currentRoute());
    QVERIFY(detail);
    QVERIFY(detail->findChild<QWidget*>("memoDetailHeader")->isVisible());
}

void TestMemoInboxScreens::openedMemoOffersDeleteToItsAuthor_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("canDelete");
    QTest::newRow("own memo") << "own" << true;
    QTest::newRow("partner's memo") << "fresh" << false;
}

void TestMemoInboxScreens::openedMemoOffersDeleteToItsAuthor()
{
    QFETCH(QString, memo);
    QFETCH(bool, canDelete);
    ScreensFixture f;
    QTRY_VERIFY(f.find("memoContent-" + memo) && f.find("memoContent-" + memo)->isVisible());
    f.click(f.find("memoContent-" + memo));
    QTRY_COMPARE(f.stack->navigator()->depth(), 2);
    auto* detail = qobject_cast<MemoDetailPage*>(f.stack->navigator()->currentRoute());
    QVERIFY(detail);
    // The button exists for both memos; its visibility is what follows the authorship.
    QCOMPARE(detail->findChild<QWidget*>("deleteMemoFromDetail")->isVisible(), canDelete);
    // The author line begins with the word for "me" when the memo is the user's own, and with
    // something else otherwise.
    QCOMPARE(detail->findChild<QLabel*>("memoDetailAuthor")->text().startsWith(QStringLiteral("나 · ")), memo == "own");
    // Back returns to the inbox.
    QVERIFY(f.stack->navigator()->requestBack());
    QTRY_COMPARE(f.stack->navigator()->depth(), 1);
}

void TestMemoInboxScreens::memosOfTheOtherListsOpenTheirPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("calendar day") << int(InboxTabs::calendar);
    QTest::newRow("done") << int(InboxTabs::done);
}

void TestMemoInboxScreens::memosOfTheOtherListsOpenTheirPage()
{
    QFETCH(int, tab);
    ScreensFixture f;
    MemoFields dated = openMemoFields(QStringLiteral("dated"), 4);
    // A due day is kept as midnight UTC of its date. Being the fixture's own day, it is listed
    // when the calendar opens, with no other day to choose first.
    dated.dueOn = utcMidnightOf(fixtureTime());
    MemoFields done = openMemoFields(QStringLiteral("done"), 5);
    // A time of completion is what puts a memo on the done list.
    done.doneAt = fixtureTime(60);
    f.store.setMemos({Memo::create(dated), Memo::create(done), memoBy("own", "me", 3)});
    f.screens()->selectDestination(tab);
    const QString id = tab == InboxTabs::calendar ? QStringLiteral("dated") : QStringLiteral("done");
    QTRY_VERIFY(f.find("memoContent-" + id) && f.find("memoContent-" + id)->isVisible());
    f.click(f.find("memoContent-" + id));
    QTRY_COMPARE(f.stack->navigator()->depth(), 2);
    QVERIFY(qobject_cast<MemoDetailPage*>(f.stack->navigator()->currentRoute()));
}

void TestMemoInboxScreens::enterSendsAndShiftEnterDoesNot()
{
    ScreensFixture f;
    auto* input = f.find<MemoComposerEdit>("memoInput");
    QTRY_VERIFY(input);
    input->setFocus();
    // Typed Korean arrives through the input method; keyClicks knows only Latin keys.
    input->insertPlainText(QStringLiteral("첫 줄"));
    // Shift with Enter breaks the line, which the sent text below shows as a line feed between the
    // two parts.
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    input->insertPlainText(QStringLiteral("둘째"));
    QTest::keyClicks(input, QStringLiteral(" 2"));
    // Enter on the keypad does not send either, and the text sent below carries no trace of it.
    QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(f.store.addedMemos.isEmpty());
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_COMPARE(f.store.addedMemos.size(), 1);
    QCOMPARE(f.store.addedMemos.first().content, QStringLiteral("첫 줄\n둘째 2"));
    QTRY_VERIFY(input->toPlainText().isEmpty());
}

void TestMemoInboxScreens::enterThatEndsACompositionSendsNothing_data()
{
    QTest::addColumn<QString>("order");
    // ibus-hangul and the Windows Korean input method commit the syllable, then deliver the Enter.
    QTest::newRow("committed, then the enter") << "commit first";
    QTest::newRow("pre-edit hidden, committed, then the enter") << "hide first";
    QTest::newRow("enter while composing") << "enter first";
}

void TestMemoInboxScreens::enterThatEndsACompositionSendsNothing()
{
    QFETCH(QString, order);
    ScreensFixture f;
    auto* input = f.find<MemoComposerEdit>("memoInput");
    QTRY_VERIFY(input);
    input->setFocus();
    // The syllables grow as they are typed: the first is completed in the pre-edit, then committed
    // by the event that begins the second. After the fourth event one syllable is in the text and
    // the other is still being composed.
    inputMethod(input, QStringLiteral("아"));
    inputMethod(input, QStringLiteral("안"));
    inputMethod(input, QStringLiteral("녀"), QStringLiteral("안"));
    inputMethod(input, QStringLiteral("녕"));
    QVERIFY(input->isComposing());
    // In the row "enter first" neither branch runs: the Enter meets an open composition, and the
    // edit has to commit the syllable itself.
    if (order == "commit first") {
        inputMethod(input, QString(), QStringLiteral("녕"));
    } else if (order == "hide first") {
        // With neither pre-edit nor commit the syllable is gone from the edit for a moment. The
        // edit must not take this for the end of the matter and let the Enter send.
        inputMethod(input, QString());
        inputMethod(input, QString(), QStringLiteral("녕"));
    }
    // This Enter belongs to the composition: it leaves the finished word without a line break and
    // sends nothing.
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(!input->isComposing());
    QCOMPARE(input->toPlainText(), QStringLiteral("안녕"));
    // Sending may take a turn of the event loop, so an empty list is proof only after a wait.
    QTest::qWait(20);
    QVERIFY(f.store.addedMemos.isEmpty());

    // Nothing is being composed any more, so this second Enter sends.
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_COMPARE(f.store.addedMemos.size(), 1);
    QCOMPARE(f.store.addedMemos.first().content, QStringLiteral("안녕"));
    QTRY_VERIFY(input->toPlainText().isEmpty());
}

void TestMemoInboxScreens::actionsCommitTheCompositionFirst_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("send button") << "addMemoButton";
    QTest::newRow("date button") << "chooseDateButton";
    QTest::newRow("photo button") << "pickMemoImagesButton";
    QTest::newRow("tab change") << "bottomDestination-2";
}

void TestMemoInboxScreens::actionsCommitTheCompositionFirst()
{
    QFETCH(QString, key);
    ScreensFixture f;
    // Set for every row, though the photo row alone looks for its effect.
    f.picker.nextResult.drafts = {stagedPhoto("picked")};
    auto* input = f.find<MemoComposerEdit>("memoInput");
    QTRY_VERIFY(input);
    input->setFocus();
    inputMethod(input, QStringLiteral("한"));
    inputMethod(input, QStringLiteral("그"), QStringLiteral("한"));
    inputMethod(input, QStringLiteral("글"));
    // The draft holds committed text alone; the second syllable is still in the pre-edit and would
    // be lost if a control acted on the draft as it is.
    QCOMPARE(f.page->memoDraft()->content(), QStringLiteral("한"));
    QWidget* control = f.find(key);
    QVERIFY(control);
    f.click(control);

    if (key == "addMemoButton") {
        QTRY_COMPARE(f.store.addedMemos.size(), 1);
        QCOMPARE(f.store.addedMemos.first().content, QStringLiteral("한글"));
        // The document must stay empty after sending; a syllable committed too late would turn up
        // in it again.
        QTRY_VERIFY(f.page->composerDocument()->toPlainText().isEmpty());
        QVERIFY(!input->isComposing());
        return;
    }
    // Read without waiting, since the commit has to come within the click, before the control does
    // its own work.
    QCOMPARE(f.page->memoDraft()->content(), QStringLiteral("한글"));
    // Read from the page and not from the edit, because a tab change may have taken the edit away.
    QCOMPARE(f.page->composerDocument()->toPlainText(), QStringLiteral("한글"));
    if (key == "pickMemoImagesButton")
        QTRY_COMPARE(f.page->memoDraft()->addedAttachments().size(), 1);
    if (key == "chooseDateButton")
        QTRY_VERIFY(f.findInOverlay("cancelDatePicker"));
}

void TestMemoInboxScreens::bulkDeleteFromTheSelectionBar()
{
    ScreensFixture f;
    QTRY_VERIFY(f.find("memoListItem-own"));
    f.screens()->selection()->startSelection(*f.store.memos().first());
    // Adds the other memo of the user; the partner's memo between the two stays unselected and
    // must survive.
    f.screens()->selection()->toggleSelection(*f.store.memos().at(2));
    f.click(f.find("bulkDeleteMemos"));
    QTRY_VERIFY(f.findInOverlay<QPushButton>("confirmBulkDelete"));
    f.click(f.findInOverlay<QPushButton>("confirmBulkDelete"));
    // filter() keeps the calls that contain the word, in the order they were made, so both the
    // memos deleted and their order are checked.
    QTRY_COMPARE(f.store.calls.filter("deleteMemo"), (QStringList{"deleteMemo own", "deleteMemo mine2"}));
    QTRY_VERIFY(f.page->selectedMemoIds().isEmpty());
    QCOMPARE(f.page->messageBars()->current()->text, QStringLiteral("메모 2개를 삭제했습니다."));
}

void TestMemoInboxScreens::switcherRedrawsWhileOpen_data()
{
    QTest::addColumn<bool>("refreshFails");
    QTest::addColumn<QString>("count");
    QTest::newRow("counts arrive") << false << "7";
    QTest::newRow("refresh fails, counts stay") << true << "1";
}

void TestMemoInboxScreens::switcherRedrawsWhileOpen()
{
    QFETCH(bool, refreshFails);
    QFETCH(QString, count);
    ScreensFixture f(nullptr, true);
    auto* title = f.find("spaceTitle");
    QTRY_VERIFY(title && title->isVisible());
    f.click(title);
    QTRY_VERIFY(f.findInOverlay<SpaceSwitcherMenu>("spaceSwitcherMenu"));
    // The menu opens with the counts of the config while the refresh is still waiting.
    QCOMPARE(f.findInOverlay<QLabel>("spaceNewMemoCount-s2")->text(), QStringLiteral("1"));
    if (refreshFails) {
        // Announced before the failure happens. The test also fails if this message does not come,
        // so the failure must be logged and not just dropped.
        QTest::ignoreMessage(QtDebugMsg, "Space new memo counts are unavailable: 연결이 끊겼습니다");
        f.refreshed.complete();
    } else {
        f.refreshed.complete(QList<MemoSpaceDestination>{{"s1", "우리 집", 0, false}, {"s2", "회사", 7, false}});
    }
    // When the refresh fails the count is "1" before and after, so this is what shows that the
    // answer has arrived.
    QTRY_COMPARE(f.refreshesAnswered, 1);
    QTRY_COMPARE(f.findInOverlay<QLabel>("spaceNewMemoCount-s2")->text(), count);
    QWidget* row = f.findInOverlay("switchSpace-s2");
    QTRY_VERIFY(row->isVisible() && row->width() > 0);
    // After the redraw the row must still lie inside the menu, where it can be clicked.
    QVERIFY(f.findInOverlay<SpaceSwitcherMenu>("spaceSwitcherMenu")->rect().contains(row->geometry()));
    f.click(row);
    // The click must reach the row as it is now and pass on its id.
    QTRY_COMPARE(f.selectedSpaces, QStringList{"s2"});
}

void TestMemoInboxScreens::linkOpensThroughTheLauncher()
{
    ScreensFixture f;
    MemoFields fields = openMemoFields("link", 9);
    fields.authorId = "me";
    fields.activityBy = "me";
    fields.content = QStringLiteral("https://example.com");
    f.store.setMemos({Memo::create(fields)});
    // Looked up without waiting: the row has to exist as soon as the store has told of its memos.
    QVERIFY(f.find("memoHeadline-link"));
    auto* headline = f.find("memoHeadline-link");
    // The click below lands 10 pixels from the left, so the headline must have a real width first.
    // A failure prints its visibility and width.
    QTRY_VERIFY2(headline->isVisible() && headline->width() > 50,
                 qPrintable(QStringLiteral("%1 %2").arg(headline->isVisible()).arg(headline->width())));
    // The link takes up just the width of its text, and the middle of a wide headline may lie
    // beyond it.
    QTest::mouseClick(headline, Qt::LeftButton, {}, QPoint(10, headline->height() / 2));
    QTRY_COMPARE(f.launcher.launched.size(), 1);
    QCOMPARE(f.launcher.launched.first(), QUrl(QStringLiteral("https://example.com")));
}

void TestMemoInboxScreens::reorderModeCanAlwaysBeLeft()
{
    ScreensFixture f;
    // The button is offered from the start here, since three memos give something to reorder.
    QTRY_VERIFY(f.find("memoReorderModeButton") && !f.find("memoReorderModeButton")->isHidden());
    f.click(f.find("memoReorderModeButton"));
    QTRY_VERIFY(f.find("memoDragHandle-own"));
    // Two of the three memos go elsewhere while reordering; the button stays to leave the mode.
    f.store.setMemos({f.store.memos().first()});
    QTRY_VERIFY(!f.find("memoReorderModeButton")->isHidden());
    QCOMPARE(f.find("memoReorderModeButton")->toolTip(), QStringLiteral("순서 변경 완료"));
    f.click(f.find("memoReorderModeButton"));
    // With the mode left and one memo remaining there is nothing to reorder, so the button goes
    // away now.
    QTRY_VERIFY(f.find("memoReorderModeButton")->isHidden());
    // Entering and leaving the mode without a drag must not write a new order.
    QVERIFY(f.store.calls.filter("reorderMemo").isEmpty());
}

void TestMemoInboxScreens::removalDuringASendKeepsItsPhotos()
{
    ScreensFixture f;
    ScreensCallGate gate;
    // Store calls wait at the gate, which keeps the send under way while the page is removed.
    f.store.gate = &gate;
    f.page->setMemoDraft(f.page->memoDraft()->addAttachmentDrafts({stagedPhoto("sent")}));
    // The task is kept without being awaited: it has begun and stands at the gate until the gate
    // opens.
    QCoro::Task<> send = f.screens()->composerFlow()->submitMemo();
    // Added after the send began, so this photo belongs to the draft alone.
    f.page->setMemoDraft(f.page->memoDraft()->addAttachmentDrafts({stagedPhoto("unsent")}));
    f.stack->navigator()->setFirstRoute(new QWidget);
    QTRY_VERIFY(!f.page);
    // The one discard is the unsent photo. The file of the other is still needed by the waiting
    // send and must stay.
    QTRY_COMPARE(f.picker.discarded.size(), 1);
    QCOMPARE(f.picker.discarded.first().fileName, QStringLiteral("unsent.jpg"));
    gate.open();
    // The send ends after its page is gone, so it must not need the page for its remaining steps.
    awaitTask(std::move(send));
    QCOMPARE(f.store.addedMemos.first().attachments.first().fileName, QStringLiteral("sent.jpg"));
}

void TestMemoInboxScreens::removeBadgeTakesItsPhotoOut_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QStringList>("staying");
    // The badge clicked is rebuilt while it tells of its click.
    QTest::newRow("first of three") << 0 << QStringList{"둘째.jpg", "🐶.jpg"};
    QTest::newRow("middle") << 1 << QStringList{"사진 1.jpg", "🐶.jpg"};
    QTest::newRow("last") << 2 << QStringList{"사진 1.jpg", "둘째.jpg"};
}

void TestMemoInboxScreens::removeBadgeTakesItsPhotoOut()
{
    QFETCH(int, clicked);
    QFETCH(QStringList, staying);
    ScreensFixture f;
    const QList<MemoAttachmentDraft> photos{stagedPhoto(QStringLiteral("사진 1")), stagedPhoto(QStringLiteral("둘째")),
                                            stagedPhoto(QStringLiteral("🐶"))};
    f.page->setMemoDraft(f.page->memoDraft()->addAttachmentDrafts(photos));
    // Badges are numbered by the photo's place in the strip, starting at 0.
    const QString key = QStringLiteral("removeMemoImage-%1").arg(clicked);
    QTRY_VERIFY(f.find(key) && f.find(key)->isVisible());
    f.click(f.find(key));

    // Read right after the click, without waiting: the draft changes within the click, while
    // discarding the file may come later.
    QStringList drafted;
    for (const MemoAttachmentDraft& photo : f.page->memoDraft()->addedAttachments())
        drafted.append(photo.fileName);
    QCOMPARE(drafted, staying);
    QTRY_COMPARE(f.picker.discarded.size(), 1);
    QCOMPARE(f.picker.discarded.first().localPath, photos.at(clicked).localPath);
    // The strip shows the photos that stay, each with its badge, and the pick button again.
    QTRY_VERIFY(f.find("removeMemoImage-1") && f.find("removeMemoImage-1")->isVisible());
    // The places are numbered anew: two photos leave the badges 0 and 1, whichever of the three
    // was taken out.
    QVERIFY(!f.find("removeMemoImage-2"));
    QVERIFY(f.find("pickMemoImagesButton")->isEnabled());
}

void TestMemoInboxScreens::composerShowsRemindersInLocalTime()
{
    ScreensFixture f;
    // 22:30 UTC is 07:30 the next morning in Seoul.
    const DateTime reminder = DateTime::utc(2026, 3, 6, 22, 30);
    // The due day is the local one on which the reminder falls, the 7th, although it is still the
    // 6th in UTC.
    f.page->setMemoDraft(f.page->memoDraft()->withSchedule(MemoSchedule{DateTime::local(2026, 3, 7), reminder}));
    f.screens()->refresh();
    QWidget* time = f.find("memoReminderTime");
    QTRY_VERIFY(time && !time->isHidden());
    // Read by property name, so the test does not depend on the widget's class.
    QCOMPARE(time->property("text").toString(), QStringLiteral("07:30"));
}

void TestMemoInboxScreens::rowsBelowTheVisibleAreaWaitUntilScrolledIn()
{
    ScreensFixture f;
    QList<MemoPtr> many;
    // The sort order falls from 100 to 81, which puts n0 at the top and n19 at the bottom. All are
    // the partner's, so each is new and waits for a report.
    for (int i = 0; i < 20; ++i)
        many.append(memoBy(QStringLiteral("n%1").arg(i), "partner", 100 - i));
    f.store.setMemos(many);
    QTRY_VERIFY(f.store.calls.contains("markSeen n0"));
    // The top rows have been reported by now; a report for a row outside the view would follow
    // within this time.
    QTest::qWait(30);
    QVERIFY(!f.store.calls.contains("markSeen n19"));

    // A failed report is not repeated by redraws, only after the row left the view and came back.
    f.store.failing.insert("markSeen n19");
    auto* scroll = f.find<QScrollArea>("memoListScroll");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTRY_COMPARE(f.store.calls.count("markSeen n19"), 1);
    // The failure is shown to the user; waiting for the bar makes sure the attempt has ended
    // before the store recovers.
    QTRY_VERIFY(f.page->messageBars()->current());
    f.store.failing.clear();
    // A redraw with the row still in view and the store working again: the count must stay at 1.
    f.store.setMemos(f.store.memos());
    QTest::qWait(30);
    QCOMPARE(f.store.calls.count("markSeen n19"), 1);
    scroll->verticalScrollBar()->setValue(0);
    // Lets the page notice that the row has left the view. Scrolled back at once, it might not
    // count as having been away.
    QTest::qWait(30);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTRY_COMPARE(f.store.calls.count("markSeen n19"), 2);
}

void TestMemoInboxScreens::lowWindowScrollsTheComposerWithTheList_data()
{
    // Window heights; the tab gets what the app bar, the bottom navigation and the inset leave.
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("todayLine");
    QTest::addColumn<bool>("composerScrolls");
    // The three heights stand for three layouts: everything shown, the line for today dropped, and
    // the composer moved into the scrolling list as well.
    QTest::newRow("usual window") << 720 << true << false;
    QTest::newRow("low window") << 380 << false << false;
    QTest::newRow("smallest window under its title bar") << 214 << false << true;
}

void TestMemoInboxScreens::lowWindowScrollsTheComposerWithTheList()
{
    QFETCH(int, height);
    QFETCH(bool, todayLine);
    QFETCH(bool, composerScrolls);
    ScreensFixture f;
    // A widget has the keyboard focus only in an active window, and the focus is checked after
    // each resize.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto* edit = f.find<MemoComposerEdit>("memoInput");
    auto* scroll = f.find<QScrollArea>("memoListScroll");
    QTRY_VERIFY(edit && edit->isVisible() && scroll);
    edit->setFocus();
    edit->insertPlainText(QStringLiteral("장 보기"));

    // Each row goes to its own height and then back to 720, so the change of layout is checked in
    // both directions.
    for (const int shown : {height, 720}) {
        f.window.resize(420, shown);
        const bool scrolls = shown == height && composerScrolls;
        // The same edit moves between the scrolled content and a place outside it. Qt takes the
        // focus from a widget that gets a new parent, so it has to be given back afterwards.
        QTRY_COMPARE(scroll->widget()->isAncestorOf(edit), scrolls);
        QCOMPARE(f.find("todayLine")->isVisible(), shown == height ? todayLine : true);
        // Typing goes on where it was, and the list keeps room for its heading and a row.
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->toPlainText(), QStringLiteral("장 보기"));
        // Applies while the composer stands outside the list and competes with it for height: the
        // heading's height plus 66 for a row must remain.
        if (!scrolls)
            QTRY_VERIFY(scroll->height() >= f.find("memoSectionToggle")->height() + 66);
    }
}

QTEST_MAIN(TestMemoInboxScreens)
#include "tst_memo_inbox_screens.moc"
