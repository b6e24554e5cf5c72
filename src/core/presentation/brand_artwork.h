#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

#include <array>

namespace orsel {

// The brand mark (a small dog's face on the accent colour), drawn in code so that the program
// carries no image files. side is in device pixels.
[[nodiscard]] QImage brandImage(int side);

// The sides of the program's icon, from the title bar's to the largest a task bar or launcher
// shows.
inline constexpr std::array kBrandIconSides{16, 24, 32, 48, 64, 128, 256};

// The brand mark as the icon of the application and its windows, at every side of kBrandIconSides.
[[nodiscard]] QIcon brandIcon();

// The tray icon as the bytes of an .ico file with 16, 32 and 48 pixel images.
[[nodiscard]] QByteArray trayIconAsset();

}  // namespace orsel
