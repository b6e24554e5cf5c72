/*
 * Checks how the inbox page follows its surroundings: the store it is given or makes, the
 * application's lifecycle, the minute timer, the window's width and mode, staged photos, errors
 * and the back request. Most tests let PageFixture show the page as the first route of a window,
 * then move the fake lifecycle, run the fake timers or act on the store. They judge the outcome by
 * counting contentRedrawn signals and the calls the fakes recorded. Work that the page puts off,
 * such as its start after the first frame, is waited for.
 */
#include "core/platform/fake_platform.h"
#include "core/platform/fake_shell.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "core/util/app_failure.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/inbox/memo_inbox_body.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/memo_fixtures.h"
#include "screens_fake_memo_store.h"
#include "screens_fake_picker.h"
#include "await_task.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

namespace {

// The page as the first route of a window, with fake platform components.
struct PageFixture {
    // The page gets plain pointers to these fakes. They are declared before the window and so
    // destroyed after it, which keeps them valid while the window's contents go.
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    ScreensFakeMemoStore store;
    ScreensFakePicker picker;
    // Shared ownership keeps the log readable after the page and its receiver are gone.
    std::shared_ptr<ShareReceiverLog> shares = std::make_shared<ShareReceiverLog>();
    QWidget window;
    RootStack* stack = new RootStack;
    QPointer<MemoInboxPage> page;

    // Without a store the config holds a null pointer and the page makes its own demonstration
    // store. The shell is not owned and must outlive the fixture.
    explicit PageFixture(bool withStore = true, int initialTab = 0, WindowsShell* shell = nullptr)
    {
        lifecycle.current = AppLifecycleState::resumed;
        MemoInboxPageConfig config;
        config.store = withStore ? &store : nullptr;
        config.attachmentPicker = &picker;
        config.windowsShell = shell;
        config.ports.lifecycle = &lifecycle;
        config.ports.timers = &timers;
        config.ports.clock = timers.localClock();
        config.ports.makeShareReceiver = FakeShareReceiver::maker(shares);
        config.initialTabIndex = initialTab;
        page = new MemoInboxPage(std::move(config));
        showAsFirstRoute(window, stack, page);
    }

    void closePage()
    {
        // Giving the navigator another first route removes the page. Its deletion may wait for the
        // event loop, so the end is seen by the QPointer turning null.
        stack->navigator()->setFirstRoute(new QWidget);
        QTRY_VERIFY(!page);
    }
};

}  // namespace

class TestMemoInboxPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsTheDemonstrationStoreWithoutAStore();
    void startsAGivenStoreAfterTheFirstFrameAndNeverDisposesIt();
    void opensOnTheInitialTab();
    void onlyTheLatestReturnFromTheBackgroundResets();
    void resumedToResumedOnlyRaisesTheGeneration();
    void failedResumeSkipsTheReset();
    void minuteTimerRedrawsOnlyWhileResumed();
    void passedReminderIsStruckAsTheWindowComesBack();
    void changesBeforeTheFirstFrameAreDrawnOnce();
    void removalDeletesStagedPhotos();
    void photosOfDemonstrationMemosGoWithTheirMemos();
    void bodyWidths_data();
    void bodyWidths();
    void compactWindowDropsTheBottomNavigation();
    void showErrorReplacesTheShownBar();
    void backRequestEmptiesTheSelectionFirst();
    void startsItsShareReceiverAfterTheFirstFrameAndReleasesIt();
    void refusesAConfigWithoutItsPlatformInputs_data();
    void refusesAConfigWithoutItsPlatformInputs();
};

void TestMemoInboxPage::startsTheDemonstrationStoreWithoutAStore()
{
    PageFixture f(false);
    QVERIFY(f.page->ownsController());
    QCOMPARE(f.page->controller()->currentUserId(), QStringLiteral("me"));
    QCOMPARE(f.page->inboxSession().userId(), QStringLiteral("me"));
    QVERIFY(!f.page->controller()->memos().isEmpty());
    // Watches the page's own store, to see at the end that it is deleted together with the page.
    QPointer<MemoStore> demo = f.page->controller();
    QSignalSpy redrawn(f.page.data(), &MemoInboxPage::contentRedrawn);
    // A store change redraws the tab body.
    awaitTask(demo->markDone(demo->memos().first()->id()));
    QVERIFY(redrawn.count() >= 1);
    f.closePage();
    QVERIFY(!demo);
}

