#include "core/presentation/flow_layout.h"
#include "core/presentation/long_press_detector.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace orsel;

// The two small layout and gesture helpers of the screens.
class TestFlowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrapsWhenTheWidthRunsOut_data();
    void wrapsWhenTheWidthRunsOut();
    void longPressFiresOnlyWhenHeldStill_data();
    void longPressFiresOnlyWhenHeldStill();
};

void TestFlowLayout::wrapsWhenTheWidthRunsOut_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");
    QTest::newRow("all on one line") << 420 << 1;
    QTest::newRow("two per line") << 210 << 2;
    QTest::newRow("narrower than one item") << 50 << 4;
}

void TestFlowLayout::wrapsWhenTheWidthRunsOut()
{
    QFETCH(int, width);
    QFETCH(int, lines);
    QWidget host;
    auto* layout = new FlowLayout(&host, 8, 6);
    QList<QWidget*> items;
    for (int i = 0; i < 4; ++i) {
        auto* item = new QWidget;
        item->setFixedSize(96, 30);
        layout->addWidget(item);
        items << item;
    }
    QCOMPARE(layout->heightForWidth(width), lines * 30 + (lines - 1) * 6);
    layout->setGeometry(QRect(0, 0, width, 500));
    QSet<int> rows;
    for (QWidget* item : items) {
        rows.insert(item->geometry().y());
        QVERIFY(item->geometry().x() == 0 || item->geometry().right() < width);
    }
    QCOMPARE(rows.size(), lines);
}

void TestFlowLayout::longPressFiresOnlyWhenHeldStill_data()
{
    QTest::addColumn<bool>("hold");
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<bool>("fires");
    QTest::newRow("held") << true << 0 << true;
    QTest::newRow("short tap") << false << 0 << false;
    QTest::newRow("moved away") << true << 30 << false;
}

void TestFlowLayout::longPressFiresOnlyWhenHeldStill()
{
    QFETCH(bool, hold);
    QFETCH(int, moveBy);
    QFETCH(bool, fires);
    constexpr int kDelayMs = 60;
    QPushButton target(QStringLiteral("메모"));
    target.resize(200, 60);
    target.show();
    // Enter and leave events of a window that is still appearing would cancel the press.
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    LongPressDetector detector(&target, kDelayMs);
    QSignalSpy pressed(&detector, &LongPressDetector::longPressed);
    QSignalSpy clicked(&target, &QPushButton::clicked);

    // Mouse events reach the widget at once, without an event-loop turn in which the delay could end.
    QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(20, 20));
    if (moveBy)
        QTest::mouseMove(&target, QPoint(20 + moveBy, 20));
    if (fires)
        QTRY_COMPARE(pressed.count(), 1);
    else if (hold)
        QTest::qWait(3 * kDelayMs);
    QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(20 + moveBy, 20));
    // Nothing fires after the release either.
    QTest::qWait(2 * kDelayMs);
    QCOMPARE(pressed.count(), fires ? 1 : 0);
    // A long press is not also a click.
    QCOMPARE(clicked.count(), fires ? 0 : 1);
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flow_layout.moc"
