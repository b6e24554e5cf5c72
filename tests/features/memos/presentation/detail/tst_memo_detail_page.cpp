/*
 * Drives the memo detail page as a user would, in a shown window over a fake store. Each test
 * builds a Fixture, which opens the page on one memo, then clicks widgets found by object name and
 * watches four things: the calls the store recorded, the message bar, the overlay's dialogs and
 * the navigator's depth. Changes made elsewhere are played by handing the store a new list with
 * setMemos. The page works in coroutines, so results are awaited with QTRY macros, and a short
 * qWait comes before checks that nothing happened.
 */
#include "await_task.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "detail_page_window.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/detail/memo_detail_content.h"
#include "features/memos/presentation/detail/memo_detail_check.h"
#include "features/memos/presentation/detail/memo_item_action.h"
#include "features/memos/presentation/detail/memo_item_edit_dialog.h"
#include "features/memos/presentation/edit/memo_edit_form.h"
#include "screens_fake_memo_store.h"
#include "fake_timer_factory.h"
#include "time_zone_scope.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace orsel;
using namespace orsel::test;

namespace {

// Both the memo in the store and the page's setup use this id, and the expected store calls such
// as "updateMemo m1" spell it out.
const QString kMemo = QStringLiteral("m1");

// Builds one state of the memo. Calling it again with other items or with done set gives a later
// state of the same memo, which tests pass to setMemos.
MemoPtr memoOf(const QString& author, const QList<MemoItem>& items = {}, bool done = false)
{
    MemoFields fields = memoWithItems(kMemo, items)->fields();
    // Makes an empty list mean a memo without items, whatever the fixture builder puts in for one.
    if (items.isEmpty())
        fields.items.clear();
    fields.authorId = author;
    // The link and the emoji make the comparisons with toPlainText also show that rendering leaves
    // the text itself unchanged.
    fields.content = QStringLiteral("주말 장보기 https://example.com/list 🛒");
    if (done) {
        fields.doneAt = fixtureTime(120);
        fields.doneBy = QStringLiteral("partner");
    }
    return Memo::create(std::move(fields));
}

// Enough items for the content to scroll, which pins the item action under it.
QList<MemoItem> manyItems()
{
    QList<MemoItem> items;
    for (int i = 0; i < 24; ++i)
        items << checklistItem(QStringLiteral("i%1").arg(i), "me");
    return items;
}

// Items a, b and c by "me"; the ids named in done get a completion time. With {"a"} the progress
// reads 1/3, with {"a", "b"} only c is open.
QList<MemoItem> threeItems(const QStringList& done)
{
    QList<MemoItem> items;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        items << checklistItem(id, "me", done.contains(id) ? OptionalDateTime(fixtureTime(5)) : std::nullopt);
    return items;
}

// The page over the fake store, opened on kMemo.
struct Fixture {
    // Declared before window and so destroyed after it: the page is given a plain pointer to this
    // store.
    ScreensFakeMemoStore store;
    // The clock stands still at 600 seconds of fixture time, which is why author lines read "10분
    // 전" unless a test brings its own timers.
    DetailPageWindow window{[] { return fixtureTime(600); }};
    QList<MemoReport> reports;
    // What the report question answers. Left empty, it stands for a dialog the user dismissed.
    std::optional<MemoReport> draft;
    bool failReport = false;
    int asked = 0;

    explicit Fixture(MemoPtr memo, bool canDelete = true, bool reportable = true, FakeTimerFactory* timers = nullptr)
        : store({std::move(memo)})
    {
        // Done before the page opens, so that it starts out with the fake clock. Clock and timers
        // come from the same factory, so one advance moves the time and fires what is due by then.
        if (timers) {
            window.services->ports.clock = timers->localClock();
            window.services->ports.timers = timers;
        }
        MemoDetailPageSetup setup;
        setup.store = &store;
        setup.memoId = kMemo;
        setup.canDelete = canDelete;
        setup.services = window.services;
        // Without this handler the page gets no way to send reports, and the tests expect it to
        // hide the report button.
        if (reportable) {
            setup.onReportMemo = [this](MemoReport report) -> QCoro::Task<> {
                // Recorded before the failure is thrown, so a refused report still shows up as one
                // that was sent.
                reports << report;
                if (failReport)
                    throw std::runtime_error("refused");
                co_return;
            };
        }
        // Takes the place of the report dialog: it counts how often the page asks and answers with
        // draft at once.
        setup.askReport = [this](QWidget*, QString) -> QCoro::Task<std::optional<MemoReport>> {
            ++asked;
            co_return draft;
        };
        window.open(std::move(setup));
        // Clicks and isVisible need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window.window));
        QVERIFY(window.page);
    }