void TestMemoInboxPage::startsAGivenStoreAfterTheFirstFrameAndNeverDisposesIt()
{
    PageFixture f;
    QVERIFY(!f.page->ownsController());
    QCOMPARE(f.page->controller(), &f.store);
    // Read before the test lets the event loop run again; the start is still to come.
    QCOMPARE(f.store.initializeCalls, 0);
    QTRY_COMPARE(f.store.initializeCalls, 1);
    QCOMPARE(f.page->inboxSession().userId(), QStringLiteral("me"));
    f.closePage();
    // The store belongs to the test, so the page must leave it usable.
    QVERIFY(!f.store.isDisposed());
}

void TestMemoInboxPage::opensOnTheInitialTab()
{
    PageFixture f(true, 2);
    QCOMPARE(f.page->tabIndex(), 2);
}

void TestMemoInboxPage::onlyTheLatestReturnFromTheBackgroundResets()
{
    PageFixture f;
    // Both returns below stay waiting in resumeSync, so the test decides when each one ends.
    f.store.holdResume = true;
    f.lifecycle.moveTo(AppLifecycleState::hidden);
    f.lifecycle.moveTo(AppLifecycleState::resumed);
    f.lifecycle.moveTo(AppLifecycleState::inactive);
    f.lifecycle.moveTo(AppLifecycleState::resumed);
    QCOMPARE(f.store.resumeCalls, 2);
    // Each change raises the generation by one: hidden 1, resumed 2, inactive 3, resumed 4. The
    // first return therefore waits with 2 while the page is already at 4.
    QCOMPARE(f.page->lifecycleGeneration(), 4);

    // Attached after the four changes, so it counts what the ended resumes cause and not the
    // changes themselves.
    QSignalSpy redrawn(f.page.data(), &MemoInboxPage::contentRedrawn);
    // The first return ends after a later change: its reset is skipped.
    f.store.releaseResume();
    // A reset made by mistake could come late, so a count of zero means something only after a
    // wait.
    QTest::qWait(20);
    QCOMPARE(redrawn.count(), 0);
    // The last return resets the tracking and redraws.
    f.store.releaseResume();
    QTRY_COMPARE(redrawn.count(), 1);
}

void TestMemoInboxPage::resumedToResumedOnlyRaisesTheGeneration()
{
    PageFixture f;
    QSignalSpy redrawn(f.page.data(), &MemoInboxPage::contentRedrawn);
    // The fixture already starts as resumed, so this is no return from the background and must not
    // resume the sync.
    f.lifecycle.moveTo(AppLifecycleState::resumed);
    QCOMPARE(f.page->lifecycleGeneration(), 1);
    QCOMPARE(f.store.resumeCalls, 0);
    QTest::qWait(20);
    QCOMPARE(redrawn.count(), 1);  // the lifecycle change itself, no reset
}

void TestMemoInboxPage::failedResumeSkipsTheReset()
{
    PageFixture f;
    f.store.failResume = true;
    f.lifecycle.moveTo(AppLifecycleState::hidden);
    // Attached after the move to hidden, so it counts what the return alone causes.
    QSignalSpy redrawn(f.page.data(), &MemoInboxPage::contentRedrawn);
    f.lifecycle.moveTo(AppLifecycleState::resumed);
    QTest::qWait(20);
    QCOMPARE(f.store.resumeCalls, 1);
    // The one redraw is that of the return itself; a second would be the reset that a failed
    // resume must leave out.
    QCOMPARE(redrawn.count(), 1);
}

