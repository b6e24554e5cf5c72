/*
 * Checks the layers shown above a window: dialogs, bottom sheets, menus and the confirm dialog
 * built on them. Showing a layer returns something to await, which completes with a value when the
 * content finishes and empty when the layer is dismissed or its window goes away. The tests keep
 * that task in a local variable, act on the layer, then poll the shared result. The number of
 * layers changes at once, while the result may arrive a few event-loop turns later. Where looks
 * matter, the window is painted red and grabbed, so pixels show what the layer covers.
 */
#include "core/presentation/awaited_outcome.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using orsel::test::collect;

namespace {

// The parameters are taken by value because they must live in the coroutine across the co_await.
// An empty optional means no answer yet, which differs from an answer of false.
QCoro::Task<> collectConfirm(QWidget* context, ConfirmDialogOptions options, std::shared_ptr<std::optional<bool>> out)
{
    *out = co_await showOrselBimConfirmDialog(context, std::move(options));
}

// A red window shows wherever an overlay leaves its ground unpainted.
void paintRed(QWidget& window)
{
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
}

// The resize gives the size at once, and the minimum keeps a layout from shrinking it later. The
// widget has no parent, so the caller must hand it to something that owns it.
QWidget* sized(int width, int height)
{
    auto* widget = new QWidget;
    widget->setMinimumSize(width, height);
    widget->resize(width, height);
    return widget;
}

}  // namespace

class TestOverlayHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dialogResultAndDismissal_data();
    void dialogResultAndDismissal();
    void abandonedLayersCompleteEmpty();
    void dialogTallerThanTheWindowScrollsInsideItsCard();
    void bottomSheetHeightsAndDragDismissal_data();
    void bottomSheetHeightsAndDragDismissal();
    void bottomSheetLiesOnARoundedSurfaceWithAGrip();
    void menuOpensUnderItsAnchorInsideTheHost();
    void confirmDialogResults_data();
    void confirmDialogResults();
};

void TestOverlayHost::dialogResultAndDismissal_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("hasResult");
    QTest::newRow("finished with a result") << QStringLiteral("finish") << true;
    QTest::newRow("scrim tap") << QStringLiteral("scrim") << false;
    QTest::newRow("back request") << QStringLiteral("back") << false;
}

void TestOverlayHost::dialogResultAndDismissal()
{
    QFETCH(QString, how);
    QFETCH(bool, hasResult);
    QWidget window;
    window.resize(420, 720);
    auto* host = new OverlayHost(&window);
    window.show();

    auto* content = sized(200, 100);
    auto* button = new QPushButton(QStringLiteral("확인"), content);
    auto result = std::make_shared<test::AwaitedOutcome>();
    auto task = collect(host->showDialog(content), result);
    QCOMPARE(host->layerCount(), 1);
    QVERIFY(host->isVisible());
    // A dialog that fits lies whole on its card, in the middle.
    QWidget* card = host->findChild<QWidget*>(QStringLiteral("dialogSurface"));
    QVERIFY(card && card->isAncestorOf(content));
    // Centred in 420 by 720: (420 - 200) / 2 = 110 and (720 - 100) / 2 = 310.
    QCOMPARE(card->geometry(), QRect(QPoint(110, 310), QSize(200, 100)));
    QCOMPARE(content->size(), card->size());

    if (how == QLatin1String("finish")) {
        // The button is enough to find the layer: finish() is given a widget inside the dialog,
        // not the dialog or the host.
        QVERIFY(OverlayHost::finish(button, QStringLiteral("예")));
        QVERIFY(!OverlayHost::finish(button, QStringLiteral("두 번째")));  // a re-entrant close is a no-op
    } else if (how == QLatin1String("scrim")) {
        // The point (5, 5) lies well outside the card, which starts at (110, 310), so the click
        // lands on the scrim.
        QTest::mouseClick(host->findChild<QWidget*>(QStringLiteral("overlayLayer")), Qt::LeftButton, {}, QPoint(5, 5));
    } else {
        QVERIFY(host->dismissTop());
    }
    QCOMPARE(host->layerCount(), 0);
    QTRY_VERIFY(result->done);
    QCOMPARE(result->result.has_value(), hasResult);
    if (hasResult)
        QCOMPARE(result->result->toString(), QStringLiteral("예"));
    // With no layer left the host must hide, or it would keep covering the window beneath.
    QVERIFY(!host->isVisible());
}

