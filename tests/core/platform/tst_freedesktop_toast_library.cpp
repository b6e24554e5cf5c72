/*
 * Runs the library against a fake notification server over a real message bus, with both ends in
 * this process. The bus and the client connection serve the whole run, while the fake server and
 * the list of clicks are new for each test. A test that needs a server calls startServer() before
 * readyLibrary(), because the library is not ready without one. Clicks travel as signals over the
 * bus to the handler that fills m_clicks, so the tests wait for them instead of reading the list
 * at once.
 */
#include "await_task.h"
#include "core/platform/fake_notification_server.h"
#include "core/platform/freedesktop_toast_library.h"
#include "core/platform/private_session_bus.h"
#include "core/platform/toast_content.h"
#include "core/util/app_failure.h"
#include "patient_try.h"

#include <QDBusConnectionInterface>
#include <QTest>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
// The library gets only this name; initTestCase() has opened the connection behind it.
const QString kClientConnection = QStringLiteral("toast-client");

// launch is the payload that a click on the toast should bring back.
QString toast(const QString& title, const QString& body, const QString& launch)
{
    return toastXml(ToastContent{title, body, launch});
}

}  // namespace

class TestFreedesktopToastLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void withoutAServerTheLibraryIsNotReady();
    void showsANotificationWithADefaultAction();
    void aToastShownAgainReplacesTheFirst();
    void markupInTheBodyIsShownAsText();
    void theDefaultActionIsTheClick();
    void aClickBeforeTheAnswerToNotifyIsNotLost();
    void cancelAllClosesTheShownNotifications();
    void refusedAndUnreadableToastsFail();

private:
    void startServer();
    // Null when the library does not become ready, so callers check it before use.
    [[nodiscard]] std::unique_ptr<FreedesktopToastLibrary> readyLibrary();

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    // Payloads in the order the clicks arrived; a response without a payload adds an empty
    // optional.
    QList<std::optional<QString>> m_clicks;
    // Never reset, so each server connection gets a name not used before in this run.
    int m_round = 0;
};

void TestFreedesktopToastLibrary::initTestCase()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    // A skip in initTestCase() skips all the tests, so none of them has to check the bus itself.
    if (!m_bus->isRunning())
        QSKIP(qPrintable(QStringLiteral("no private message bus for the notification server: ") +
                         m_bus->whyNotRunning()));
    // The returned object is dropped at once, but the connection stays open under its name for the
    // library to find.
    QVERIFY(m_bus->connect(kClientConnection).isConnected());
}

void TestFreedesktopToastLibrary::init()
{
    // Made here but exported only by startServer(), so a test can change its capabilities first.
    m_server = std::make_unique<FakeNotificationServer>();
    m_clicks.clear();
}

void TestFreedesktopToastLibrary::cleanup()
{
    // Looks the connection up by name and opens none. Before the first startServer() the round is
    // 0, no such connection exists, and isConnected() is false.
    QDBusConnection server(QStringLiteral("notification-server-%1").arg(m_round));
    if (m_server && server.isConnected()) {
        server.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        // Gives the service name back, so the next test's connection can own it; this connection
        // itself stays open until the bus object goes.
        server.unregisterService(kService);
    }
    m_server.reset();
}

void TestFreedesktopToastLibrary::startServer()
{
    // A connection of its own per test, so that each test's server has a fresh bus name.
    QDBusConnection server = m_bus->connect(QStringLiteral("notification-server-%1").arg(++m_round));
    // Exports the slots as methods and relays the signals to the bus, so a plain emit in the fake
    // reaches the library as a message.
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_server.get(),
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    // The name comes last, so whoever finds the service also finds its object.
    QVERIFY(server.registerService(kService));
}

