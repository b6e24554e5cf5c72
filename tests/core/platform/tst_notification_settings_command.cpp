#include "core/platform/notification_settings_command.h"

#include <QTest>

using namespace orsel;

class TestNotificationSettingsCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsProgramOfTheDesktop_data();
    void settingsProgramOfTheDesktop();
};

void TestNotificationSettingsCommand::settingsProgramOfTheDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("command");  // empty: none known

    QTest::newRow("gnome") << QStringLiteral("GNOME")
                           << QStringList{QStringLiteral("gnome-control-center"), QStringLiteral("notifications")};
    QTest::newRow("ubuntu session") << QStringLiteral("ubuntu:GNOME")
                                    << QStringList{QStringLiteral("gnome-control-center"),
                                                   QStringLiteral("notifications")};
    QTest::newRow("kde") << QStringLiteral("KDE")
                         << QStringList{QStringLiteral("systemsettings"), QStringLiteral("kcm_notifications")};
    QTest::newRow("xfce, lower case") << QStringLiteral("xfce") << QStringList{QStringLiteral("xfce4-notifyd-config")};
    QTest::newRow("unknown") << QStringLiteral("Hyprland") << QStringList();
    QTest::newRow("none") << QString() << QStringList();
    QTest::newRow("separators only") << QStringLiteral("::") << QStringList();
}

void TestNotificationSettingsCommand::settingsProgramOfTheDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, command);

    const std::optional<ProgramCommand> found = notificationSettingsCommand(desktop);
    QCOMPARE(found ? QStringList{found->program} + found->arguments : QStringList(), command);
}

QTEST_GUILESS_MAIN(TestNotificationSettingsCommand)
#include "tst_notification_settings_command.moc"
