#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orsel::test {

// A message bus of the test's own (a dbus-daemon that nothing else knows and that starts no
// services), so that a test can register a desktop service and talk to it. Without the
// dbus-daemon program it does not run, and whyNotRunning() says so.
class PrivateSessionBus final {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }
    [[nodiscard]] const QString& whyNotRunning() const { return m_whyNot; }
    // The bus address, for a desktop service the test starts on it (DBUS_SESSION_BUS_ADDRESS).
    [[nodiscard]] const QString& address() const { return m_address; }
    // A new connection to the bus under this name (see QDBusConnection::connectToBus).
    QDBusConnection connect(const QString& connectionName);

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_whyNot;
    QStringList m_connections;
};

}  // namespace orsel::test