    template <typename T = QWidget> T* find(const QString& key) const { return window.find<T>(key); }
    // A widget that does not exist counts as not shown, and so does one whose parent is hidden. A
    // test that needs the difference looks at find() itself.
    bool shown(const QString& key) const
    {
        QWidget* widget = find(key);
        return widget && widget->isVisible();
    }
    void click(const QString& key) const { clickCentre(find(key)); }
    // Depth 2 is the first route plus this page, so a page that is closed or covered by another
    // route does not count as open.
    bool pageOpen() const { return window.page && window.depth() == 2; }
};

}  // namespace

class TestMemoDetailPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheMemoWithItsHeader();
    void ddayMovesOnAtMidnight_data();
    void ddayMovesOnAtMidnight();
    void memoDeletedElsewhereKeepsAWayBack();
    void memoCompletedElsewhereLosesItsControls();
    void authorLineAndReport_data();
    void authorLineAndReport();
    void backInEditModeReturnsToTheMemo();
    void saveLeavesEditModeOnlyOnSuccess_data();
    void saveLeavesEditModeOnlyOnSuccess();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void reportSendsOnlyAChosenReport_data();
    void reportSendsOnlyAChosenReport();
    void checkingTheLastOpenItem_data();
    void checkingTheLastOpenItem();
    void itemRowsFollowTheirAuthor();
    void itemDialogAnswersTheTrimmedText_data();
    void itemDialogAnswersTheTrimmedText();
    void unchangedItemTextCallsNothing();
    void itemDeleteAsksWithTheItemsText();
    void inlineInputAddsTrimmedItems();
    void addFinishingAfterThePageWentTouchesNothing();
    void longContentPinsTheItemAction();
    void addedItemEndsFullyInView_data();
    void addedItemEndsFullyInView();
    void itemDialogTakesTheFocusFromTheItemInput_data();
    void itemDialogTakesTheFocusFromTheItemInput();
};

void TestMemoDetailPage::showsTheMemoWithItsHeader()
{
    MemoFields fields = memoOf("me", threeItems({"a"}))->fields();
    fields.dueOn = DateTime::utc(2026, 3, 8);
    // 22:00 UTC on 7 March is 07:00 on 8 March in Seoul time, which is what the reminder line
    // below shows.
    fields.remindAt = DateTime::utc(2026, 3, 7, 22, 0);
    Fixture f(Memo::create(fields));
    QCOMPARE(f.find<QLabel>("memoDetailTitle")->text(), QStringLiteral("메모 상세"));
    QVERIFY(f.shown("memoDetailSchedule"));
    const QStringList labels = [&] {
        QStringList texts;
        // Labels without text are left out, so the comparison covers just the two lines and their
        // order.
        for (QLabel* label : f.find("memoDetailSchedule")->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts;
    }();
    QCOMPARE(labels, (QStringList{"D-1 · 내일까지", "2026년 3월 8일 일요일 오전 7:00 알림"}));
    QCOMPARE(f.find<QTextBrowser>("memoDetailContent")->toPlainText(), fields.content);
    QCOMPARE(f.find<QLabel>("memoDetailItemProgress")->text(), QStringLiteral("1/3"));
    QVERIFY(f.shown("memoDetailItemRow-a"));
    // The memo's own id must not turn up as a checklist row.
    QVERIFY(!f.find("memoDetailItemRow-m1"));
    QVERIFY(f.shown("openMemoItemComposer"));
}

void TestMemoDetailPage::ddayMovesOnAtMidnight_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("day");
    QTest::newRow("Seoul") << QByteArray("Asia/Seoul") << 10;
    // The clocks go forward in the night to 8 March: that day has 23 hours.
    QTest::newRow("the night before a short day") << QByteArray("America/New_York") << 7;
    // Starts on 8 March after the change, so both midnights the test crosses belong to ordinary
    // nights.
    QTest::newRow("at the end of the short day") << QByteArray("America/New_York") << 8;
}

