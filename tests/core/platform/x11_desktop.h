#pragma once

#include "core/platform/private_session_bus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orsel::test {

// An X display of the test's own (Xvfb) with a window manager that has a system tray (IceWM),
// for the tests of the adapters over real desktop components, with a session bus of its own that
// offers no desktop services. Made before the QApplication: it points DISPLAY, the Qt platform and
// the session bus at them. Without Xvfb or IceWM it does not run,
// leaves the platform as it was (offscreen), and whyNotRunning() says what is missing.
class X11Desktop final {
public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    [[nodiscard]] bool isRunning() const { return m_whyNot.isEmpty(); }
    [[nodiscard]] const QString& whyNotRunning() const { return m_whyNot; }
    [[nodiscard]] const QString& display() const { return m_display; }

    // The one desktop of the test program (see ORSEL_X11_DESKTOP_TEST_MAIN).
    static X11Desktop& current();

private:
    bool startServer();
    bool startWindowManager();
    bool awaitWindowManagerReady();
    void stop(QProcess& process);

    QTemporaryDir m_home;
    // Without a session bus, D-Bus clients on an X display try to launch one through the display,
    // which leaks in libdbus where its launcher is not installed.
    PrivateSessionBus m_sessionBus;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_whyNot;
};

}  // namespace orsel::test

// The main function of a test that runs on the X11Desktop: the desktop starts before the
// application object, and the test's initTestCase skips with whyNotRunning() when it did not.
#define ORSEL_X11_DESKTOP_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        orsel::test::X11Desktop& desktop = orsel::test::X11Desktop::current();                                         \
        Q_UNUSED(desktop);                                                                                             \
        QApplication application(argc, argv);                                                                          \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
