/*
 * Builds a real window with a RootStack, puts a plain widget in as the first route and opens memo
 * detail pages over it. Tests drive the page through the stack's navigator, overlay and message
 * bars. The destructor closes the pages and drains their pending work while the window and the
 * services still exist.
 */
#include "detail_page_window.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "features/memos/presentation/page_window.h"
#include "memo_screen_services_fixture.h"

#include <QTest>

namespace orsel::test {

DetailPageWindow::DetailPageWindow(Clock clock, QSize size)
    : services(memoScreenServices(std::move(clock))), stack(new RootStack), inbox(new QWidget)
{
    // The services are shared and can outlive the stack, so the lambda holds a guarded pointer and
    // answers null once the stack is gone.
    QPointer<RootStack> root(stack);
    services->messageBars = [root]() -> MessageBarModel* { return root ? root->messageBars() : nullptr; };
    inbox->setObjectName(QStringLiteral("inboxStandIn"));
    showAsFirstRoute(window, stack, inbox, size);
}

DetailPageWindow::~DetailPageWindow()
{
    // Closed routes resume their openers from the event loop; let them end before the window goes.
    stack->navigator()->popToFirst();
    // A resumed opener can post further events or deletions, hence several turns. Deferred deletes
    // are asked for by type because a plain sendPostedEvents can leave them pending.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void DetailPageWindow::open(MemoDetailPageSetup setup)
{
    const int before = depth();
    startWithoutWaiting(MemoDetailPage::open(inbox, std::move(setup)), QStringLiteral("Detail page failed: "));
    // Read right after the start, so the route must be pushed before the open task first suspends.
    // Otherwise page keeps its former value.
    if (depth() == before + 1)
        page = qobject_cast<MemoDetailPage*>(stack->navigator()->currentRoute());
}

int DetailPageWindow::depth() const
{
    return stack->navigator()->depth();
}

QString DetailPageWindow::currentMessage() const
{
    const MessageBarEntry* entry = stack->messageBars()->current();
    return entry ? entry->text : QString();
}

QWidget* DetailPageWindow::findInOverlay(const QString& key) const
{
    return stack->overlay()->findChild<QWidget*>(key);
}

void clickCentre(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

}  // namespace orsel::test