void TestMemoDetailPage::ddayMovesOnAtMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, day);
    TimeZoneScope scope(zone.constData());
    // Thirty seconds before local midnight. The zone scope has to be in force already, since the
    // local time is read in it.
    FakeTimerFactory timers(DateTime::local(2026, 3, day, 23, 59, 30).toUtc());
    MemoFields fields = memoOf("partner")->fields();
    // The due day is the day after the start, stored as UTC midnight. In New York that instant is
    // still the evening before, so the label must not go by it.
    fields.dueOn = DateTime::utc(2026, 3, day + 1);
    // 23:00 to 23:59:30 is 59 full minutes; after the step of 60 seconds it is 60 and a half,
    // which reads as one hour.
    fields.createdAt = DateTime::local(2026, 3, day, 23, 0);
    Fixture f(Memo::create(fields), false, false, &timers);
    // Searches the labels anew on each call, so it also holds if the page replaces them when the
    // day changes. The leading D tells the due line from the others.
    const auto dueLine = [&f] {
        for (QLabel* label : f.find("memoDetailSchedule")->findChildren<QLabel*>())
            if (label->text().startsWith(u'D'))
                return label->text();
        return QString();
    };
    QCOMPARE(dueLine(), QStringLiteral("D-1 · 내일까지"));
    QCOMPARE(f.find<QLabel>("memoDetailAuthor")->text(), QStringLiteral("아내 · 59분 전"));
    // Goes to 00:00:30 of the due day. No store change happens, so the new text has to come from
    // the page's own timer.
    timers.advance(std::chrono::seconds(60));
    QTRY_COMPARE(dueLine(), QStringLiteral("D-Day · 오늘까지"));
    QCOMPARE(f.find<QLabel>("memoDetailAuthor")->text(), QStringLiteral("아내 · 1시간 전"));
    // A whole day on, whatever its length.
    timers.advance(std::chrono::hours(24));
    // Starting on 7 March in New York, 24 hours after 00:00:30 on the 8th is 01:00:30 on the 9th,
    // because the 8th lacks an hour. The label is D+1 there as well.
    QTRY_COMPARE(dueLine(), QStringLiteral("D+1 · 3월 %1일까지").arg(day + 1));
}

void TestMemoDetailPage::memoDeletedElsewhereKeepsAWayBack()
{
    Fixture f(memoOf("partner", threeItems({})));
    // The store now has no memo with the page's id. The page must stay open and say so instead of
    // closing under the user.
    f.store.setMemos({});
    QTRY_VERIFY(f.shown("memoDetailMissingText"));
    QCOMPARE(f.find<QLabel>("memoDetailMissingText")->text(), QStringLiteral("메모를 찾을 수 없습니다."));
    QVERIFY(!f.shown("memoDetailHeader"));
    QVERIFY(!f.shown("memoItemAction"));
    // The frameless window has no back button of its own.
    QToolButton* back = nullptr;
    // More than one button can carry this name, and find() could return a hidden one, so the
    // visible one is picked.
    for (QToolButton* button : f.window.page->findChildren<QToolButton*>("closeMemoDetail"))
        if (button->isVisible())
            back = button;
    QVERIFY(back);
    clickCentre(back);
    QTRY_COMPARE(f.window.depth(), 1);
}

void TestMemoDetailPage::memoCompletedElsewhereLosesItsControls()
{
    Fixture f(memoOf("me", threeItems({"a"})));
    QVERIFY(f.shown("editMemoFromDetail"));
    QVERIFY(f.shown("openMemoItemComposer"));
    QVERIFY(f.find("memoItemCheck-b")->isEnabled());
    QVERIFY(f.shown("editMemoItem-b"));

    // The same memo, now done. Editing, adding and checking end with that, while deleting the memo
    // stays possible.
    f.store.setMemos({memoOf("me", threeItems({"a"}), true)});
    QTRY_VERIFY(!f.shown("editMemoFromDetail"));
    QVERIFY(!f.shown("openMemoItemComposer"));
    // The check stays in its row and is only disabled, unlike the edit and delete buttons, which
    // disappear.
    QVERIFY(!f.find("memoItemCheck-b")->isEnabled());
    QVERIFY(!f.shown("editMemoItem-b"));
    QVERIFY(!f.shown("deleteMemoItem-b"));
    QVERIFY(f.shown("deleteMemoFromDetail"));
    QVERIFY(f.pageOpen());

    // Reopened: the controls come back on the same page.
    f.store.setMemos({memoOf("me", threeItems({"a"}))});
    QTRY_VERIFY(f.shown("editMemoFromDetail"));
    QVERIFY(f.find("memoItemCheck-b")->isEnabled());
}

void TestMemoDetailPage::authorLineAndReport_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<bool>("reportable");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("report");

    // The handler is there, yet the user's own memo offers no report.
    QTest::newRow("own memo, reports offered") << "me" << true << "나 · 10분 전" << false;
    QTest::newRow("partner's memo") << "partner" << true << "아내 · 10분 전" << true;
    QTest::newRow("partner's memo, no reports") << "partner" << false << "아내 · 10분 전" << false;
}

void TestMemoDetailPage::authorLineAndReport()
{
    QFETCH(QString, author);
    QFETCH(bool, reportable);
    QFETCH(QString, line);
    QFETCH(bool, report);
    // With canDelete false the delete button is missing even on the user's own memo: it follows
    // this flag, while the edit button follows the author.
    Fixture f(memoOf(author), false, reportable);
    QCOMPARE(f.find<QLabel>("memoDetailAuthor")->text(), line);
    QCOMPARE(f.shown("reportMemoFromDetail"), report);
    QCOMPARE(f.shown("editMemoFromDetail"), author == "me");
    QVERIFY(!f.shown("deleteMemoFromDetail"));
}