void TestMemoInboxPage::minuteTimerRedrawsOnlyWhileResumed()
{
    PageFixture f;
    // The page's minute timer is the one live timer, so tickAll() below fires nothing else.
    QCOMPARE(f.timers.liveCount(), 1);
    QCOMPARE(f.timers.entries.front()->interval, std::chrono::milliseconds(60'000));
    QSignalSpy redrawn(f.page.data(), &MemoInboxPage::contentRedrawn);
    f.timers.tickAll();
    QCOMPARE(redrawn.count(), 1);
    for (AppLifecycleState background : {AppLifecycleState::inactive, AppLifecycleState::hidden}) {
        f.lifecycle.moveTo(background);
        // Drops a redraw made by the lifecycle change, leaving the count to the tick.
        redrawn.clear();
        f.timers.tickAll();
        QCOMPARE(redrawn.count(), 0);
    }
    f.closePage();
    // The timer must end with the page, or it would go on firing for a page that is gone.
    QCOMPARE(f.timers.liveCount(), 0);
}

void TestMemoInboxPage::passedReminderIsStruckAsTheWindowComesBack()
{
    PageFixture f;
    MemoFields fields = openMemoFields(QStringLiteral("r1"));
    fields.content = QStringLiteral("약 먹기 💊");
    // Due 30 seconds ahead on the fake clock: not yet passed when drawn, but 30 seconds past once
    // the clock has advanced by 60.
    fields.remindAt = f.timers.now().addSeconds(30).toLocal();
    f.store.setMemos({Memo::create(std::move(fields))});
    // Finds the label anew at each call, because a redraw may have replaced it. A missing or
    // hidden label counts as not struck.
    const auto struck = [&f] {
        auto* reminder = f.page->findChild<QLabel*>(QStringLiteral("memoReminder-r1"));
        return reminder && reminder->isVisible() && reminder->font().strikeOut();
    };
    QTRY_VERIFY(f.page->findChild<QLabel*>(QStringLiteral("memoReminder-r1")));
    QVERIFY(!struck());

    // In front, the next minute strikes a reminder that passed.
    f.timers.advance(std::chrono::seconds(60));
    QVERIFY(struck());

    // Without the focus or hidden, nothing is redrawn; coming back draws the present at once, not
    // at the next minute nor only after the sync has resumed (here it never does).
    f.store.failResume = true;
    for (AppLifecycleState away : {AppLifecycleState::inactive, AppLifecycleState::hidden}) {
        MemoFields later = openMemoFields(QStringLiteral("r1"));
        later.content = QStringLiteral("약 먹기 💊");
        // Again 30 seconds ahead. The 45 seconds spent away carry the clock 15 seconds past it, so
        // the reminder must be struck on the return.
        later.remindAt = f.timers.now().addSeconds(30).toLocal();
        f.store.setMemos({Memo::create(std::move(later))});
        // The new reminder has to be drawn unstruck first; otherwise the strike of the one before
        // would satisfy the last check.
        QTRY_VERIFY(!struck());
        f.lifecycle.moveTo(away);
        f.timers.advance(std::chrono::seconds(45));
        QVERIFY(!struck());
        f.lifecycle.moveTo(AppLifecycleState::resumed);
        // Checked without waiting: the redraw has to happen within the lifecycle change itself.
        QVERIFY(struck());
    }
}

void TestMemoInboxPage::changesBeforeTheFirstFrameAreDrawnOnce()
{
    // The page is declared after the fakes it points to, so it is destroyed before them.
    FakeAppLifecycle lifecycle;
    lifecycle.current = AppLifecycleState::resumed;
    FakeTimerFactory timers;
    ScreensFakeMemoStore store;
    MemoInboxPageConfig config;
    config.store = &store;
    config.ports.lifecycle = &lifecycle;
    config.ports.timers = &timers;
    config.ports.clock = timers.localClock();
    config.ports.makeShareReceiver = FakeShareReceiver::maker();
    // Never shown, so never drawn: the start's burst goes on.
    MemoInboxPage page(std::move(config));
    QSignalSpy redrawn(&page, &MemoInboxPage::contentRedrawn);
    QTest::qWait(1);
    lifecycle.moveTo(AppLifecycleState::inactive);
    timers.tickAll();
    lifecycle.moveTo(AppLifecycleState::resumed);
    // A tick and two lifecycle changes have happened and nothing is drawn yet; all of them go into
    // the one redraw awaited next.
    QCOMPARE(redrawn.count(), 0);
    QTRY_COMPARE(redrawn.count(), 1);
    // A second redraw, one for each cause, would show itself during this wait.
    QTest::qWait(20);
    QCOMPARE(redrawn.count(), 1);
}

void TestMemoInboxPage::removalDeletesStagedPhotos()
{
    PageFixture f;
    const QList<MemoAttachmentDraft> staged{
        {QStringLiteral("/staging/사진 1.jpg"), QStringLiteral("사진 1.jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("/staging/🐶.png"), QStringLiteral("🐶.png"), QStringLiteral("image/png")}};
    // addAttachmentDrafts gives back a changed draft; the page knows of the photos once that draft
    // is set.
    f.page->setMemoDraft(f.page->memoDraft()->addAttachmentDrafts(staged));
    f.closePage();
    // The files may be discarded after the page is already gone, so the count is waited for.
    QTRY_COMPARE(f.picker.discarded.size(), 2);
    QCOMPARE(f.picker.discarded.at(1).fileName, QStringLiteral("🐶.png"));
}

void TestMemoInboxPage::photosOfDemonstrationMemosGoWithTheirMemos()
{
    PageFixture f(false);
    MemoStore* demo = f.page->controller();
    const MemoAttachmentDraft kept{QStringLiteral("/staging/남김.jpg"), QStringLiteral("남김.jpg"),
                                   QStringLiteral("image/jpeg")};
    const MemoAttachmentDraft deleted{QStringLiteral("/staging/🐶.png"), QStringLiteral("🐶.png"),
                                      QStringLiteral("image/png")};
    const NewMemo first{QStringLiteral("남는 메모"), std::nullopt, std::nullopt, {kept}};
    awaitTask(demo->addMemo(first));
    // A memo may consist of a photo alone, with empty text.
    const NewMemo second{QString(), std::nullopt, std::nullopt, {deleted}};
    awaitTask(demo->addMemo(second));
    // A new memo goes to the front of the list, so the first is the one added last.
    const QString deletedId = demo->memos().first()->id();

    // Other changes keep every photo; deleting the memo deletes its photo's staged file.
    awaitTask(demo->markDone(deletedId));
    awaitTask(demo->reopen(deletedId));
    // Leaves time for a discard made by mistake to reach the picker.
    QTest::qWait(10);
    QVERIFY(f.picker.discarded.isEmpty());
    awaitTask(demo->deleteMemo(deletedId));
    QTRY_COMPARE(f.picker.discarded.size(), 1);
    QCOMPARE(f.picker.discarded.first().localPath, deleted.localPath);

    // The rest go with the page and its in-memory memos.
    f.closePage();
    QTRY_COMPARE(f.picker.discarded.size(), 2);
    // Discards are recorded in order: the deleted memo's photo came first, the kept one follows
    // with the page.
    QCOMPARE(f.picker.discarded.at(1).localPath, kept.localPath);
}

void TestMemoInboxPage::bodyWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QRect>("expected");
    // A wide body is centred: (1000 - 624) / 2 = 188. At 720 the same 624 leave 48 on each side;
    // one pixel less and the side margin drops to 18, so 719 - 36 = 683.
    QTest::newRow("1000 wide") << 1000 << false << QRect(188, 0, 624, 484);
    QTest::newRow("720 wide") << 720 << false << QRect(48, 0, 624, 484);
    QTest::newRow("719 wide") << 719 << false << QRect(18, 0, 683, 484);
    // Compact mode allows 644, centred at (1000 - 644) / 2 = 178. At 420 the margins of 18 decide:
    // 420 - 36 = 384. In every row 16 of the 500 in height are left out.
    QTest::newRow("1000 wide, compact") << 1000 << true << QRect(178, 0, 644, 484);
    QTest::newRow("420 wide, compact") << 420 << true << QRect(18, 0, 384, 484);
}

void TestMemoInboxPage::bodyWidths()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    QFETCH(QRect, expected);
    QCOMPARE(MemoInboxBody::tabBodyRect(QSize(width, 500), compact), expected);
    // The fixture below has no shell that could make its window compact, so the compact rows end
    // with the calculation.
    if (compact)
        return;
    // The page lays its body out the same way.
    PageFixture f;
    // The height differs from the 500 above, which does no harm: x and width alone are compared.
    f.window.resize(width, 800);
    QTRY_COMPARE(f.page->tabBody()->width(), expected.width());
    QCOMPARE(f.page->tabBody()->x(), expected.x());
}

void TestMemoInboxPage::compactWindowDropsTheBottomNavigation()
{
    // Declared before the fixture, so the shell outlives the page that points to it.
    FakeShell shell;
    PageFixture f(true, 3, shell.shell.get());
    auto* navigation = f.page->findChild<QWidget*>(QStringLiteral("memoInboxBottomNavigation"));
    auto* appBar = f.page->findChild<QWidget*>(QStringLiteral("memoInboxAppBar"));
    QVERIFY(navigation->isVisible());
    QCOMPARE(appBar->height(), 64);
    QSignalSpy redrawn(f.page.data(), &MemoInboxPage::contentRedrawn);
    awaitTask(shell.shell->toggleCompact());
    QVERIFY(f.page->isCompact());
    QVERIFY(!navigation->isVisible());
    QCOMPARE(appBar->height(), 48);
    QVERIFY(redrawn.count() >= 1);
    // The remembered tab survives compact mode.
    QCOMPARE(f.page->tabIndex(), 3);
    f.closePage();
}

void TestMemoInboxPage::showErrorReplacesTheShownBar()
{
    PageFixture f;
    MessageBarModel* bars = f.stack->messageBars();
    bars->show(MessageBarEntry{QStringLiteral("메모를 완료했습니다.")}, MessageBarModel::Placement::queue);
    f.page->showError(AppFailure(QStringLiteral("서버 <오류> 😢")));
    // The error takes the place of the bar already shown; queued behind it, the count would be 2.
    QCOMPARE(bars->count(), 1);
    QCOMPARE(bars->current()->text, QStringLiteral("처리하지 못했습니다: 서버 <오류> 😢"));
    QCOMPARE(bars->current()->durationMs, 4000);
    QVERIFY(bars->current()->actionLabel.isEmpty());
    // An empty error text still gives a bar, holding just the fixed beginning.
    f.page->showError(QString());
    QCOMPARE(bars->current()->text, QStringLiteral("처리하지 못했습니다: "));
}

void TestMemoInboxPage::backRequestEmptiesTheSelectionFirst()
{
    PageFixture f;
    QTRY_COMPARE(f.store.initializeCalls, 1);  // the guard is in place after the first frame
    f.page->setSelectedMemoIds({QStringLiteral("m1"), QStringLiteral("m2")});
    auto* navigation = f.page->findChild<QWidget*>(QStringLiteral("memoInboxBottomNavigation"));
    // The bottom navigation is hidden while memos are selected, so its return below shows that the
    // selection has ended.
    QVERIFY(!navigation->isVisible());
    // Escape acts as a back request. With a selection it is used up by emptying that.
    QTest::keyClick(f.page.data(), Qt::Key_Escape);
    QVERIFY(f.page->selectedMemoIds().isEmpty());
    QVERIFY(navigation->isVisible());
    // The same key press must not have removed the page as well.
    QVERIFY(f.page);
}

void TestMemoInboxPage::startsItsShareReceiverAfterTheFirstFrameAndReleasesIt()
{
    PageFixture f;
    // The receiver is made together with the page but started later, so the two counts are checked
    // apart.
    QCOMPARE(f.shares->made, 1);
    QTRY_COMPARE(f.shares->started, 1);
    QVERIFY(f.shares->handler);
    f.closePage();
    QTRY_COMPARE(f.shares->disposed, 1);
    // The page kept to one receiver for its whole life, releasing included.
    QCOMPARE(f.shares->made, 1);
}

void TestMemoInboxPage::refusesAConfigWithoutItsPlatformInputs_data()
{
    QTest::addColumn<QString>("missing");
    // Each row names the one port that is left empty while the other two are set.
    QTest::newRow("timers") << QStringLiteral("timers");
    QTest::newRow("clock") << QStringLiteral("clock");
    QTest::newRow("share receiver") << QStringLiteral("share receiver");
}

// A page never falls back to real timers, the system clock or a receiver of its own choosing.
void TestMemoInboxPage::refusesAConfigWithoutItsPlatformInputs()
{
    QFETCH(QString, missing);
    FakeTimerFactory timers;
    ScreensFakeMemoStore store;
    MemoInboxPageConfig config;
    config.store = &store;
    if (missing != u"timers")
        config.ports.timers = &timers;
    if (missing != u"clock")
        config.ports.clock = timers.localClock();
    if (missing != u"share receiver")
        config.ports.makeShareReceiver = FakeShareReceiver::maker();
    // The page is built inside the macro, because the constructor itself must throw.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, MemoInboxPage page(std::move(config)));
}

QTEST_MAIN(TestMemoInboxPage)
#include "tst_memo_inbox_page.moc"
