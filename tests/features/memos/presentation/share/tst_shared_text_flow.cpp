/*
 * Sends text to an inbox page as another application would and follows it through the share page
 * to a saved memo, or to nothing. The page registers its handler in a log shared with
 * ShareFixture; deliver waits for that handler, calls it and waits until the share page is the
 * current route. A save ends in one of two places: the space callback, which fills saved, or the
 * page's store when no callback is set. The last two cases remove the inbox before or during the
 * flow and check that nothing is stored.
 */
#include "core/platform/fake_platform.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/edit/memo_edit_parts.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/page_window.h"
#include "screens_fake_memo_store.h"
#include "features/memos/presentation/share/share_memo_page.h"
#include "features/memos/presentation/share/shared_memo_space_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace orsel;
using namespace orsel::test;

// Makes the column types known to the meta-type system, through which QTest stores test data and
// fetches it by type.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QList<orsel::MemoSpaceDestination>)

namespace {

// An inbox page as the first route of a window, with a share receiver the test delivers through.
struct ShareFixture {
    FakeTimerFactory timers;
    ScreensFakeMemoStore store;
    // Shared with the receiver that the page makes: the page's handler appears in it once
    // listening starts, and the test calls it from there.
    std::shared_ptr<ShareReceiverLog> shares = std::make_shared<ShareReceiverLog>();
    QWidget window;
    RootStack* stack = new RootStack;
    QPointer<MemoInboxPage> page;
    // Memos handed to the callback, including one whose save then fails, because the append comes
    // before the throw.
    QList<SharedMemo> saved;
    std::optional<QString> saveFailure;

    // adjust runs last, on a configuration already filled in, so it can override what is set here.
    // With withCallback false the save callback stays unset and a memo goes to store instead.
    explicit ShareFixture(const std::function<void(MemoInboxPageConfig&)>& adjust = {}, bool withCallback = true)
    {
        MemoInboxPageConfig config;
        config.store = &store;
        config.ports.timers = &timers;
        config.ports.clock = timers.localClock();
        config.ports.makeShareReceiver = FakeShareReceiver::maker(shares);
        if (withCallback) {
            // Takes the memo by value, since a coroutine can outlive the arguments of its caller.
            // It also uses members through this, so the flow has to end before the fixture does.
            config.space.onSaveSharedMemo = [this](SharedMemo memo) -> QCoro::Task<> {
                saved.append(memo);
                // The exception is kept in the task and rethrown where the task is awaited, which
                // is how a failed save gets back to the flow.
                if (saveFailure)
                    throw AppFailure(*saveFailure);
                co_return;
            };
        }
        if (adjust)
            adjust(config);
        page = new MemoInboxPage(std::move(config));
        showAsFirstRoute(window, stack, page);
    }

    // A share page still open is closed, and its flow let to finish, before the window goes.
    ~ShareFixture()
    {
        // Done here, while the members still live: saved and saveFailure are declared after window
        // and die before it, and a flow that was still running could reach them through the
        // callback.
        navigator()->popToFirst();
        (void)QTest::qWaitFor([this] { return !window.findChild<ShareMemoPage*>(); });
    }