void TestMemoDetailPage::backInEditModeReturnsToTheMemo()
{
    Fixture f(memoOf("me", threeItems({})));
    f.click("editMemoFromDetail");
    QTRY_VERIFY(f.shown("editMemoInput"));
    QVERIFY(!f.shown("memoDetailHeader"));
    // An unsaved change, which going back has to drop without a store call.
    f.find<QPlainTextEdit>("editMemoInput")->setPlainText(QStringLiteral("바뀐 글"));

    // Edit mode uses up the first back request: the page returns to reading and the depth stays 2.
    // The second request below closes it.
    QVERIFY(f.window.stack->navigator()->requestBack());
    QTRY_VERIFY(f.shown("memoDetailHeader"));
    QVERIFY(!f.window.page->isEditing());
    QVERIFY(f.pageOpen());
    QVERIFY(f.store.calls.isEmpty());
    // memoOf uses the same content for each memo, so one without items will do for the comparison.
    QCOMPARE(f.find<QTextBrowser>("memoDetailContent")->toPlainText(), memoOf("me")->content());

    QVERIFY(f.window.stack->navigator()->requestBack());
    QTRY_COMPARE(f.window.depth(), 1);
}

void TestMemoDetailPage::saveLeavesEditModeOnlyOnSuccess_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("saved") << false;
    QTest::newRow("refused") << true;
}

void TestMemoDetailPage::saveLeavesEditModeOnlyOnSuccess()
{
    QFETCH(bool, fails);
    Fixture f(memoOf("me"));
    // The fake store fails the calls whose text is listed here, written as name and id. A failed
    // call is still recorded in calls.
    if (fails)
        f.store.failing << QStringLiteral("updateMemo m1");
    f.click("editMemoFromDetail");
    QTRY_VERIFY(f.shown("editMemoInput"));
    // The blanks at both ends are there for the refused case, which must leave the input exactly
    // as typed.
    f.find<QPlainTextEdit>("editMemoInput")->setPlainText(QStringLiteral("  새 글 ✏️ "));
    f.click("saveEditedMemo");
    QTRY_COMPARE(f.store.calls, QStringList{"updateMemo m1"});
    if (fails) {
        QTRY_COMPARE(f.window.currentMessage(), QStringLiteral("메모를 수정하지 못했습니다."));
        // A refused save keeps edit mode, so that the text is not lost and can be sent again.
        QVERIFY(f.window.page->isEditing());
        QCOMPARE(f.find<QPlainTextEdit>("editMemoInput")->toPlainText(), QStringLiteral("  새 글 ✏️ "));
    } else {
        QTRY_VERIFY(!f.window.page->isEditing());
        QTRY_VERIFY(f.shown("memoDetailHeader"));
        QVERIFY(f.window.currentMessage().isEmpty());
    }
    QVERIFY(f.pageOpen());
}

void TestMemoDetailPage::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("fails");
    QTest::newRow("cancelled") << false << false;
    QTest::newRow("confirmed") << true << false;
    QTest::newRow("refused") << true << true;
}

void TestMemoDetailPage::deleteAsksFirst()
{
    QFETCH(bool, confirm);
    QFETCH(bool, fails);
    // Another author's memo: deleting hangs on canDelete, not on who wrote it.
    Fixture f(memoOf("partner"));
    if (fails)
        f.store.failing << QStringLiteral("deleteMemo m1");
    f.click("deleteMemoFromDetail");
    QTRY_VERIFY(f.window.findInOverlay("confirmDeleteMemoFromDetail"));
    clickCentre(f.window.findInOverlay(confirm ? "confirmDeleteMemoFromDetail" : "orselBimConfirmCancel"));
    if (!confirm) {
        QTRY_COMPARE(f.window.stack->overlay()->layerCount(), 0);
        // The dialog is gone, but a deletion started by mistake could still be on its way. Without
        // the wait the check below might pass too early.
        QTest::qWait(20);
        QVERIFY(f.store.calls.isEmpty());
        QVERIFY(f.pageOpen());
        return;
    }
    QTRY_COMPARE(f.store.calls, QStringList{"deleteMemo m1"});
    if (fails) {
        QTRY_COMPARE(f.window.currentMessage(), QStringLiteral("메모를 삭제하지 못했습니다."));
        // The page closes only after the store agreed; a refusal leaves the memo on screen with a
        // message.
        QVERIFY(f.pageOpen());
    } else {
        QTRY_COMPARE(f.window.depth(), 1);
    }
}

void TestMemoDetailPage::reportSendsOnlyAChosenReport_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("message");
    QTest::newRow("dismissed") << false << false << QString();
    QTest::newRow("received") << true << false << "신고를 접수했습니다. 확인 후 필요한 조치를 진행할게요.";
    QTest::newRow("refused") << true << true << "신고를 접수하지 못했습니다. 잠시 후 다시 시도해주세요.";
}

