/*
 * Checks the stack of screens: awaiting a pushed route, going back by key or mouse, guards that
 * refuse to go back, and where the theme's style sheet applies. Each test opens a small window
 * with a root stack, whose navigator holds the routes and whose overlay holds dialogs and sheets
 * above them. A push is awaited through collect, which records the outcome in a shared object that
 * the test polls. A back request closes the top overlay layer before it touches a route.
 */
#include "core/presentation/awaited_outcome.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using orsel::test::collect;

namespace {

// Member order matters, because the line edit is created as a child of the first route. The stack
// starts without a parent and is taken over by the window through the layout.
struct Window {
    QWidget window;
    RootStack* stack = new RootStack;
    QWidget* first = new QWidget;
    QLineEdit* field = new QLineEdit(first);

    Window()
    {
        window.resize(420, 720);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        stack->navigator()->setFirstRoute(first);
        window.show();
    }
};

}  // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pushAwaitsThePoppedResult();
    void pushedRoutesAndOverlaysTakeTheThemeTheFirstRouteDoesNot();
    void backRequests_data();
    void backRequests();
    void guardsRefuseAndPopToFirstClosesAll();
};

void TestNavigator::pushAwaitsThePoppedResult()
{
    Window w;
    Navigator* navigator = w.stack->navigator();
    auto* route = new QWidget;
    auto result = std::make_shared<test::AwaitedOutcome>();
    auto task = collect(navigator->push(route), result);
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(navigator->currentRoute(), route);
    QCOMPARE(Navigator::of(route), navigator);
    navigator->pop(QStringLiteral("저장됨"));
    // The awaiting coroutine may resume only in a later event-loop turn, so the outcome is polled
    // rather than read directly after pop().
    QTRY_VERIFY(result->done);
    QCOMPARE(result->result->toString(), QStringLiteral("저장됨"));
    QCOMPARE(navigator->currentRoute(), w.first);
    navigator->pop();  // the first route stays
    QCOMPARE(navigator->depth(), 1);
}

// The theme's style sheet reaches the inputs of pushed routes and overlays; the first route, the
// home whose first frame counts, draws without the style-sheet style.
void TestNavigator::pushedRoutesAndOverlaysTakeTheThemeTheFirstRouteDoesNot()
{
    Window w;
    // QStyleSheetStyle is private to Qt and has no public header, so it is recognised by its class
    // name.
    const auto styledBySheet = [](const QWidget* widget) {
        return QByteArray(widget->style()->metaObject()->className()) == "QStyleSheetStyle";
    };
    auto* route = new QWidget;
    auto* routeField = new QLineEdit(route);
    auto pushed = w.stack->navigator()->push(route);
    auto* dialog = new QWidget;
    auto* dialogField = new QLineEdit(dialog);
    auto shown = w.stack->overlay()->showDialog(dialog);
    QTRY_VERIFY(dialogField->isVisible());
    QVERIFY(styledBySheet(routeField));
    QVERIFY(styledBySheet(dialogField));
    QVERIFY(!styledBySheet(w.field));
}

void TestNavigator::backRequests_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("Esc") << QStringLiteral("escape");
    QTest::newRow("Alt+Left") << QStringLiteral("altLeft");
    QTest::newRow("mouse back button") << QStringLiteral("mouseBack");
}

void TestNavigator::backRequests()
{
    QFETCH(QString, gesture);
    Window w;
    Navigator* navigator = w.stack->navigator();
    auto* route = new QLineEdit;
    auto result = std::make_shared<test::AwaitedOutcome>();
    auto task = collect(navigator->push(route), result);
    auto sheet = w.stack->overlay()->showBottomSheet(new QWidget, OverlayHost::SheetHeight{200});
    // The gesture goes to the route's line edit even while the sheet lies above it, so back
    // handling must work from an input that could take the key itself.
    const auto request = [&] {
        if (gesture == QLatin1String("escape"))
            QTest::keyClick(route, Qt::Key_Escape);
        else if (gesture == QLatin1String("altLeft"))
            QTest::keyClick(route, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(route, Qt::BackButton);
    };
    // The sheet on top goes first, then the route.
    request();
    QCOMPARE(w.stack->overlay()->layerCount(), 0);
    QCOMPARE(navigator->depth(), 2);
    request();
    QTRY_VERIFY(result->done);
    // Going back completes the push without a value, unlike pop() with an argument.
    QVERIFY(!result->result);
    QCOMPARE(navigator->depth(), 1);
}

void TestNavigator::guardsRefuseAndPopToFirstClosesAll()
{
    Window w;
    Navigator* navigator = w.stack->navigator();
    int selection = 2;
    // The guard is registered for a field inside the first route, not for the route itself, and
    // still has to be asked. True lets the request pass and false refuses it.
    navigator->setBackGuard(w.field, [&selection] {
        if (selection == 0)
            return true;
        selection = 0;  // a refused back request empties the selection instead
        return false;
    });
    // The guard refuses and sets the selection from 2 to 0, yet the request returns true, since it
    // was dealt with. The next request passes the guard and returns false, because only the first
    // route is left.
    QVERIFY(navigator->requestBack());
    QCOMPARE(selection, 0);
    QVERIFY(!navigator->requestBack());  // nothing to pop under the first route

    auto a = std::make_shared<test::AwaitedOutcome>();
    auto b = std::make_shared<test::AwaitedOutcome>();
    auto taskA = collect(navigator->push(new QWidget), a);
    auto taskB = collect(navigator->push(new QWidget), b);
    navigator->popToFirst();
    // Both pushes must complete, also the one for the route that lay underneath; otherwise its
    // caller would wait forever.
    QTRY_VERIFY(a->done && b->done);
    QVERIFY(!a->result && !b->result);
    QCOMPARE(navigator->currentRoute(), w.first);
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
