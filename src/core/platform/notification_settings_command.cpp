#include "core/platform/notification_settings_command.h"

#include <QStandardPaths>

namespace orsel {

std::optional<ProgramCommand> notificationSettingsCommand(const QString& desktop)
{
#ifdef Q_OS_WIN
    Q_UNUSED(desktop);
    // Explorer opens a settings address like any other.
    return ProgramCommand{QStringLiteral("explorer.exe"), {QStringLiteral("ms-settings:notifications")}};
#else
    // The variable lists the desktop and those it derives from, most specific first.
    for (const QString& name : desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString known = name.trimmed().toUpper();
        if (known == QLatin1String("GNOME") || known == QLatin1String("UNITY"))
            return ProgramCommand{QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}};
        if (known == QLatin1String("KDE"))
            return ProgramCommand{QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}};
        if (known == QLatin1String("XFCE"))
            return ProgramCommand{QStringLiteral("xfce4-notifyd-config"), {}};
    }
    return std::nullopt;
#endif
}

std::optional<ProgramCommand> notificationSettingsCommand()
{
    std::optional<ProgramCommand> command = notificationSettingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
#ifndef Q_OS_WIN
    // A known desktop whose settings program is not installed here has no page to open either.
    if (command && QStandardPaths::findExecutable(command->program).isEmpty())
        return std::nullopt;
#endif
    return command;
}

}  // namespace orsel