void TestMemoDetailPage::reportSendsOnlyAChosenReport()
{
    QFETCH(bool, chosen);
    QFETCH(bool, fails);
    QFETCH(QString, message);
    Fixture f(memoOf("partner"), false);
    // Can be set after the page has opened, because the handler reads it through the fixture when
    // a report is sent.
    f.failReport = fails;
    if (chosen)
        f.draft = MemoReport{QStringLiteral("광고입니다"), kMemo, ModerationReportReason::inappropriate};
    f.click("reportMemoFromDetail");
    QTRY_COMPARE(f.asked, 1);
    if (!chosen) {
        // The question was answered with nothing. The wait gives a wrongly sent report time to
        // arrive.
        QTest::qWait(20);
        QVERIFY(f.reports.isEmpty());
        QVERIFY(f.window.currentMessage().isEmpty());
        return;
    }
    QTRY_COMPARE(f.reports.size(), 1);
    QCOMPARE(f.reports.first().memoId, kMemo);
    QCOMPARE(f.reports.first().details, std::optional<QString>(QStringLiteral("광고입니다")));
    QTRY_COMPARE(f.window.currentMessage(), message);
    QVERIFY(f.pageOpen());
}

void TestMemoDetailPage::checkingTheLastOpenItem_data()
{
    QTest::addColumn<QStringList>("done");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("closes");

    QTest::newRow("last open item") << QStringList{"a", "b"} << "c" << false << true;
    // Only a is done, so checking c leaves b open and the page must stay.
    QTest::newRow("another still open") << QStringList{"a"} << "c" << false << false;
    // Clicking a done item opens it again, so this click must not count as finishing the list.
    QTest::newRow("unchecking") << QStringList{"a", "b", "c"} << "c" << false << false;
    // The click would finish the list, but the store refuses it, so the page stays and shows a
    // message.
    QTest::newRow("last open item refused") << QStringList{"a", "b"} << "c" << true << false;
}

void TestMemoDetailPage::checkingTheLastOpenItem()
{
    QFETCH(QStringList, done);
    QFETCH(QString, item);
    QFETCH(bool, fails);
    QFETCH(bool, closes);
    Fixture f(memoOf("partner", threeItems(done)));
    if (fails)
        f.store.failing << QStringLiteral("toggleMemoItem ") + item;
    // Holds the store call open between its start and its result, so the test can look at the page
    // while the answer is outstanding.
    ScreensCallGate gate;
    f.store.gate = &gate;
    f.click("memoItemCheck-" + item);
    QTRY_COMPARE(f.store.calls, QStringList{"toggleMemoItem " + item});
    // The page waits for the store before it closes.
    QTest::qWait(20);
    QVERIFY(f.pageOpen());
    gate.open();
    if (closes) {
        QTRY_COMPARE(f.window.depth(), 1);
        return;
    }
    if (fails)
        QTRY_COMPARE(f.window.currentMessage(), QStringLiteral("항목 상태를 변경하지 못했습니다."));
    // Nothing should happen now, so a wrong close gets time to show itself.
    QTest::qWait(20);
    QVERIFY(f.pageOpen());
}

void TestMemoDetailPage::itemRowsFollowTheirAuthor()
{
    Fixture f(memoOf("me", {checklistItem("mine", "me"), checklistItem("theirs", "partner")}));
    // Any item can be checked off, but the edit and delete buttons belong to the item's author,
    // even when the user owns the memo.
    QVERIFY(f.find("memoItemCheck-theirs")->isEnabled());
    QVERIFY(!f.shown("editMemoItem-theirs"));
    QVERIFY(!f.shown("deleteMemoItem-theirs"));
    QVERIFY(f.shown("editMemoItem-mine"));
    QVERIFY(f.shown("deleteMemoItem-mine"));
    // The buttons' space is kept on every row, so the texts line up.
    QCOMPARE(f.find("memoDetailItemContent-theirs")->width(), f.find("memoDetailItemContent-mine")->width());
    f.click("memoItemCheck-theirs");
    QTRY_COMPARE(f.store.calls, QStringList{"toggleMemoItem theirs"});
    QVERIFY(f.pageOpen());
}

void TestMemoDetailPage::itemDialogAnswersTheTrimmedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    // An empty optional means the dialog ended without a text to save.
    QTest::addColumn<std::optional<QString>>("answer");

    QTest::newRow("trimmed by the button") << "  두부 한 모 🍲 \n" << false << std::optional<QString>("두부 한 모 🍲");
    QTest::newRow("trimmed by enter") << " 양파 " << true << std::optional<QString>("양파");
    // Blank text disables the button, and enter must not get round that.
    QTest::newRow("blank cannot be saved") << "   " << true << std::optional<QString>();
}

