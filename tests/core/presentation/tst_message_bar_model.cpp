/*
 * Checks the message bars from three sides: the model that decides which bar is current, the
 * catalogue of bars for memos, and the host widget that draws the current one. A bar enters
 * through show() with a placement that either replaces the current bar or waits behind it, and
 * leaves by dismissal, by its action, or when its time runs out. Each change of the current bar is
 * announced by currentChanged, which the tests count or record. The catalogue is compared with a
 * table of texts, durations and placements.
 */
#include "core/presentation/message_bar_host.h"
#include "core/presentation/message_bar_model.h"
#include "features/memos/presentation/shared/memo_message_bars.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace orsel;
using Placement = MessageBarModel::Placement;

class TestMessageBarModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replaceAndQueue_data();
    void replaceAndQueue();
    void actionRunsOnceAndClosesTheBar();
    void barsLeaveAfterTheirDuration();
    void memoBarCatalogue_data();
    void memoBarCatalogue();
    void hostShowsPlainTextAndClosesWithItsButton();
};

void TestMessageBarModel::replaceAndQueue_data()
{
    QTest::addColumn<int>("second");  // placement of the second bar
    QTest::addColumn<QString>("shownAfterSecond");
    // An empty cell means that no bar is left after the dismissal.
    QTest::addColumn<QString>("shownAfterDismiss");
    QTest::newRow("replace") << int(Placement::replaceCurrent) << QStringLiteral("둘째 🐶") << QString();
    QTest::newRow("queue") << int(Placement::queue) << QStringLiteral("첫째") << QStringLiteral("둘째 🐶");
}

void TestMessageBarModel::replaceAndQueue()
{
    QFETCH(int, second);
    QFETCH(QString, shownAfterSecond);
    QFETCH(QString, shownAfterDismiss);
    MessageBarModel model;
    QSignalSpy changed(&model, &MessageBarModel::currentChanged);
    model.show(MessageBarEntry{QStringLiteral("첫째")}, Placement::queue);
    model.show(MessageBarEntry{QStringLiteral("둘째 🐶")}, static_cast<Placement>(second));
    QCOMPARE(model.current()->text, shownAfterSecond);
    // Showing the first bar emits once. Replacing it emits again, giving 2, while a queued bar
    // leaves the current one alone, so the count stays at 1.
    QCOMPARE(changed.count(), second == int(Placement::replaceCurrent) ? 2 : 1);
    model.dismissCurrent();
    QCOMPARE(model.current() ? model.current()->text : QString(), shownAfterDismiss);
}

void TestMessageBarModel::actionRunsOnceAndClosesTheBar()
{
    MessageBarModel model;
    int runs = 0;
    model.show(MessageBarEntry{QStringLiteral("메모를 완료했습니다."), 4000, QStringLiteral("실행 취소"),
                               [&] {
                                   ++runs;
                                   // A re-entrant message from inside the action.
                                   model.show(MessageBarEntry{QStringLiteral("다시 열었습니다")},
                                              Placement::replaceCurrent);
                               }},
               Placement::replaceCurrent);
    // The first call runs the action, which shows another bar before it returns. The second call
    // must not run it again, and after both no bar may remain, not even the one shown from inside
    // the action.
    model.triggerAction();
    model.triggerAction();
    QCOMPARE(runs, 1);
    QCOMPARE(model.count(), 0);
}

