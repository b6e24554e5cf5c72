#include "core/platform/x11_desktop.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace orsel::test {

namespace {

// Only a display server that hangs comes near these; a loaded machine starts one in seconds.
constexpr int kStartLimitMs = 60000;
constexpr int kStopLimitMs = 10000;
constexpr int kStartAttempts = 3;

}  // namespace

X11Desktop& X11Desktop::current()
{
    static X11Desktop desktop;
    return desktop;
}

X11Desktop::X11Desktop()
{
    // A display number freed by a server that is just ending can lose its socket to that server's
    // clean-up after the new server took it: the window manager then cannot open it, and a new
    // server on another number can.
    bool started = false;
    for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
        m_whyNot.clear();
        started = startServer() && startWindowManager();
        if (!started) {
            stop(m_windowManager);
            stop(m_server);
        }
    }
    if (!started)
        return;
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The tray of the display, not a notifier host that some session bus of the machine offers.
    if (m_sessionBus.isRunning())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_sessionBus.address().toLocal8Bit());
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

X11Desktop::~X11Desktop()
{
    stop(m_windowManager);
    stop(m_server);
}

bool X11Desktop::startServer()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_whyNot = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        return false;
    }
    // The server picks a free display and prints its number.
    m_server.start(program,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QDeadlineTimer deadline(kStartLimitMs);
    QByteArray printed;
    while (!printed.contains('\n') && !deadline.hasExpired() && m_server.waitForReadyRead(deadline.remainingTime()))
        printed += m_server.readAllStandardOutput();
    if (!printed.contains('\n')) {
        m_whyNot = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(printed.trimmed());
    return true;
}

bool X11Desktop::startWindowManager()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("icewm"));
    if (program.isEmpty()) {
        m_whyNot =
            QStringLiteral("IceWM, the window manager with a system tray, is not installed (Debian package icewm)");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // Its settings folder is the test's, never the user's.
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("ICEWM_PRIVCFG"), m_home.filePath(QStringLiteral("icewm")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start(program, {});
    if (!m_windowManager.waitForStarted(kStartLimitMs)) {
        m_whyNot = QStringLiteral("IceWM did not start: ") + m_windowManager.errorString();
        return false;
    }
    return awaitWindowManagerReady();
}

bool X11Desktop::awaitWindowManagerReady()
{
    // A started process has not yet taken the display: a window mapped before it does is never
    // framed, and the window manager never hears the state changes asked of it. It has once it
    // announces its desktops on the root window, which xdotool reads.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        return true;
    const QDeadlineTimer deadline(kStartLimitMs);
    while (m_windowManager.state() == QProcess::Running && !deadline.hasExpired()) {
        QProcess query;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        query.setProcessEnvironment(environment);
        query.setStandardOutputFile(QProcess::nullDevice());
        query.setStandardErrorFile(QProcess::nullDevice());
        query.start(xdotool, {QStringLiteral("get_desktop")});
        if (query.waitForFinished(kStopLimitMs) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0)
            return true;
        QThread::msleep(50);
    }
    m_whyNot = QStringLiteral("IceWM did not take the display ") + m_display;
    return false;
}

void X11Desktop::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStopLimitMs)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace orsel::test