void TestMemoDetailPage::itemDialogAnswersTheTrimmedText()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(std::optional<QString>, answer);
    Fixture f(memoOf("me", threeItems({})));
    // Calls the dialog directly instead of through the page, to see its answer. The task stays
    // pending while the test types and clicks, and is awaited at the end.
    auto task = showMemoItemEditDialog(f.window.page, checklistItem("a", "me"));
    QTRY_VERIFY(f.window.findInOverlay("memoItemEditDialog"));
    auto* input = qobject_cast<QPlainTextEdit*>(f.window.findInOverlay("editMemoItemInput"));
    QCOMPARE(input->toPlainText(), QStringLiteral("우유 a"));
    input->setPlainText(typed);
    auto* save = qobject_cast<QPushButton*>(f.window.findInOverlay("saveMemoItemEdit"));
    // The button is on exactly when something is left after trimming.
    QCOMPARE(save->isEnabled(), answer.has_value());
    if (byEnter) {
        QTest::keyClick(input, Qt::Key_Return);
    } else {
        clickCentre(save);
    }
    // Enter left the dialog open, so it is cancelled here; otherwise the task awaited below would
    // have no end.
    if (!answer) {
        QVERIFY(f.window.findInOverlay("memoItemEditDialog"));
        clickCentre(f.window.findInOverlay("cancelMemoItemEdit"));
    }
    QCOMPARE(awaitTask(std::move(task)), answer);
}

void TestMemoDetailPage::unchangedItemTextCallsNothing()
{
    Fixture f(memoOf("me", threeItems({})));
    f.click("editMemoItem-a");
    QTRY_VERIFY(f.window.findInOverlay("editMemoItemInput"));
    // Trims to "우유 a", the text the item already has, so saving closes the dialog without a store
    // call.
    qobject_cast<QPlainTextEdit*>(f.window.findInOverlay("editMemoItemInput"))->setPlainText(" 우유 a  ");
    clickCentre(f.window.findInOverlay("saveMemoItemEdit"));
    QTRY_COMPARE(f.window.stack->overlay()->layerCount(), 0);
    QTest::qWait(20);
    QVERIFY(f.store.calls.isEmpty());

    // The counterpart: the same steps with a real change do reach the store, so the silence above
    // is not due to a broken save.
    f.click("editMemoItem-a");
    QTRY_VERIFY(f.window.findInOverlay("editMemoItemInput"));
    qobject_cast<QPlainTextEdit*>(f.window.findInOverlay("editMemoItemInput"))->setPlainText("우유 두 팩");
    clickCentre(f.window.findInOverlay("saveMemoItemEdit"));
    QTRY_COMPARE(f.store.calls, QStringList{"updateMemoItem a"});
}

void TestMemoDetailPage::itemDeleteAsksWithTheItemsText()
{
    Fixture f(memoOf("me", threeItems({})));
    // The refusal lets one test follow the whole way: question, store call and message.
    f.store.failing << QStringLiteral("deleteMemoItem b");
    f.click("deleteMemoItem-b");
    QTRY_VERIFY(f.window.findInOverlay("confirmDeleteMemoItem"));
    // The question quotes the item, so the user can see which row was hit.
    QCOMPARE(qobject_cast<QLabel*>(f.window.findInOverlay("orselBimConfirmMessage"))->text(),
             QStringLiteral("“우유 b” 항목이 모든 공간 멤버에게서 사라집니다."));
    clickCentre(f.window.findInOverlay("confirmDeleteMemoItem"));
    QTRY_COMPARE(f.store.calls, QStringList{"deleteMemoItem b"});
    QTRY_COMPARE(f.window.currentMessage(), QStringLiteral("항목을 삭제하지 못했습니다."));
}

void TestMemoDetailPage::inlineInputAddsTrimmedItems()
{
    Fixture f(memoOf("me", threeItems({})));
    f.click("openMemoItemComposer");
    QTRY_VERIFY(f.shown("memoItemInput"));
    auto* input = f.find<QLineEdit>("memoItemInput");
    // The focus arrives after the click has returned, so it has to be awaited.
    QTRY_VERIFY(input->hasFocus());
    input->setText(QStringLiteral("   "));
    QVERIFY(!f.find("addMemoItemButton")->isEnabled());
    // Enter does not go through the disabled button, so the blank text has to be turned away on
    // this way too.
    QTest::keyClick(input, Qt::Key_Return);
    QTest::qWait(20);
    QVERIFY(f.store.calls.isEmpty());

    f.store.failing << QStringLiteral("addMemoItem m1");
    input->setText(QStringLiteral(" 달걀 🥚 "));
    QVERIFY(f.find("addMemoItemButton")->isEnabled());
    f.click("addMemoItemButton");
    QTRY_COMPARE(f.window.currentMessage(), QStringLiteral("항목을 추가하지 못했습니다."));
    // The refused text stays untrimmed in the input, ready for the retry below.
    QCOMPARE(input->text(), QStringLiteral(" 달걀 🥚 "));

    f.store.failing.clear();
    QTest::keyClick(input, Qt::Key_Return);
    // The refused call and the retry. The input is emptied only after the second one succeeded.
    QTRY_COMPARE(f.store.calls.size(), 2);
    QTRY_VERIFY(input->text().isEmpty());
    // The input stays open and focused for the next item.
    QVERIFY(f.shown("memoItemInput"));
    QTRY_VERIFY(input->hasFocus());

    f.click("closeMemoItemComposer");
    QVERIFY(!f.shown("memoItemInput"));
    QVERIFY(f.shown("openMemoItemComposer"));
}

