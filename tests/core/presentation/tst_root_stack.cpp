/*
 * Checks where the message bar sits in a RootStack and what it may cover. A fixture shows a page
 * with a marked floor button as the first route, and the tests then post a message and compare bar
 * geometry and hit-testing in stack coordinates. Layout settles through the event loop, so
 * positions are polled with QTRY_VERIFY before single-shot checks follow.
 */
#include "core/presentation/message_bar_floor.h"
#include "core/presentation/message_bar_host.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "features/memos/presentation/page_window.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using orsel::test::showAsFirstRoute;

namespace {

// A page with a bar along its bottom, as the inbox's bottom navigation.
struct PageWithFloor {
    QWidget window;
    RootStack* stack = new RootStack;
    QWidget* page = new QWidget;
    QPushButton* floor = nullptr;

    PageWithFloor()
    {
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        floor = new QPushButton(QStringLiteral("메모"), page);
        floor->setFixedHeight(62);
        layout->addWidget(floor);
        MessageBarFloor::mark(floor);
        showAsFirstRoute(window, stack, page, QSize(360, 214));
    }

    [[nodiscard]] MessageBarHost* bar() const { return stack->findChild<MessageBarHost*>(); }
    [[nodiscard]] int floorTop() const { return floor->mapTo(stack, QPoint(0, 0)).y(); }
    // The widget a click at the middle of widget reaches.
    [[nodiscard]] QWidget* clickedAt(const QWidget* widget) const
    {
        // childAt skips hidden widgets and gives the topmost one at that point, so comparing the
        // result with a button also proves that nothing lies over it.
        return stack->childAt(widget->mapTo(stack, widget->rect().center()));
    }
    void showMessage() const
    {
        stack->messageBars()->show(
            MessageBarEntry{QStringLiteral("날짜를 길게 누르면 그 날짜로 메모를 작성할 수 있어요."), 60000, QString(),
                            nullptr},
            MessageBarModel::Placement::replaceCurrent);
    }
};

}  // namespace

class TestRootStack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageBarFloatsAboveThePageFloor();
    void sheetLiesOverTheMessageBar_data();
    void sheetLiesOverTheMessageBar();
};

void TestRootStack::messageBarFloatsAboveThePageFloor()
{
    PageWithFloor f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.showMessage();
    // bar() gives null until the stack has such a child, so the null test must come before
    // isVisible().
    QTRY_VERIFY(f.bar() && f.bar()->isVisible());
    // QRect::bottom() is the last row inside the rectangle. With the floor's top at 152, the bar
    // may reach row 151 at most, so the two share no pixel.
    QVERIFY(f.bar()->geometry().bottom() < f.floorTop());
    QCOMPARE(f.clickedAt(f.floor), f.floor);

    // A route without the floor: the bar goes down to the window's bottom, and back up with it.
    auto* route = new QWidget;
    f.stack->navigator()->push(route);
    QTRY_VERIFY(f.bar()->geometry().bottom() > f.floorTop());
    f.stack->navigator()->pop();
    QTRY_VERIFY(f.bar()->geometry().bottom() < f.floorTop());

    // The floor growing or going moves the bar with it.
    f.floor->setFixedHeight(100);
    QTRY_VERIFY(f.bar()->geometry().bottom() < f.floorTop());
    f.floor->hide();
    // The hidden floor can no longer serve as a reference, so the original height of 62 does: in a
    // stack 214 high the bar's bottom must pass 152.
    QTRY_VERIFY(f.bar()->geometry().bottom() > f.stack->height() - 62);
}

void TestRootStack::sheetLiesOverTheMessageBar_data()
{
    QTest::addColumn<bool>("messageFirst");
    QTest::newRow("message, then sheet") << true;
    QTest::newRow("sheet, then message") << false;
}

void TestRootStack::sheetLiesOverTheMessageBar()
{
    QFETCH(bool, messageFirst);
    PageWithFloor f;
    // Without the floor the bar lies where the sheet's buttons are.
    f.floor->hide();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->addStretch(1);
    auto* apply = new QPushButton(QStringLiteral("이동"), sheet);
    apply->setFixedHeight(44);
    layout->addWidget(apply);
    if (messageFirst)
        f.showMessage();
    f.stack->overlay()->showBottomSheet(sheet, OverlayHost::SheetHeight{std::nullopt, 1.0});
    if (!messageFirst)
        f.showMessage();
    QTRY_VERIFY(f.bar() && f.bar()->isVisible() && apply->isVisible());
    // The overlap has to be real. If bar and button lay apart, the click check below would pass
    // whatever the stacking order.
    QVERIFY(f.bar()->geometry().intersects(QRect(apply->mapTo(f.stack, QPoint(0, 0)), apply->size())));
    QCOMPARE(f.clickedAt(apply), apply);
    QVERIFY(f.stack->childAt(f.bar()->geometry().center()) !=
            f.bar()->findChild<QWidget*>(QStringLiteral("messageBarText")));
}

QTEST_MAIN(TestRootStack)
#include "tst_root_stack.moc"