std::unique_ptr<FreedesktopToastLibrary> TestFreedesktopToastLibrary::readyLibrary()
{
    auto library = std::make_unique<FreedesktopToastLibrary>(kClientConnection);
    ToastSettings settings{QStringLiteral("오르셀빔"), QStringLiteral("OrselBim.OrselBim.Desktop"),
                           QStringLiteral("9f2ce33a-0cc1-4fe9-a95c-407991ce7c8a"), std::nullopt};
    // The handler writes to a member of the test object, which outlives the library a test holds
    // in a local variable.
    const bool ready = awaitTask(
        library->initialize(settings, [this](const ToastResponse& response) { m_clicks << response.payload; }));
    return ready ? std::move(library) : nullptr;
}

void TestFreedesktopToastLibrary::withoutAServerTheLibraryIsNotReady()
{
    // Two ways to have no server: here the bus runs but nobody owns the service name; below there
    // is not even a connection under the given name.
    QVERIFY(!readyLibrary());
    FreedesktopToastLibrary offBus(QStringLiteral("no-such-connection"));
    QVERIFY(!awaitTask(offBus.initialize(ToastSettings{}, {})));
}

void TestFreedesktopToastLibrary::showsANotificationWithADefaultAction()
{
    startServer();
    const auto library = readyLibrary();
    QVERIFY(library);
    QVERIFY(!awaitTask(library->launchDetails()).launchedByToast);

    awaitTask(
        library->show(toast(QStringLiteral("우리 공간"), QStringLiteral("새 메모 🎉"), QStringLiteral("space-1")), 726));

    QCOMPARE(m_server->notified.size(), 1);
    const FakeNotificationServer::Notification& shown = m_server->notified[0];
    QCOMPARE(shown.appName, QStringLiteral("오르셀빔"));
    // 0 asks for a new notification instead of a replacement.
    QCOMPARE(shown.replacesId, 0u);
    QCOMPARE(shown.summary, QStringLiteral("우리 공간"));
    QCOMPARE(shown.body, QStringLiteral("새 메모 🎉"));
    // Actions are a flat list of key and label pairs, so two entries are one action.
    QCOMPARE(shown.actions.value(0), QStringLiteral("default"));
    QCOMPARE(shown.actions.size(), 2);
}

void TestFreedesktopToastLibrary::aToastShownAgainReplacesTheFirst()
{
    startServer();
    const auto library = readyLibrary();
    QVERIFY(library);
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("첫째"), QStringLiteral("s")), 5));
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("다른 메모"), QStringLiteral("s")), 6));
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("고친 첫째"), QStringLiteral("s")), 5));

    // The fake keeps requests, not what is on screen, so the replacement counts as a third entry.
    // Toast ids 5, 6, 5 get the notification ids 1, 2, 1: the second request replaces nothing, the
    // third must name 1.
    QCOMPARE(m_server->notified.size(), 3);
    QCOMPARE(m_server->notified[1].replacesId, 0u);
    QCOMPARE(m_server->notified[2].replacesId, m_server->notified[0].id);
}

void TestFreedesktopToastLibrary::markupInTheBodyIsShownAsText()
{
    // A server with this capability reads the body as markup, so the text must arrive escaped to
    // show as written. The summary is not markup and must arrive unchanged.
    m_server->capabilities << QStringLiteral("body-markup");
    startServer();
    const auto library = readyLibrary();
    QVERIFY(library);
    awaitTask(library->show(
        toast(QStringLiteral("<i>제목</i>"), QStringLiteral("<b>굵게</b> & \"따옴표\""), QStringLiteral("s")), 1));

    QCOMPARE(m_server->notified[0].summary, QStringLiteral("<i>제목</i>"));
    QCOMPARE(m_server->notified[0].body, QStringLiteral("&lt;b&gt;굵게&lt;/b&gt; &amp; &quot;따옴표&quot;"));
}