void TestMemoDetailPage::addFinishingAfterThePageWentTouchesNothing()
{
    Fixture f(memoOf("me", threeItems({})));
    ScreensCallGate gate;
    f.store.gate = &gate;
    f.click("openMemoItemComposer");
    QTRY_VERIFY(f.shown("memoItemInput"));
    f.find<QLineEdit>("memoItemInput")->setText(QStringLiteral("치즈"));
    f.click("addMemoItemButton");
    QTRY_COMPARE(f.store.calls, QStringList{"addMemoItem m1"});
    // Off while the addition is under way, so a second click cannot add the item twice.
    QVERIFY(!f.find("addMemoItemButton")->isEnabled());
    f.window.stack->navigator()->pop();
    // page is a guarded pointer, so null here means the page has really been deleted and not just
    // hidden.
    QTRY_VERIFY(!f.window.page);
    // The store answers after the page and its input were deleted.
    gate.open();
    // The rest of the addition runs in this time. It must notice that its page is gone; touching
    // the input would be a use after deletion.
    QTest::qWait(30);
    QCOMPARE(f.window.depth(), 1);
}

void TestMemoDetailPage::longContentPinsTheItemAction()
{
    QList<MemoItem> items;
    for (int i = 0; i < 24; ++i)
        items << checklistItem(QStringLiteral("i%1").arg(i), "me");
    Fixture f(memoOf("me", items));
    // The page decides this once the layout shows that the list does not fit, hence the retry.
    QTRY_VERIFY(f.window.page->isItemActionPinned());
    QWidget* pinned = f.find("memoDetailPinnedAction");
    QVERIFY(pinned->isVisible());
    // The action is moved, not copied: it has to be under the pinned area and, as checked next, no
    // longer inside the scrolling content.
    QVERIFY(pinned->isAncestorOf(f.window.page->itemAction()));
    QVERIFY(!f.window.page->content()->isAncestorOf(f.window.page->itemAction()));

    f.click("openMemoItemComposer");
    auto* input = f.find<QLineEdit>("memoItemInput");
    QTRY_VERIFY(input->hasFocus());
    input->setText(QStringLiteral("마지막 항목"));
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_COMPARE(f.store.calls, QStringList{"addMemoItem m1"});
    QScrollBar* bar = f.window.page->content()->verticalScrollBar();
    // Adding brings the end of the list into view, although the input itself lies outside the
    // scrolled area.
    QTRY_COMPARE(bar->value(), bar->maximum());
    QTRY_VERIFY(input->hasFocus());

    // Once pinned, the action stays under the list even when the content fits again.
    f.store.setMemos({memoOf("me", threeItems({}))});
    // The shorter list is laid out in this time. Moving the action back would take the input from
    // under a user who is typing.
    QTest::qWait(30);
    QVERIFY(f.window.page->isItemActionPinned());
    QVERIFY(pinned->isAncestorOf(f.window.page->itemAction()));
}

void TestMemoDetailPage::addedItemEndsFullyInView_data()
{
    // Whether the store's new list reaches the page before or after the add call returns. The page
    // has to scroll to the new row in both orders.
    QTest::addColumn<bool>("reportedLate");
    QTest::addColumn<QString>("text");

    QTest::newRow("reported before the call returns") << false << QStringLiteral("마지막 항목 🧀");
    QTest::newRow("reported after the call returned") << true << QStringLiteral("마지막 항목 🧀");
    // The row takes several lines, so a scroll position worked out for a single line would leave
    // its lower part cut off.
    QTest::newRow("a long item that wraps, reported late")
        << true
        << QStringLiteral(
               "유통기한이 긴 우유 두 팩과 저지방 요거트 네 개, 그리고 아이들 간식으로 먹을 바나나 한 송이와 "
               "사과 다섯 개를 잊지 말고 사 오기");
}