    [[nodiscard]] Navigator* navigator() const { return stack->navigator(); }
    // Delivers text as another application would, once the page has started its receiver.
    ShareMemoPage* deliver(const QString& text)
    {
        // Each wait gives up after QTest's timeout and null is returned, so callers check the
        // result before they go on.
        if (!QTest::qWaitFor([this] { return static_cast<bool>(shares->handler); }))
            return nullptr;
        shares->handler(text);
        if (!QTest::qWaitFor([this] { return sharePage() != nullptr; }))
            return nullptr;
        return sharePage();
    }
    // Null while a route of another kind is on top, which is also how deliver knows that the share
    // page has not opened yet.
    [[nodiscard]] ShareMemoPage* sharePage() const { return qobject_cast<ShareMemoPage*>(navigator()->currentRoute()); }
    // Finds hidden widgets too and returns null when there is no match. shownSpace and save use
    // the result unchecked, so they need an open share page.
    template <typename T> T* find(const QString& key) const { return window.findChild<T*>(key); }
    [[nodiscard]] QString shownSpace() const { return find<QLabel>("selectedSharedMemoSpace")->text(); }
    void save() const { QTest::mouseClick(find<QPushButton>("saveSharedMemoButton"), Qt::LeftButton); }
    [[nodiscard]] int overlays() const { return stack->overlay()->layerCount(); }
    // A row of the open space sheet (a closed sheet may linger until it is deleted).
    [[nodiscard]] QWidget* spaceRow(const QString& spaceId) const
    {
        // Null when no sheet is open or the row is not in it, so a case can poll this until the
        // row appears.
        QWidget* sheet = stack->overlay()->topContent();
        return sheet ? sheet->findChild<QWidget*>(QStringLiteral("sharedMemoSpace-") + spaceId) : nullptr;
    }
};

// The order matters: p1 comes first and is therefore the space shown when the page names no listed
// one.
QList<MemoSpaceDestination> threeSpaces()
{
    return {{QStringLiteral("p1"), QStringLiteral("내 메모"), 0, true},
            {QStringLiteral("g1"), QStringLiteral("가족"), 2, false},
            {QStringLiteral("g2"), QStringLiteral("회사 🏢"), 0, false}};
}

}  // namespace

class TestSharedTextFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersTheCurrentSpaceWhenThePageNamesNone_data();
    void offersTheCurrentSpaceWhenThePageNamesNone();
    void opensOnThePagesSpaceOrTheFirst_data();
    void opensOnThePagesSpaceOrTheFirst();
    void blankTextCannotBeSavedUntilSomethingIsTyped();
    void anotherChosenSpaceIsWhereTheMemoGoes();
    void clearButtonRemovesTheDateAndTheReminder();
    void cancelSavesNothing();
    void failedSaveShowsTheErrorOnTheInbox();
    void pageRemovedBeforeDeliveryIgnoresTheText();
    void pageRemovedUnderTheSharePageSavesNothing();
};

void TestSharedTextFlow::offersTheCurrentSpaceWhenThePageNamesNone_data()
{
    // The same steps run for both destinations, and the branch at the end of the case picks the
    // record to read.
    QTest::addColumn<bool>("withCallback");
    QTest::newRow("to the gate's callback") << true;
    QTest::newRow("to the page's store") << false;
}

