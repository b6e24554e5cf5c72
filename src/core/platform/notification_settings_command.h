#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orsel {

struct ProgramCommand {
    QString program;
    QStringList arguments;
};

// The program that opens the system's notification settings page: on Windows the settings
// address "ms-settings:notifications"; elsewhere the settings program of the desktop named by
// `desktop` (the session's XDG_CURRENT_DESKTOP), none for a desktop without a known one.
[[nodiscard]] std::optional<ProgramCommand> notificationSettingsCommand(const QString& desktop);

// The same for the desktop this process runs on, where that program is installed.
[[nodiscard]] std::optional<ProgramCommand> notificationSettingsCommand();

}  // namespace orsel
