/*
 * Checks how the name of a desktop becomes the command that opens its notification settings. One
 * table passes the name as an argument and compares the program and its arguments. The other calls
 * the form without arguments, which depends on the environment, so PATH and XDG_CURRENT_DESKTOP
 * are replaced around that call. The outcome then depends on a temporary folder and not on the
 * programs of the machine.
 */
#include "core/platform/notification_settings_command.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;

class TestNotificationSettingsCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsProgramOfTheDesktop_data();
    void settingsProgramOfTheDesktop();
    void thisDesktopOffersOnlyAnInstalledProgram_data();
    void thisDesktopOffersOnlyAnInstalledProgram();
};

void TestNotificationSettingsCommand::settingsProgramOfTheDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("command");  // empty: none known

    QTest::newRow("gnome") << QStringLiteral("GNOME")
                           << QStringList{QStringLiteral("gnome-control-center"), QStringLiteral("notifications")};
    // The name can be a list separated by colons. Here "ubuntu" leads to nothing by itself and
    // "GNOME" decides.
    QTest::newRow("ubuntu session") << QStringLiteral("ubuntu:GNOME")
                                    << QStringList{QStringLiteral("gnome-control-center"),
                                                   QStringLiteral("notifications")};
    QTest::newRow("kde") << QStringLiteral("KDE")
                         << QStringList{QStringLiteral("systemsettings"), QStringLiteral("kcm_notifications")};
    QTest::newRow("xfce, lower case") << QStringLiteral("xfce") << QStringList{QStringLiteral("xfce4-notifyd-config")};
    QTest::newRow("unknown") << QStringLiteral("Hyprland") << QStringList();
    QTest::newRow("none") << QString() << QStringList();
    // Splits into empty parts only, and an empty part must not match a desktop.
    QTest::newRow("separators only") << QStringLiteral("::") << QStringList();
}

void TestNotificationSettingsCommand::settingsProgramOfTheDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, command);

    const std::optional<ProgramCommand> found = notificationSettingsCommand(desktop);
    // No command becomes an empty list, so one comparison covers both outcomes. For KDE the list
    // is "systemsettings", "kcm_notifications".
    QCOMPARE(found ? QStringList{found->program} + found->arguments : QStringList(), command);
}

void TestNotificationSettingsCommand::thisDesktopOffersOnlyAnInstalledProgram_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("offered");

    QTest::newRow("gnome with its settings program") << QStringLiteral("GNOME") << true << true;
    QTest::newRow("gnome without it") << QStringLiteral("GNOME") << false << false;
    // The folder does hold gnome-control-center in this row, yet nothing is offered: an installed
    // program does not help a desktop it does not belong to.
    QTest::newRow("a window manager without a settings page") << QStringLiteral("ICEWM") << true << false;
}

void TestNotificationSettingsCommand::thisDesktopOffersOnlyAnInstalledProgram()
{
    QFETCH(QString, desktop);
    QFETCH(bool, installed);
    QFETCH(bool, offered);

    // The search path holds only a folder of this test, with the settings program or without it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (installed) {
        QFile program(folder.filePath(QStringLiteral("gnome-control-center")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        // A search for programs passes over a file without the execute bit.
        QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("PATH", QFile::encodeName(folder.path()));
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    const std::optional<ProgramCommand> found = notificationSettingsCommand();
    // Restored before the comparison, because a failing QCOMPARE leaves the function at once and
    // the next row would start with the changed variables.
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", current);
    QCOMPARE(found.has_value(), offered);
}

QTEST_GUILESS_MAIN(TestNotificationSettingsCommand)
#include "tst_notification_settings_command.moc"