void TestSharedTextFlow::offersTheCurrentSpaceWhenThePageNamesNone()
{
    QFETCH(bool, withCallback);
    ShareFixture f({}, withCallback);
    ShareMemoPage* share = f.deliver(QStringLiteral("  우유 사기\n두부  "));
    QVERIFY(share);
    // No list and no space name are configured, so the page shows a stock name, and the callback
    // gets the id "current".
    QCOMPARE(f.shownSpace(), QStringLiteral("현재 공간"));
    // The editor keeps the text as delivered, outer spaces included. Trimming comes with saving:
    // the content checked below starts at 우유 and ends at 두부, with the line break between them
    // kept.
    QCOMPARE(share->editor()->toPlainText(), QStringLiteral("  우유 사기\n두부  "));
    // One space: no chevron, and a click opens nothing.
    auto* button = f.find<SharedMemoSpaceButton>("sharedMemoSpaceButton");
    QVERIFY(!button->canChoose());
    QVERIFY(!f.find<QLabel>("sharedMemoSpaceChevron"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Lets queued events run, so that a sheet opened a little later would still be counted.
    QTest::qWait(0);
    QCOMPARE(f.overlays(), 0);

    f.save();
    // The share page closes first and the memo may be recorded after that, so its arrival is
    // awaited separately.
    QTRY_COMPARE(f.navigator()->depth(), 1);
    if (withCallback) {
        QTRY_COMPARE(f.saved.size(), 1);
        QCOMPARE(f.saved.first().spaceId, QStringLiteral("current"));
        QCOMPARE(f.saved.first().content, QStringLiteral("우유 사기\n두부"));
        // The callback takes the place of the store; the memo must not end up in both.
        QVERIFY(f.store.addedMemos.isEmpty());
    } else {
        QTRY_COMPARE(f.store.addedMemos.size(), 1);
        QCOMPARE(f.store.addedMemos.first().content, QStringLiteral("우유 사기\n두부"));
        QVERIFY(!f.store.addedMemos.first().dueOn);
        QVERIFY(f.store.addedMemos.first().attachments.isEmpty());
    }
}

void TestSharedTextFlow::opensOnThePagesSpaceOrTheFirst_data()
{
    QTest::addColumn<QList<MemoSpaceDestination>>("destinations");
    QTest::addColumn<std::optional<QString>>("spaceId");
    QTest::addColumn<std::optional<QString>>("spaceName");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("canChoose");
    // g2 is the last of the three, so falling back to the first would show another name.
    QTest::newRow("the page's space") << threeSpaces() << std::optional<QString>("g2") << std::optional<QString>()
                                      << QStringLiteral("회사 🏢") << true;
    QTest::newRow("no space id: the first")
        << threeSpaces() << std::optional<QString>() << std::optional<QString>() << QStringLiteral("내 메모") << true;
    // An id that is not in the list is handled like no id at all.
    QTest::newRow("a space not listed: the first") << threeSpaces() << std::optional<QString>("gone")
                                                   << std::optional<QString>() << QStringLiteral("내 메모") << true;
    // With no list to look in, the name comes from the page, and the tags in it have to be shown
    // as typed.
    QTest::newRow("no list: the page's own name")
        << QList<MemoSpaceDestination>() << std::optional<QString>("s9") << std::optional<QString>("<b>동아리</b>")
        << QStringLiteral("<b>동아리</b>") << false;
}

void TestSharedTextFlow::opensOnThePagesSpaceOrTheFirst()
{
    QFETCH(QList<MemoSpaceDestination>, destinations);
    QFETCH(std::optional<QString>, spaceId);
    QFETCH(std::optional<QString>, spaceName);
    QFETCH(QString, shown);
    QFETCH(bool, canChoose);
    // Capturing by reference works because the constructor calls the function before it returns.
    ShareFixture f([&](MemoInboxPageConfig& config) {
        config.space.destinations = destinations;
        config.space.id = spaceId;
        config.space.name = spaceName;
    });
    QVERIFY(f.deliver(QStringLiteral("공유")));
    QCOMPARE(f.shownSpace(), shown);
    // A label left to detect the format would take this kind of name for rich text and show it in
    // bold without its tags.
    QCOMPARE(f.find<QLabel>("selectedSharedMemoSpace")->textFormat(), Qt::PlainText);
    QCOMPARE(f.find<SharedMemoSpaceButton>("sharedMemoSpaceButton")->canChoose(), canChoose);
    // The chevron must be absent, not merely hidden, when there is nothing to choose, because find
    // would return a hidden one too.
    QCOMPARE(f.find<QLabel>("sharedMemoSpaceChevron") != nullptr, canChoose);
}

void TestSharedTextFlow::blankTextCannotBeSavedUntilSomethingIsTyped()
{
    ShareFixture f;
    ShareMemoPage* share = f.deliver(QStringLiteral(" \n\t "));
    QVERIFY(share);
    auto* save = f.find<QPushButton>("saveSharedMemoButton");
    QVERIFY(!save->isEnabled());
    // Goes past the disabled button: the page itself has to refuse blank text. Depth 2 shows that
    // it stayed open.
    share->save();
    QCOMPARE(f.navigator()->depth(), 2);

    share->editor()->setFocus();
    // Puts the new character after the blanks, making " \n\t 빵"; trimming on save leaves 빵.
    share->editor()->moveCursor(QTextCursor::End);
    // QTextEdit inserts the text an event carries, so no real key code is needed for a Korean
    // syllable.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("빵"));
    QApplication::sendEvent(share->editor(), &typed);
    QVERIFY(save->isEnabled());
    f.save();
    QTRY_COMPARE(f.saved.size(), 1);
    QCOMPARE(f.saved.first().content, QStringLiteral("빵"));
}

void TestSharedTextFlow::anotherChosenSpaceIsWhereTheMemoGoes()
{
    ShareFixture f([](MemoInboxPageConfig& config) {
        config.space.destinations = threeSpaces();
        config.space.id = QStringLiteral("g1");
        config.space.name = QStringLiteral("가족");
    });
    QVERIFY(f.deliver(QStringLiteral("회의 자료 챙기기")));
    QCOMPARE(f.shownSpace(), QStringLiteral("가족"));

    // "닫기" leaves the choice as it was.
    QTest::mouseClick(f.find<SharedMemoSpaceButton>("sharedMemoSpaceButton"), Qt::LeftButton);
    QTRY_VERIFY(f.spaceRow("g1"));
    // The check mark belongs to the row of the current space and to no other.
    QVERIFY(f.spaceRow("g1")->findChild<QLabel*>("sharedMemoSpaceCheck"));
    QVERIFY(!f.spaceRow("g2")->findChild<QLabel*>("sharedMemoSpaceCheck"));
    QVERIFY(!f.spaceRow("p1")->findChild<QLabel*>("sharedMemoSpaceCheck"));
    QTest::mouseClick(f.find<QPushButton>("closeSharedMemoSpaces"), Qt::LeftButton);
    // Waiting for zero layers also makes sure that the next spaceRow looks into a new sheet and
    // not the closed one.
    QTRY_COMPARE(f.overlays(), 0);
    QCOMPARE(f.shownSpace(), QStringLiteral("가족"));

    QTest::mouseClick(f.find<SharedMemoSpaceButton>("sharedMemoSpaceButton"), Qt::LeftButton);
    QTRY_VERIFY(f.spaceRow("g2"));
    QTest::mouseClick(f.spaceRow("g2"), Qt::LeftButton);
    QTRY_COMPARE(f.shownSpace(), QStringLiteral("회사 🏢"));
    QTRY_COMPARE(f.overlays(), 0);

    f.save();
    QTRY_COMPARE(f.saved.size(), 1);
    // The space chosen in the sheet wins over g1, the one the page was configured with.
    QCOMPARE(f.saved.first().spaceId, QStringLiteral("g2"));
    QCOMPARE(f.saved.first().content, QStringLiteral("회의 자료 챙기기"));
}

// The date comes from the real date sheet; the clear button takes the reminder with it.
void TestSharedTextFlow::clearButtonRemovesTheDateAndTheReminder()
{
    ShareFixture f;
    ShareMemoPage* share = f.deliver(QStringLiteral("택배 받기"));
    QVERIFY(share);
    auto* dateButton = f.find<MemoEditDateButton>("sharedMemoDateButton");
    // The button exists from the start and is hidden while there is no date, so its visibility is
    // tested, not its presence.
    QVERIFY(!f.find<QToolButton>("clearSharedMemoDate")->isVisible());
    QTest::mouseClick(dateButton, Qt::LeftButton);
    QTRY_VERIFY(f.find<QPushButton>("quickDateTomorrow"));
    QTest::mouseClick(f.find<QPushButton>("quickDateTomorrow"), Qt::LeftButton);
    QTest::mouseClick(f.find<QPushButton>("sameDayMorningReminder"), Qt::LeftButton);
    QTest::mouseClick(f.find<QPushButton>("confirmDatePicker"), Qt::LeftButton);
    // Waits for the sheet's result to reach the draft. The reminder is then read without another
    // wait, so date and reminder have to arrive together.
    QTRY_VERIFY(share->draft()->dueOn());
    // Counted from the fake clock, tomorrow is 8 March 2026, and the same-day morning reminder
    // falls on that day at 7.
    QCOMPARE(share->draft()->remindAt(), DateTime::local(2026, 3, 8, 7));
    QTRY_VERIFY(f.find<QToolButton>("clearSharedMemoDate")->isVisible());

    QTest::mouseClick(f.find<QToolButton>("clearSharedMemoDate"), Qt::LeftButton);
    // Checked straight after the click: date and reminder have to be cleared within it.
    QVERIFY(!share->draft()->dueOn());
    QVERIFY(!share->draft()->remindAt());
    f.save();
    QTRY_COMPARE(f.saved.size(), 1);
    QVERIFY(!f.saved.first().dueOn);
    QVERIFY(!f.saved.first().remindAt);
}

void TestSharedTextFlow::cancelSavesNothing()
{
    ShareFixture f;
    QVERIFY(f.deliver(QStringLiteral("버릴 내용")));
    QCOMPARE(f.find<QToolButton>("cancelSharedMemo")->toolTip(), QStringLiteral("공유 메모 저장 취소"));
    QTest::mouseClick(f.find<QToolButton>("cancelSharedMemo"), Qt::LeftButton);
    QTRY_COMPARE(f.navigator()->depth(), 1);
    // Gives a save that was started anyway time to be recorded before both destinations are
    // checked.
    QTest::qWait(0);
    QVERIFY(f.saved.isEmpty());
    QVERIFY(f.store.addedMemos.isEmpty());
}

void TestSharedTextFlow::failedSaveShowsTheErrorOnTheInbox()
{
    ShareFixture f;
    // The angle brackets check that the failure's own text reaches the message bar unescaped,
    // after the fixed prefix.
    f.saveFailure = QStringLiteral("공간에 저장할 수 없어요 <오류>");
    QVERIFY(f.deliver(QStringLiteral("저장 안 될 메모")));
    f.save();
    MessageBarModel* bars = f.stack->messageBars();
    QTRY_VERIFY(bars->current());
    QCOMPARE(bars->current()->text, QStringLiteral("처리하지 못했습니다: 공간에 저장할 수 없어요 <오류>"));
    QCOMPARE(bars->current()->durationMs, 4000);
    // The shared text is not kept for another try.
    QCOMPARE(f.navigator()->depth(), 1);
}

void TestSharedTextFlow::pageRemovedBeforeDeliveryIgnoresTheText()
{
    ShareFixture f;
    QTRY_VERIFY(f.shares->handler);
    // A copy, so the late delivery can still be made whatever the log holds once the page is gone.
    const ShareReceiver::Handler handler = f.shares->handler;
    f.navigator()->setFirstRoute(new QWidget);
    // The page goes some time after its route is replaced; the handler must not run earlier, or
    // this would be an ordinary delivery.
    QTRY_VERIFY(!f.page);
    handler(QStringLiteral("늦게 온 공유"));
    QTest::qWait(0);
    QCOMPARE(f.navigator()->depth(), 1);
    QVERIFY(!f.window.findChild<ShareMemoPage*>());
    QVERIFY(f.saved.isEmpty());
    QVERIFY(f.store.addedMemos.isEmpty());
}

// The gate may rebuild the inbox while the share page is open; the flow of the old page ends.
void TestSharedTextFlow::pageRemovedUnderTheSharePageSavesNothing()
{
    // Without the callback a memo would go to the store, so an empty store below shows that the
    // flow did not save.
    ShareFixture f({}, false);
    QVERIFY(f.deliver(QStringLiteral("새 공간으로 가기 전")));
    auto* next = new QWidget;
    f.navigator()->setFirstRoute(next);
    QTRY_VERIFY(!f.page);
    QTRY_VERIFY(!f.window.findChild<ShareMemoPage*>());
    // The share page must come off without disturbing the route that took the inbox's place.
    QCOMPARE(f.navigator()->currentRoute(), next);
    QVERIFY(f.store.addedMemos.isEmpty());
    // Ending this way is not a failure, so no message may appear on the new page.
    QVERIFY(!f.stack->messageBars()->current());
}

QTEST_MAIN(TestSharedTextFlow)
#include "tst_shared_text_flow.moc"