void TestOverlayHost::abandonedLayersCompleteEmpty()
{
    auto result = std::make_shared<test::AwaitedOutcome>();
    // Declared outside the block so that the task outlives the window and can still complete after
    // it.
    QCoro::Task<> task;
    {
        QWidget window;
        window.resize(300, 300);
        auto* host = new OverlayHost(&window);
        // The false makes the dialog refuse dismissal, so the end of the window is what ends the
        // wait.
        task = collect(host->showDialog(sized(100, 100), false), result);
        QVERIFY(!host->dismissTop());  // not dismissible
    }
    // Leaving the block destroyed the window, and the host with it, while the dialog was open. The
    // wait must still end, with no value, or the awaiting code would hang.
    QTRY_VERIFY(result->done);
    QVERIFY(!result->result.has_value());
}

void TestOverlayHost::dialogTallerThanTheWindowScrollsInsideItsCard()
{
    QWidget window;
    paintRed(window);
    window.resize(360, 250);
    auto* host = new OverlayHost(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // Wider and higher than the window would take.
    layout->addItem(new QSpacerItem(500, 600, QSizePolicy::Preferred, QSizePolicy::Fixed));
    auto* button = new QPushButton(QStringLiteral("확인"), content);
    layout->addWidget(button);
    auto result = std::make_shared<test::AwaitedOutcome>();
    auto task = collect(host->showDialog(content), result);

    QWidget* card = host->findChild<QWidget*>(QStringLiteral("dialogSurface"));
    QVERIFY(card);
    // The card takes the window less a margin of 28 at the sides and 24 above and below: 360 - 56
    // = 304 and 250 - 48 = 202.
    QCOMPARE(card->geometry(), QRect(28, 24, 304, 202));
    QVERIFY(content->height() > card->height());
    auto* scroll = card->findChild<QScrollArea*>();
    QVERIFY(scroll);
    // The button is the last item under a spacer 600 high, so it can be reached only by scrolling
    // to the end.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QTRY_VERIFY(card->rect().contains(QRect(button->mapTo(card, QPoint(0, 0)), button->size())));

    const QImage shot = window.grab().toImage();
    const QRect area = card->geometry();
    // The samples near the edges sit 20 pixels in from the corners, clear of the rounding, and
    // must be white, so the card is filled right to its edges.
    for (const QPoint at : {area.center(), QPoint(area.left() + 20, area.top() + 3),
                            QPoint(area.left() + 20, area.bottom() - 3), QPoint(area.right() - 20, area.bottom() - 3)})
        QCOMPARE(shot.pixelColor(at), QColor(Qt::white));
    // Round at all four corners, the scroll bar too: the scrimmed window shows there.
    for (const QPoint at : {area.topLeft() + QPoint(1, 1), area.topRight() + QPoint(-1, 1),
                            area.bottomLeft() + QPoint(1, -1), area.bottomRight() + QPoint(-1, -1)})
        QVERIFY(shot.pixelColor(at) != QColor(Qt::white) && shot.pixelColor(at).red() > shot.pixelColor(at).blue());
}

void TestOverlayHost::bottomSheetHeightsAndDragDismissal_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<qreal>("fraction");
    QTest::addColumn<int>("expectedHeight");
    QTest::addColumn<int>("drag");
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("fixed, small drag snaps back") << 300 << 0.0 << 300 << 40 << false;
    // Half of the host's 720 is 360. A drag of 200 is far enough to close the sheet, while the 40
    // in the row above is not.
    QTest::newRow("fraction, long drag closes") << 0 << 0.5 << 360 << 200 << true;
    // The height is limited to that of the host, 720. A drag of 0 skips the mouse part.
    QTest::newRow("fixed taller than the host") << 2000 << 0.0 << 720 << 0 << false;
}