void TestMemoDetailPage::addedItemEndsFullyInView()
{
    QFETCH(bool, reportedLate);
    QFETCH(QString, text);
    QList<MemoItem> items = manyItems();
    Fixture f(memoOf("me", items));
    QTRY_VERIFY(f.window.page->isItemActionPinned());
    // Keeps the add call from returning until the test has chosen which comes first, the new list
    // or the result.
    ScreensCallGate gate;
    f.store.gate = &gate;
    f.click("openMemoItemComposer");
    auto* input = f.find<QLineEdit>("memoItemInput");
    QTRY_VERIFY(input->hasFocus());
    input->setText(text);
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_COMPARE(f.store.calls, QStringList{"addMemoItem m1"});

    MemoItem added = checklistItem(QStringLiteral("added"), "me");
    added.content = text;
    items << added;
    // The call is still held by the gate, so the page gets the new row before it learns that its
    // addition succeeded.
    if (!reportedLate)
        f.store.setMemos({memoOf("me", items)});
    gate.open();
    if (reportedLate) {
        // The store's list follows its own write a little later, after the page's own work of the
        // addition has run.
        QTRY_VERIFY(input->text().isEmpty());
        QTest::qWait(50);
        f.store.setMemos({memoOf("me", items)});
    }
    // Looked up without a retry: the row is expected as soon as the store has reported the list.
    auto* row = f.find("memoDetailItemRow-added");
    QVERIFY(row);
    QWidget* viewport = f.window.page->content()->viewport();
    // Worked out anew on each call, because layout and scrolling both move the row. The result is
    // in the viewport's coordinates.
    const auto rowInView = [&] { return QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()); };
    QTRY_VERIFY(row->isVisible() && viewport->rect().contains(rowInView()));
    QScrollBar* bar = f.window.page->content()->verticalScrollBar();
    QTRY_COMPARE(bar->value(), bar->maximum());
    // Checked a second time, now that the bar stands at its end: the last scrolling must not have
    // pushed the row out again.
    QVERIFY2(viewport->rect().contains(rowInView()),
             qPrintable(QStringLiteral("row %1 in a viewport of height %2")
                            .arg(QString::number(rowInView().top()) + "-" + QString::number(rowInView().bottom()))
                            .arg(viewport->height())));
    // What is drawn there is the row above the pinned action, not the action over the row.
    QWidget* pinned = f.find("memoDetailPinnedAction");
    // Both edges are mapped into the page so that they can be compared: the row's lower edge may
    // touch the top of the pinned area but not go below it.
    QVERIFY(row->mapTo(f.window.page, QPoint(0, row->height())).y() <= pinned->mapTo(f.window.page, QPoint()).y());
    QTRY_VERIFY(input->hasFocus());
}

void TestMemoDetailPage::itemDialogTakesTheFocusFromTheItemInput_data()
{
    QTest::addColumn<bool>("pinned");
    QTest::newRow("item input at the end of the list") << false;
    QTest::newRow("item input pinned under the list") << true;
}

void TestMemoDetailPage::itemDialogTakesTheFocusFromTheItemInput()
{
    QFETCH(bool, pinned);
    // 24 items overflow the page and pin the input; three leave it at the end of the list.
    Fixture f(memoOf("me", pinned ? manyItems() : threeItems({})));
    // Keyboard focus is given only in an active window; being exposed is not enough.
    QVERIFY(QTest::qWaitForWindowActive(&f.window.window));
    if (pinned)
        QTRY_VERIFY(f.window.page->isItemActionPinned());
    const QString item = pinned ? QStringLiteral("i0") : QStringLiteral("a");
    f.click("openMemoItemComposer");
    auto* itemInput = f.find<QLineEdit>("memoItemInput");
    QTRY_VERIFY(itemInput->hasFocus());
    // Half-typed text that serves as a witness: a key that strays into this input would change it.
    itemInput->setText(QStringLiteral("적는 중"));

    f.click("editMemoItem-" + item);
    QTRY_VERIFY(f.window.findInOverlay("editMemoItemInput"));
    auto* input = qobject_cast<QPlainTextEdit*>(f.window.findInOverlay("editMemoItemInput"));
    QTRY_VERIFY(input->hasFocus());
    // The page's own focus requests after the frame leave it there.
    QTest::qWait(50);
    QVERIFY(QApplication::focusWidget());
    // Typed into whatever widget has the focus, not into the dialog's input by name, so that a
    // stolen focus would show in the texts below.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" x2"));
    // The keys land after the existing text, so for item a the result is "우유 a x2".
    QCOMPARE(input->toPlainText(), QStringLiteral("우유 ") + item + QStringLiteral(" x2"));
    QCOMPARE(itemInput->text(), QStringLiteral("적는 중"));
    clickCentre(f.window.findInOverlay("saveMemoItemEdit"));
    // The text differs from the stored one, so it is saved, and this is the only store call: the
    // half-typed new item was not added.
    QTRY_COMPARE(f.store.calls, QStringList{"updateMemoItem " + item});
}

QTEST_MAIN(TestMemoDetailPage)
#include "tst_memo_detail_page.moc"