void TestFreedesktopToastLibrary::theDefaultActionIsTheClick()
{
    startServer();
    const auto library = readyLibrary();
    QVERIFY(library);
    // These characters are special in XML, so the payload shows whether it survives the way
    // through the toast's XML.
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("space-<&>\"")), 1));
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("space-2")), 2));
    const uint first = m_server->notified[0].id;
    const uint second = m_server->notified[1].id;

    // The first two signals must be ignored: one has another action key, the other the id 102 when
    // only 1 and 2 were given out. The bus keeps the order of one sender, so when the third has
    // arrived the others have been handled, and a count of 1 shows that they were dropped.
    m_server->invoke(first, QStringLiteral("other-action"));
    m_server->invoke(second + 100, QStringLiteral("default"));
    m_server->invoke(first, QStringLiteral("default"));
    QTRY_COMPARE_PATIENT(m_clicks.size(), 1);
    QCOMPARE(m_clicks[0], std::optional<QString>(QStringLiteral("space-<&>\"")));

    // A notification the server closed by itself is clicked no more.
    m_server->expire(second);
    m_server->invoke(second, QStringLiteral("default"));
    // Marks the end: once this click is in, the one on the expired notification has been handled.
    // It also shows that a notification can be clicked more than once.
    m_server->invoke(first, QStringLiteral("default"));
    QTRY_COMPARE_PATIENT(m_clicks.size(), 2);
    QCOMPARE(m_clicks[1], std::optional<QString>(QStringLiteral("space-<&>\"")));
}

void TestFreedesktopToastLibrary::aClickBeforeTheAnswerToNotifyIsNotLost()
{
    startServer();
    const auto library = readyLibrary();
    QVERIFY(library);
    // The fake then emits the click inside Notify, before the library can know which id its toast
    // got, so the click has to be kept until the answer comes.
    m_server->clickWhileNotifying = true;
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("space-3")), 1));
    QTRY_COMPARE_PATIENT(m_clicks.size(), 1);
    QCOMPARE(m_clicks[0], std::optional<QString>(QStringLiteral("space-3")));

    // The same notification shown again is no second click.
    m_server->clickWhileNotifying = false;
    // The same toast id replaces the notification, which keeps its id. If the early click were
    // played again here, the count would reach 3 instead of 2.
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("b2"), QStringLiteral("space-3")), 1));
    m_server->invoke(m_server->notified[0].id, QStringLiteral("default"));
    QTRY_COMPARE_PATIENT(m_clicks.size(), 2);
}

void TestFreedesktopToastLibrary::cancelAllClosesTheShownNotifications()
{
    startServer();
    const auto library = readyLibrary();
    QVERIFY(library);
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("s")), 1));
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("s")), 2));

    awaitTask(library->cancelAll());
    QList<uint> closed = m_server->closed;
    // The order of closing is left open, so the list is sorted; the expected ids are rising
    // already.
    std::sort(closed.begin(), closed.end());
    QCOMPARE(closed, (QList<uint>{m_server->notified[0].id, m_server->notified[1].id}));

    // Nothing is left to close, so the count of closed notifications stays at 2.
    awaitTask(library->cancelAll());
    QCOMPARE(m_server->closed.size(), 2);
    // Forgotten: a late click on one is no click, and its toast id starts a new notification.
    m_server->invoke(m_server->notified[0].id, QStringLiteral("default"));
    awaitTask(library->show(toast(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("s")), 1));
    QCOMPARE(m_server->notified[2].replacesId, 0u);
    // The late click was sent before the answer to the last Notify on the same connection, so it
    // had its chance to come in by now.
    QVERIFY(m_clicks.isEmpty());
}

void TestFreedesktopToastLibrary::refusedAndUnreadableToastsFail()
{
    startServer();
    const auto library = readyLibrary();
    QVERIFY(library);
    // The tags are not closed, so this is no readable XML. The server would still accept a request
    // here, so the failure is the library's own.
    awaitFailure<AppFailure>(library->show(QStringLiteral("<toast><text>"), 1));
    m_server->refuseNotify = true;
    awaitFailure<AppFailure>(library->show(toast(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("s")), 1));
    // Neither attempt left an entry: the unreadable toast was not sent on, and the fake does not
    // keep what it refuses.
    QVERIFY(m_server->notified.isEmpty());
}

// Gives the tests an event loop, which the bus messages need, without asking for a display.
QTEST_GUILESS_MAIN(TestFreedesktopToastLibrary)
#include "tst_freedesktop_toast_library.moc"
