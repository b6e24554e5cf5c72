/*
 * Starts a dbus-daemon from a configuration in a temporary folder and reads the bus address from
 * its output. The address is also the sign of success: a failure on the way leaves it empty and
 * puts the reason into m_whyNot. Connections are remembered by name, so the destructor can drop
 * them before it stops the daemon.
 */
#include "core/platform/private_session_bus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

namespace orsel::test {

namespace {

// Only for a daemon that hangs: a slow machine never comes near it.
constexpr int kStartLimitMs = 30000;

// The daemon picks the socket's name inside the folder, so the full address is known only once it
// is printed. The policy lets a client own any name, which a test needs to pose as a desktop
// service.
QString busConfig(const QString& folder)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                          "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        .arg(folder);
}

}  // namespace

PrivateSessionBus::PrivateSessionBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        m_whyNot = QStringLiteral("the dbus-daemon program is not installed");
        return;
    }
    const QString configPath = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(m_folder.path()).toUtf8()) < 0) {
        m_whyNot = QStringLiteral("the bus configuration could not be written");
        return;
    }
    // Flushes the text, so the daemon finds the whole file when it starts.
    config.close();
    // With --nofork the daemon stays the child process that m_daemon watches and can stop; the
    // address goes to descriptor 1, standard output.
    m_daemon.start(program, {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
    const QDeadlineTimer deadline(kStartLimitMs);
    QByteArray printed;
    // The address may come in pieces, so they are gathered up to the newline. One deadline covers
    // all rounds: a first piece after 10 seconds leaves 20 for the rest. A daemon that exits early
    // ends the loop at once.
    while (!printed.contains('\n') && !deadline.hasExpired() && m_daemon.waitForReadyRead(deadline.remainingTime()))
        printed += m_daemon.readAllStandardOutput();
    if (!printed.contains('\n')) {
        m_whyNot =
            QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
        m_daemon.kill();
        m_daemon.waitForFinished();
        return;
    }
    m_address = QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Qt keeps a named connection open until it is disconnected by name, even when no
    // QDBusConnection object for it is left.
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Asks the daemon to stop and kills it only after the limit; the wait below then collects
        // the killed process.
        if (!m_daemon.waitForFinished(kStartLimitMs))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& connectionName)
{
    // Noted even if connecting fails, so callers check isConnected() on what they get.
    m_connections << connectionName;
    return QDBusConnection::connectToBus(m_address, connectionName);
}

}  // namespace orsel::test