void TestOverlayHost::bottomSheetHeightsAndDragDismissal()
{
    QFETCH(int, fixed);
    QFETCH(qreal, fraction);
    QFETCH(int, expectedHeight);
    QFETCH(int, drag);
    QFETCH(bool, dismissed);
    QWidget window;
    window.resize(420, 720);
    auto* host = new OverlayHost(&window);
    window.show();
    auto* sheet = new QWidget;
    // The fixed height is set only when the row gives one; left unset, the fraction decides.
    OverlayHost::SheetHeight height;
    if (fixed > 0)
        height.fixed = fixed;
    height.fraction = fraction;
    auto result = std::make_shared<test::AwaitedOutcome>();
    auto task = collect(host->showBottomSheet(sheet, height), result);
    QWidget* surface = host->findChild<QWidget*>(QStringLiteral("bottomSheetSurface"));
    QVERIFY(surface && sheet->parentWidget() == surface);
    QCOMPARE(surface->height(), expectedHeight);
    // QRect::bottom() is top + height - 1, so a sheet that touches the lower edge of a window 720
    // high ends at 719.
    QCOMPARE(surface->geometry().bottom(), 719);
    QCOMPARE(surface->width(), 420);
    if (drag > 0) {
        QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(100, 10));
        // Built by hand so that the move reports the left button as held, which is how Qt
        // describes a drag; without it the move would look like hovering.
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 10 + drag), sheet->mapToGlobal(QPointF(100, 10 + drag)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sheet, &move);
        QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(100, 10 + drag));
    }
    QCOMPARE(host->layerCount(), dismissed ? 0 : 1);
    // A short drag must leave the sheet where it began, read directly after the release.
    if (!dismissed)
        QCOMPARE(surface->geometry().bottom(), 719);
}