void TestMessageBarModel::barsLeaveAfterTheirDuration()
{
    MessageBarModel model;
    // Every bar shown, in order, read at each change: a short bar may come and go between two polls.
    QStringList shown;
    // The final change leaves no current bar and is recorded as an empty string. An extra gap
    // between a and b would add another empty entry and fail the comparison.
    connect(&model, &MessageBarModel::currentChanged, &model,
            [&] { shown << (model.current() ? model.current()->text : QString()); });
    model.show(MessageBarEntry{QStringLiteral("a"), 30}, Placement::queue);
    model.show(MessageBarEntry{QStringLiteral("b"), 30}, Placement::queue);
    QTRY_VERIFY(!model.current());
    QCOMPARE(shown, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
}

void TestMessageBarModel::memoBarCatalogue_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("replaces");
    QTest::addColumn<QString>("action");
    // The first column is an index into the list built in memoBarCatalogue, so the numbers here
    // and the order there must change together.
    QTest::newRow("error") << 0 << QStringLiteral("처리하지 못했습니다: 네트워크 😢") << 4000 << true << QString();
    QTest::newRow("completed") << 1 << QStringLiteral("메모를 완료했습니다.") << 4000 << true
                               << QStringLiteral("실행 취소");
    QTest::newRow("deleted") << 2 << QStringLiteral("메모 3개를 삭제했습니다.") << 3000 << true << QString();
    // The two numbers in the text are the arguments 2 and 1, deleted first and failed second.
    QTest::newRow("partly deleted") << 3 << QStringLiteral("메모 2개를 삭제하고 1개는 처리하지 못했습니다.") << 3000
                                    << true << QString();
    QTest::newRow("order") << 4 << QStringLiteral("메모 순서를 저장하지 못했습니다.") << 4000 << false << QString();
    QTest::newRow("link") << 5 << QStringLiteral("링크를 열 수 없습니다.") << 3000 << true << QString();
    QTest::newRow("service page") << 6 << QStringLiteral("페이지를 열지 못했습니다. 잠시 후 다시 시도해주세요.") << 4000
                                  << false << QString();
}

void TestMessageBarModel::memoBarCatalogue()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(int, duration);
    QFETCH(bool, replaces);
    QFETCH(QString, action);
    // All seven bars are built for every row, and the row then picks one. The empty lambda given
    // to memoCompleted still counts as an action, because it is a callable.
    const QList<MemoMessageBar> bars{memo_bars::operationFailed(QStringLiteral("네트워크 😢")),
                                     memo_bars::memoCompleted([] {}),
                                     memo_bars::memosDeleted(3),
                                     memo_bars::memosPartlyDeleted(2, 1),
                                     memo_bars::orderNotSaved(),
                                     memo_bars::linkNotOpened(),
                                     memo_bars::servicePageNotOpened()};
    const MemoMessageBar& bar = bars.at(which);
    QCOMPARE(bar.entry.text, text);
    QCOMPARE(bar.entry.durationMs, duration);
    QCOMPARE(bar.placement == Placement::replaceCurrent, replaces);
    QCOMPARE(bar.entry.actionLabel, action);
    // Label and action belong together: a label without an action would be a dead button, and an
    // action without a label could not be offered.
    QCOMPARE(static_cast<bool>(bar.entry.action), !action.isEmpty());
}

void TestMessageBarModel::hostShowsPlainTextAndClosesWithItsButton()
{
    QWidget screen;
    screen.resize(420, 600);
    MessageBarModel model;
    // Locals are destroyed in reverse order, so the host goes before the model and the screen
    // whose pointers it holds.
    MessageBarHost host(&model, &screen);
    screen.show();
    QVERIFY(!host.isVisible());
    // The text contains tags on purpose. With the label set to plain text they appear literally
    // instead of turning the word bold.
    model.show(MessageBarEntry{QStringLiteral("<b>서버</b> 오류")}, Placement::replaceCurrent);
    QVERIFY(host.isVisible());
    auto* text = host.findChild<QLabel*>(QStringLiteral("messageBarText"));
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), QStringLiteral("<b>서버</b> 오류"));
    // The entry has no action label, so the button exists in the host but stays hidden.
    QVERIFY(!host.findChild<QPushButton*>(QStringLiteral("messageBarAction"))->isVisible());
    QVERIFY(host.geometry().bottom() < screen.height());
    // The click has to travel through the model: the current bar is cleared there, and the host
    // hides in response.
    QTest::mouseClick(host.findChild<QToolButton*>(QStringLiteral("messageBarClose")), Qt::LeftButton);
    QVERIFY(!model.current());
    QVERIFY(!host.isVisible());
}

QTEST_MAIN(TestMessageBarModel)
#include "tst_message_bar_model.moc"
