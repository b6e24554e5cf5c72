// The toast library against a real notification server: dunst on a message bus and an X display
// of the test's own (dbus-daemon, Xvfb), all started by the test. dunstctl plays the person who
// looks at and clicks the notifications.

#include "await_task.h"
#include "core/platform/freedesktop_toast_library.h"
#include "core/platform/private_session_bus.h"
#include "core/platform/toast_content.h"
#include "core/platform/x11_desktop.h"
#include "patient_try.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kClientConnection = QStringLiteral("toast-client");
// Only a hung dunst comes near this.
constexpr int kCommandLimitMs = 30000;

}  // namespace

class TestFreedesktopToastLibraryOnDunst : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aToastIsShownClickedAndCancelled();

private:
    [[nodiscard]] QProcessEnvironment serverEnvironment() const;
    // Runs dunstctl with these arguments; answers what it printed.
    QString dunstctl(const QStringList& arguments);
    [[nodiscard]] int displayedCount()
    {
        return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).toInt();
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    QTemporaryDir m_config;
    QProcess m_dunst;
    QString m_dunstctl;
};

QProcessEnvironment TestFreedesktopToastLibraryOnDunst::serverEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    environment.insert(QStringLiteral("DISPLAY"), X11Desktop::current().display());
    environment.insert(QStringLiteral("HOME"), m_config.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    return environment;
}

void TestFreedesktopToastLibraryOnDunst::initTestCase()
{
    const QString dunst = QStandardPaths::findExecutable(QStringLiteral("dunst"));
    m_dunstctl = QStandardPaths::findExecutable(QStringLiteral("dunstctl"));
    if (dunst.isEmpty() || m_dunstctl.isEmpty())
        QSKIP("dunst, the notification server, is not installed (Debian package dunst)");
    const X11Desktop& desktop = X11Desktop::current();
    if (!desktop.isRunning())
        QSKIP(qPrintable(QStringLiteral("no X display for dunst: ") + desktop.whyNotRunning()));
    m_bus = std::make_unique<PrivateSessionBus>();
    if (!m_bus->isRunning())
        QSKIP(qPrintable(QStringLiteral("no private message bus for dunst: ") + m_bus->whyNotRunning()));
    qInfo("Running dunst on a private message bus and the display %s of Xvfb", qPrintable(desktop.display()));
    m_dunst.setProcessEnvironment(serverEnvironment());
    m_dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_dunst.setStandardOutputFile(QProcess::nullDevice());
    m_dunst.start(dunst, {});
    QVERIFY(m_dunst.waitForStarted(kCommandLimitMs));
    QVERIFY(m_bus->connect(kClientConnection).isConnected());
    // dunst takes its bus name once it has read its settings.
    QTRY_VERIFY_PATIENT(dunstctl({QStringLiteral("is-paused")}) == QLatin1String("false"));
}

void TestFreedesktopToastLibraryOnDunst::cleanupTestCase()
{
    if (m_dunst.state() != QProcess::NotRunning) {
        m_dunst.terminate();
        if (!m_dunst.waitForFinished(kCommandLimitMs))
            m_dunst.kill();
        m_dunst.waitForFinished();
    }
    m_bus.reset();
}

QString TestFreedesktopToastLibraryOnDunst::dunstctl(const QStringList& arguments)
{
    QProcess command;
    command.setProcessEnvironment(serverEnvironment());
    command.start(m_dunstctl, arguments);
    if (!command.waitForFinished(kCommandLimitMs)) {
        command.kill();
        command.waitForFinished();
    }
    return QString::fromUtf8(command.readAllStandardOutput()).trimmed();
}

void TestFreedesktopToastLibraryOnDunst::aToastIsShownClickedAndCancelled()
{
    FreedesktopToastLibrary library(kClientConnection);
    ToastSettings settings{QStringLiteral("오르셀빔"), QStringLiteral("OrselBim.OrselBim.Desktop"),
                           QStringLiteral("9f2ce33a-0cc1-4fe9-a95c-407991ce7c8a"), std::nullopt};
    QList<std::optional<QString>> clicks;
    QVERIFY(awaitTask(
        library.initialize(settings, [&clicks](const ToastResponse& response) { clicks << response.payload; })));
    QVERIFY(!awaitTask(library.launchDetails()).launchedByToast);

    const auto show = [&library](const QString& title, const QString& body, const QString& space, int id) {
        awaitTask(library.show(toastXml(ToastContent{title, body, space}), id));
    };
    show(QStringLiteral("우리 공간"), QStringLiteral("<b>새</b> 메모 🎉"), QStringLiteral("space-1"), 726);
    QTRY_COMPARE_PATIENT(displayedCount(), 1);
    // A click is the notification's default action, carrying its space; it closes the notification.
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    QTRY_COMPARE_PATIENT(clicks.size(), 1);
    QCOMPARE(clicks[0], std::optional<QString>(QStringLiteral("space-1")));
    QTRY_COMPARE_PATIENT(displayedCount(), 0);

    // The same memo again replaces its notification instead of adding one: the server handles
    // one connection's calls in order, so once the third is shown the second has replaced the first.
    show(QStringLiteral("우리 공간"), QStringLiteral("둘째 메모"), QStringLiteral("space-1"), 727);
    show(QStringLiteral("우리 공간"), QStringLiteral("고친 둘째 메모"), QStringLiteral("space-1"), 727);
    show(QStringLiteral("다른 공간"), QStringLiteral("셋째 메모"), QStringLiteral("space-2"), 728);
    QTRY_COMPARE_PATIENT(displayedCount(), 2);

    awaitTask(library.cancelAll());
    QTRY_COMPARE_PATIENT(displayedCount(), 0);
    QCOMPARE(clicks.size(), 1);
}

ORSEL_X11_DESKTOP_TEST_MAIN(TestFreedesktopToastLibraryOnDunst)
#include "tst_freedesktop_toast_library_on_dunst.moc"