void TestOverlayHost::bottomSheetLiesOnARoundedSurfaceWithAGrip()
{
    QWidget window;
    paintRed(window);
    window.resize(420, 720);
    auto* host = new OverlayHost(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* sheet = new QWidget;
    OverlayHost::SheetHeight height;
    height.fixed = 300;
    auto result = std::make_shared<test::AwaitedOutcome>();
    auto task = collect(host->showBottomSheet(sheet, height), result);
    const QImage shot = window.grab().toImage();
    // The sheet's place in the window: 300 high at the bottom of 720, so it starts at y = 420.
    const QRect area(0, 420, 420, 300);
    QCOMPARE(shot.pixelColor(area.center()), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(area.left() + 5, area.bottom() - 5), QColor(Qt::white));
    // The top corners are round: the scrimmed window shows in them, white beside them.
    QVERIFY(shot.pixelColor(area.topLeft() + QPoint(1, 1)) != QColor(Qt::white));
    QVERIFY(shot.pixelColor(area.topRight() + QPoint(-1, 1)) != QColor(Qt::white));
    // The same pixel row as the corner samples, but 40 pixels along, past the curve.
    QCOMPARE(shot.pixelColor(area.topLeft() + QPoint(40, 1)), QColor(Qt::white));
    QWidget* grip = host->findChild<QWidget*>(QStringLiteral("bottomSheetGrip"));
    QVERIFY(grip && grip->isVisible());
    // Positions are mapped to the window because a widget's own geometry is relative to its
    // parent.
    const QRect gripArea(grip->mapTo(&window, QPoint(0, 0)), grip->size());
    QCOMPARE(gripArea.center().x(), area.center().x());
    // The grip lies on the surface above the content, so the content starts lower than the surface
    // does.
    QVERIFY(gripArea.top() > area.top() && gripArea.bottom() < sheet->mapTo(&window, QPoint(0, 0)).y());
}

void TestOverlayHost::menuOpensUnderItsAnchorInsideTheHost()
{
    QWidget window;
    window.resize(420, 720);
    auto* host = new OverlayHost(&window);
    window.show();
    auto* menu = sized(260, 200);
    auto result = std::make_shared<test::AwaitedOutcome>();
    auto task = collect(host->showMenu(menu, QRect(300, 40, 100, 20)), result);
    // The anchor starts at y = 40 and is 20 high, so the menu opens at 60.
    QCOMPARE(menu->y(), 60);
    // Placed at the anchor's x = 300, a menu 260 wide would run past the right edge at 420. It has
    // to move left until 8 pixels stay free.
    QVERIFY(menu->geometry().right() <= 420 - 8);
    // A press outside the menu closes it without a result.
    QTest::mouseClick(host->findChild<QWidget*>(QStringLiteral("overlayLayer")), Qt::LeftButton, {}, QPoint(10, 600));
    QTRY_VERIFY(result->done);
    QVERIFY(!result->result);
}

void TestOverlayHost::confirmDialogResults_data()
{
    QTest::addColumn<QString>("how");
    // The destructive flag varies between the rows but has no say in the answer: confirming gives
    // true, and every other way out gives false.
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("expected");
    QTest::newRow("confirm") << QStringLiteral("confirm") << true << true;
    QTest::newRow("cancel") << QStringLiteral("cancel") << false << false;
    QTest::newRow("tap outside") << QStringLiteral("outside") << false << false;
    QTest::newRow("Esc") << QStringLiteral("escape") << true << false;
}

void TestOverlayHost::confirmDialogResults()
{
    QFETCH(QString, how);
    QFETCH(bool, destructive);
    QFETCH(bool, expected);
    QWidget window;
    window.resize(420, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new RootStack;
    layout->addWidget(stack);
    // The dialog is asked for with this screen as its context and has to appear in the overlay of
    // the stack around it.
    auto* screen = new QWidget;
    stack->navigator()->setFirstRoute(screen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto result = std::make_shared<std::optional<bool>>();
    auto task = collectConfirm(screen,
                               ConfirmDialogOptions{QStringLiteral("메모를 삭제할까요? 🗑"),
                                                    QStringLiteral("<i>되돌릴 수 없습니다</i>"), QStringLiteral("삭제"),
                                                    QStringLiteral("confirmDeleteMemo"), destructive},
                               result);
    // A coroutine runs up to its first suspension when called, so the dialog can be looked up
    // without waiting.
    auto* dialog = window.findChild<OrselBimConfirmDialog*>(QStringLiteral("orselBimConfirmDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->width() <= 360);
    // The message contains tags, which must be shown as typed and not as italics.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("orselBimConfirmMessage"))->textFormat(), Qt::PlainText);
    QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("orselBimConfirmIcon")));
    // The confirm button takes its object name from the options, so each caller can give its own
    // button a distinct name.
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmDeleteMemo"));
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), QStringLiteral("삭제"));

    if (how == QLatin1String("confirm"))
        QTest::mouseClick(confirm, Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("orselBimConfirmCancel")), Qt::LeftButton);
    else if (how == QLatin1String("outside"))
        QTest::mouseClick(stack->overlay()->findChild<QWidget*>(QStringLiteral("overlayLayer")), Qt::LeftButton, {},
                          QPoint(3, 3));
    else
        QTest::keyClick(confirm, Qt::Key_Escape);
    // Wait for an answer of either kind: has_value() is true for false as well. The double
    // dereference below goes through the shared pointer and then the optional.
    QTRY_VERIFY(result->has_value());
    QCOMPARE(**result, expected);
}

QTEST_MAIN(TestOverlayHost)
#include "tst_overlay_host.moc"
