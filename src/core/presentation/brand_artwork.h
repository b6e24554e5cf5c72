#pragma once

#include <QByteArray>
#include <QImage>

namespace orsel {

// The brand mark (a small dog's face on the accent colour), drawn in code so that the program
// carries no image files. side is in device pixels.
[[nodiscard]] QImage brandImage(int side);

// The tray icon as the bytes of an .ico file with 16, 32 and 48 pixel images.
[[nodiscard]] QByteArray trayIconAsset();

}  // namespace orsel
